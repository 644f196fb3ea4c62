/*
 * Shows one fixture as a row of read-only text fields, filled from two sources: SetFrom takes the
 * summary of its notes, SetRigFrom what the rig reports. Each source writes its own fields and
 * leaves the other's alone, and both return whether any text changed. The context-menu commands
 * defined here serve log entries too, and the handler passes them on instead of carrying them out.
 */
#include "log/qvFixture.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "Library/Object/bxWindowIds.h"
#include "Library/PropertyGridBaseClasses/bxPropertyFlags.h"
#include "log/qvFixtureTable.h"
#include "rig/qvRig.h"

namespace {

constexpr unsigned FixtureFieldFlags = bxPROP_DISABLED | bxPROP_LIST_COLUMN;

std::string MomentText(long long ms)
{
    // Zero or less means no moment and gives an empty text. Otherwise the milliseconds are
    // dropped, so 1999 counts as second 1, and the result is in local time.
    if (ms <= 0)
        return std::string(); // a fixture of the rig without notes
    return wxDateTime(static_cast<time_t>(ms / 1000)).Format("%Y-%m-%d %H:%M:%S").utf8_string();
}

// Sets a field's text; true when it changed.
bool Put(bxStringProperty& field, std::string_view text)
{
    // Compared first, so an unchanged field is not written and the caller can tell whether its row
    // needs showing again.
    if (field.GetUtf8() == text)
        return false;
    field.SetTextUtf8(text);
    return true;
}

} // namespace

// Initialises each property before adding it; a new field needs both steps, and a line in SetFrom
// or SetRigFrom to fill it.
qvFixture::qvFixture()
{
    const wxString empty;
    m_Generic.Init(this, wxTRANSLATE("Fixture"));
    m_UID.Init(this, wxTRANSLATE("UID"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_FixtureID.Init(this, wxTRANSLATE("Fixture ID"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_Show.Init(this, wxTRANSLATE("Show"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_State.Init(this, wxTRANSLATE("State"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_Notes.Init(this, wxTRANSLATE("Notes"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_First.Init(this, wxTRANSLATE("First note"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_Last.Init(this, wxTRANSLATE("Last note"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_LatestMessage.Init(this, wxTRANSLATE("Latest message"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_Model.Init(this, wxTRANSLATE("Model"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_DeviceLabel.Init(this, wxTRANSLATE("Device Label"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_DmxAddress.Init(this, wxTRANSLATE("DMX Address"), wxPG_LABEL, FixtureFieldFlags, empty);
    m_Seen.Init(this, wxTRANSLATE("Seen"), wxPG_LABEL, FixtureFieldFlags, empty);
    AddProperty(&m_Generic);
    AddProperty(&m_UID);
    AddProperty(&m_FixtureID);
    AddProperty(&m_Show);
    AddProperty(&m_State);
    AddProperty(&m_Notes);
    AddProperty(&m_First);
    AddProperty(&m_Last);
    AddProperty(&m_LatestMessage);
    AddProperty(&m_Model);
    AddProperty(&m_DeviceLabel);
    AddProperty(&m_DmxAddress);
    AddProperty(&m_Seen);
    SetXmlName("Fixture");
}

bool qvFixture::SetFrom(const qvFixtureRow& row)
{
    bool changed = Put(m_UID, row.Uid);
    // |= always calls Put, whereas || would skip the remaining fields after the first change.
    changed |= Put(m_FixtureID, row.FixtureId);
    changed |= Put(m_Show, row.Show);
    changed |= Put(m_State, qvFaultStateText(row.State));
    changed |= Put(m_Notes, std::to_string(row.Notes));
    changed |= Put(m_First, MomentText(row.FirstMs));
    changed |= Put(m_Last, MomentText(row.LastMs));
    changed |= Put(m_LatestMessage, row.LatestMessage);
    return changed;
}

// A null rig clears these four fields, so a fixture no longer found there does not keep old
// values.
bool qvFixture::SetRigFrom(const qvRigFixture* rig)
{
    // The temporary string lives until the end of the statement, so the view that Put takes stays
    // valid throughout the call.
    bool changed = Put(m_Model, rig ? rig->MakeAndModel() : std::string());
    changed |= Put(m_DeviceLabel, rig ? rig->DeviceLabel : std::string());
    // An address of 0 or below shows as empty text, while 17 shows as "17".
    changed |= Put(m_DmxAddress, rig && rig->DmxAddress > 0 ? std::to_string(rig->DmxAddress) : std::string());
    changed |= Put(m_Seen, rig ? rig->SeenText() : std::string());
    return changed;
}

// Each command added here must also be listed in qvIsFixtureCommand; the menu handlers drop an id
// that it does not know.
void qvAddFixtureCommands(wxMenu* menu)
{
    menu->AppendSeparator();
    menu->Append(bxWindowIds::MarkFixed, _("Mark Fixed..."));
    menu->Append(bxWindowIds::HistoryAcrossShows, _("History across the shows"));
    menu->Append(bxWindowIds::NotesOfFixture, _("Notes of this fixture"));
}

bool qvIsFixtureCommand(int id)
{
    return id == bxWindowIds::NotesOfFixture || id == bxWindowIds::MarkFixed || id == bxWindowIds::HistoryAcrossShows;
}

void qvFixture::AddContextMenuItems(wxMenu* menu)
{
    qvAddFixtureCommands(menu);
}

// Up to the window.
void qvFixture::OnContextMenuCommand(wxCommandEvent& event, wxWindow*)
{
    // Skip lets the event travel on to the next handler. Without it the command would end here and
    // nothing would happen.
    if (qvIsFixtureCommand(event.GetId()))
        event.Skip();
}
