// The window's side of the rig: Discover Fixtures, the rig file beside the
// log followed as other copies rewrite it, and what the rig tells about a
// UID wherever one is shown.
#include <map>
#include <sys/stat.h>
#include <wx/config.h>

#include "Library/Collections/bxFilter.h"
#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "app/qvConfig.h"
#include "app/qvDiscoverDialog.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvFixture.h"
#include "log/qvLabels.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

} // namespace

wxString qvMainFrame::DiscoverFixturesHelp()
{
    if (qvRigDiscoveryInstalled())
        return _("Find the fixtures of a DMX universe over RDM (through olad) and keep what they say beside the log");
    return FromUtf8(qvRigDiscoveryUnavailableReason());
}

void qvMainFrame::OnDiscoverFixtures(wxCommandEvent&)
{
    if (!qvRigDiscoveryAvailable()) {
        ShowNotice(DiscoverFixturesHelp());
        return;
    }
    if (GetLogPath().empty()) {
        ShowNotice(_("Open a log first: the rig is kept beside it"));
        return;
    }
    const unsigned universe = static_cast<unsigned>(m_Config->ReadLong(qvCONFIG_RIG_UNIVERSE, 1));
    qvDiscoverDialog dialog(this, Utf8(GetLogPath()), universe, [this](const qvRig& rig) { UseRig(rig); });
    dialog.ShowModal();
    // The universe is remembered however the dialog was closed, since the result of ShowModal is
    // not looked at.
    m_Config->Write(qvCONFIG_RIG_UNIVERSE, static_cast<long>(dialog.GetUniverse()));
}

// Takes a rig that is already in memory and notes the stamp of the file as it stands, so that
// FollowRigFile does not take the same file for news and read it again.
void qvMainFrame::UseRig(const qvRig& rig)
{
    m_Rig = rig;
    m_RigStamp = RigFileStamp();
    RigChanged();
}

// Inode, size and modification time in one string, such as "4711:820:1790000000.5". It is only
// compared for equality, so the nanoseconds need no padding. Empty when no log is open or the rig
// file can't be found.
std::string qvMainFrame::RigFileStamp() const
{
    struct stat info;
    if (GetLogPath().empty() || stat(qvRigPathFor(Utf8(GetLogPath())).c_str(), &info) != 0)
        return std::string();
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// The rig file is replaced whole (renamed into place), so a stat tells a
// new one and a read never sees half of it.
void qvMainFrame::FollowRigFile()
{
    const std::string stamp = RigFileStamp();
    if (stamp == m_RigStamp)
        return;
    m_RigStamp = stamp;
    // With an empty stamp nothing is read and this rig stays empty, so the window drops the
    // fixtures it knew once the file is gone or the log is closed.
    qvRig rig;
    std::string error;
    if (!stamp.empty() && !qvReadRig(qvRigPathFor(Utf8(GetLogPath())), rig, error))
        return; // kept as it was; the next look tries again
    m_Rig = std::move(rig);
    RigChanged();
}

// Has to run after m_Rig was replaced: what is refreshed here reads the rig again through the
// member.
void qvMainFrame::RigChanged()
{
    // The address is the same for every rig, as m_Rig is assigned in place; the call is repeated
    // because the contents are new.
    m_Fixtures->SetRig(&m_Rig);
    m_NoteShown.clear();
    // A filter on the model reads the rig: it is applied again.
    if (m_EntryList->GetFilterCombo()->GetTextCtrl()->GetValue().Lower().Contains(wxString(RigModelKey).Lower()))
        m_EntryList->RefreshList();
    // The rows that RigRows makes belong to the old rig until the objects are shown again. There
    // may be no grid, hence the test.
    if (g_PropertyGrid)
        g_PropertyGrid->ShowObjects();
}

// The pointer leads into m_Rig and is good until the rig is replaced by UseRig or FollowRigFile,
// so callers use it at once and don't keep it. Null for a UID the rig does not have.
const qvRigFixture* qvMainFrame::RigFixtureOf(const wxString& uid) const
{
    const auto found = m_Rig.find(Utf8(uid));
    return found == m_Rig.end() ? nullptr : &found->second;
}

// "Open Lighting Project OLA Moving Light "Dummy Moving Light", DMX 1 (17 ch) on universe 1, seen 2026-12-31 02:40"
wxString qvMainFrame::RigLine(const wxString& uid) const
{
    const qvRigFixture* fixture = RigFixtureOf(uid);
    if (!fixture)
        return wxString();
    wxString line = FromUtf8(fixture->MakeAndModel());
    if (!fixture->DeviceLabel.empty())
        line += " \"" + FromUtf8(fixture->DeviceLabel) + "\"";
    // Without an address above 0 the DMX part is left out. A negative footprint drops just the
    // channels: address 1 gives ", DMX 1 (17 ch)" with footprint 17 and ", DMX 1" with -1.
    if (fixture->DmxAddress > 0)
        line += fixture->Footprint >= 0 ? wxString::Format(_(", DMX %d (%d ch)"), fixture->DmxAddress, fixture->Footprint)
                                        : wxString::Format(_(", DMX %d"), fixture->DmxAddress);
    line += wxString::Format(_(" on universe %u, "), fixture->Universe) + FromUtf8(fixture->SeenText());
    return line;
}

std::vector<bxPropertyGrid::InfoRow> qvMainFrame::RigRows(const bxObjectList& objects) const
{
    // Rows are given for a single selected note. Several objects, or one that is not a qvEntry,
    // leave note null and the result empty.
    const qvEntry* note = objects.size() == 1 ? dynamic_cast<const qvEntry*>(objects.front()) : nullptr;
    const qvRigFixture* fixture = note ? RigFixtureOf(note->UID().GetValueAsString()) : nullptr;
    if (!fixture)
        return {};
    // Rows stay in place when their value is not known: an address of 0 or a negative footprint
    // shows as blank, while a footprint of 0 shows as "0".
    std::vector<bxPropertyGrid::InfoRow> rows = {
        {_("Model"), FromUtf8(fixture->Model)},
        {_("Device Label"), FromUtf8(fixture->DeviceLabel)},
        {_("Manufacturer"), FromUtf8(fixture->Manufacturer)},
        {_("DMX Address"), fixture->DmxAddress > 0 ? wxString::Format("%d", fixture->DmxAddress) : wxString()},
        {_("Footprint"), fixture->Footprint >= 0 ? wxString::Format("%d", fixture->Footprint) : wxString()},
        {_("Universe"), wxString::Format("%u", fixture->Universe)},
        {_("Software"), FromUtf8(fixture->Software)},
        {_("Seen"), FromUtf8(fixture->SeenText())},
    };
    return rows;
}

// Needs g_PropertyGrid to exist. The function it hands over holds this window, so the window has
// to be there whenever the grid asks for rows.
void qvMainFrame::SetUpRigRows()
{
    g_PropertyGrid->SetInfoRows(_("Fixture (RDM)"), [this](const bxObjectList& objects) { return RigRows(objects); });
}

// The key is registered with bxFilter itself, not with one filter, and its function holds this
// window. ForgetRigFilterKey has to take it back before the window is gone.
void qvMainFrame::SetUpRigFilterKey()
{
    const auto modelOf = [this](const bxObjectWithProperties& object) {
        const auto* note = dynamic_cast<const qvEntry*>(&object);
        // With no rig the answer is the same for all notes, so the UID is not even fetched. An
        // empty text stands for no model.
        if (!note || m_Rig.empty())
            return std::string();
        const auto found = m_Rig.find(note->UID().GetUtf8());
        return found == m_Rig.end() ? std::string() : found->second.MakeAndModel();
    };
    // The English key always, and the key in the user's language.
    bxFilter::SetDerivedKey(RigModelKey, modelOf);
    bxFilter::SetDerivedKey(wxGetTranslation(RigModelKey), modelOf);
}

// Replaces the functions under both names with empty ones. The translated name is looked up anew,
// so the language must still be the one SetUpRigFilterKey ran with.
void qvMainFrame::ForgetRigFilterKey()
{
    bxFilter::SetDerivedKey(RigModelKey, {});
    bxFilter::SetDerivedKey(wxGetTranslation(RigModelKey), {});
}

// Labels whose UID is not in the rig keep what they had.
void qvMainFrame::AddRigDetails(std::vector<qvLabel>& labels) const
{
    for (qvLabel& label : labels) {
        if (const qvRigFixture* fixture = RigFixtureOf(FromUtf8(label.Uid))) {
            // The manufacturer stands in when the fixture gave no model.
            label.Model = fixture->Model.empty() ? fixture->Manufacturer : fixture->Model;
            label.DmxAddress = fixture->DmxAddress;
        }
    }
}

std::vector<qvLabel> qvMainFrame::LabelsOfRig() const
{
    std::map<std::string, std::string> fixtureIds;
    // Should a UID come twice, the later row wins. A fixture of the rig without a row in the table
    // has no entry in this map.
    for (const qvFixtureRow& row : m_Fixtures->GetTable().Rows())
        fixtureIds[row.Uid] = row.FixtureId;
    return qvLabelsOfRig(m_Rig, fixtureIds);
}
