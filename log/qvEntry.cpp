/*
 * Makes log notes cheaply in bulk and moves their eight text fields to and from CSV records. One
 * prototype has its properties initialised and added one by one; a default-constructed entry
 * adopts that shape and is bound to the grid held in a shared atomic pointer. Outside sanitizer
 * builds, entries created with new take their memory from one shared block allocator. The first
 * use builds the prototype, so PrepareShape belongs before the threads that make entries.
 */
#include "log/qvEntry.h"

#include <atomic>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "Library/Object/bxBlockAllocator.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"
#include "log/qvFixture.h"
#include "log/qvCsv.h"
#include "log/qvNoteLine.h"

wxIMPLEMENT_DYNAMIC_CLASS(qvEntry, bxObjectWithProperties);

namespace {

constexpr unsigned EntryFieldFlags = bxPROP_DISABLED | bxPROP_LIST_COLUMN;

// The labels, looked up in the translations once: entries are made by the
// million when a log loads.
struct EntryLabels {
    wxString Generic = wxTRANSLATE("Generic");
    wxString UID = wxTRANSLATE("UID");
    wxString Date = wxTRANSLATE("Date");
    wxString Time = wxTRANSLATE("Time");
    wxString Message = wxTRANSLATE("Message");
    wxString User = wxTRANSLATE("User");
    wxString Show = wxTRANSLATE("Show");
    wxString Timestamp = wxTRANSLATE("Timestamp");
    wxString FixtureID = wxTRANSLATE("Fixture ID");
};

const EntryLabels& Labels()
{
    // Built on the first call, under the language's guarantee that only one thread initialises a
    // local static. wxTRANSLATE marks a literal for extraction and yields it unchanged, so these
    // are the source texts.
    static const EntryLabels labels;
    return labels;
}

} // namespace

// Entries are made by the million when a log loads: the first one is built
// property by property and every later one takes its shape.
namespace {

// Read by every thread that makes entries.
std::atomic<bxObjectDisplay*> g_EntryGrid{nullptr};

} // namespace

// Reaches only entries made from now on; existing ones keep their grid until TakeCurrentGrid is
// called on them.
void qvEntry::SetPropertyGrid(bxObjectDisplay* grid)
{
    g_EntryGrid = grid;
}

const qvEntry& qvEntry::Prototype()
{
    // The tag picks the private constructor. The default one calls Prototype() itself and would
    // re-enter this static while it is still being initialised.
    static const qvEntry prototype{BuildProperties()};
    return prototype;
}

void qvEntry::PrepareShape()
{
    Prototype();
}

void qvEntry::TakeCurrentGrid()
{
    SetGrid(g_EntryGrid.load(std::memory_order_relaxed));
}

qvEntry::qvEntry() : bxObjectWithProperties(g_EntryGrid.load(std::memory_order_relaxed))
{
    AdoptShapeFrom(Prototype());
}

qvEntry::qvEntry(BuildProperties) : bxObjectWithProperties(nullptr)
{
    AddOwnProperties();
}

// Runs for the prototype only. A property is initialised before it is added, and the order of
// adding is separate from the column order of the log file, which AppendCsvLine and
// SetFromCsvFields hold.
void qvEntry::AddOwnProperties()
{
    const EntryLabels& labels = Labels();
    const wxString empty;
    m_Generic.Init(this, labels.Generic);
    m_UID.Init(this, labels.UID, wxPG_LABEL, EntryFieldFlags, empty);
    m_Date.Init(this, labels.Date, wxPG_LABEL, EntryFieldFlags, empty);
    m_Time.Init(this, labels.Time, wxPG_LABEL, EntryFieldFlags, empty);
    m_Message.Init(this, labels.Message, wxPG_LABEL, EntryFieldFlags, empty);
    m_User.Init(this, labels.User, wxPG_LABEL, EntryFieldFlags, empty);
    m_Show.Init(this, labels.Show, wxPG_LABEL, EntryFieldFlags, empty);
    m_Timestamp.Init(this, labels.Timestamp, wxPG_LABEL, EntryFieldFlags, empty);
    m_FixtureID.Init(this, labels.FixtureID, wxPG_LABEL, EntryFieldFlags, empty);
    AddProperty(&m_Generic);
    AddProperty(&m_Timestamp);
    AddProperty(&m_UID);
    AddProperty(&m_Date);
    AddProperty(&m_Time);
    AddProperty(&m_Message);
    AddProperty(&m_User);
    AddProperty(&m_Show);
    AddProperty(&m_FixtureID);
    SetXmlName("Device");
}

qvEntry::~qvEntry() = default;

// A log holds up to millions of entries: they share large slabs instead of
// one heap allocation each. Sanitizer builds keep the ordinary heap so that
// misuse of an entry is still caught.
#if defined(__SANITIZE_ADDRESS__)
void* qvEntry::operator new(size_t size)
{
    return ::operator new(size);
}

void qvEntry::operator delete(void* block, size_t)
{
    ::operator delete(block);
}
#else
namespace {

bxBlockAllocator& EntryBlocks()
{
    // Never deleted, so an entry destroyed during static destruction can still give its block
    // back.
    static bxBlockAllocator* blocks = new bxBlockAllocator(sizeof(qvEntry), alignof(qvEntry));
    return *blocks;
}

} // namespace

void* qvEntry::operator new(size_t size)
{
    // A derived class inherits this operator but may be larger than a block, so any other size
    // goes to the ordinary heap.
    if (size != sizeof(qvEntry))
        return ::operator new(size);
    return EntryBlocks().Allocate();
}

void qvEntry::operator delete(void* block, size_t size)
{
    // The same test as in operator new, so a block returns to where it came from. The virtual
    // destructor makes the size that of the real object, even when deleted through a base pointer.
    if (size != sizeof(qvEntry)) {
        ::operator delete(block);
        return;
    }
    EntryBlocks().Free(block);
}
#endif

// Writes timestamp, date and time from one moment so that the three agree; the other fields stay
// as they are.
void qvEntry::SetMoment(long long seconds)
{
    qvNoteFields fields;
    qvSetNoteMoment(fields, seconds);
    m_Timestamp.SetTextUtf8(fields[qvNOTE_TIMESTAMP]);
    m_Date.SetTextUtf8(fields[qvNOTE_DATE]);
    m_Time.SetTextUtf8(fields[qvNOTE_TIME]);
}

void qvEntry::SetTimestampNow()
{
    SetMoment(static_cast<long long>(wxDateTime::Now().GetTicks()));
}

void qvEntry::SetTimestampFromText(wxString text)
{
    // The text counts milliseconds, while SetMoment takes seconds.
    SetMoment(qvSecondsOfMilliseconds(bxToUtf8(text)));
}

void qvEntry::SetUserFromLogin()
{
    // wxGetUserName gives the full user name rather than the login id, and an empty string on
    // failure.
    m_User.SetText(wxGetUserName());
}

void qvEntry::AddContextMenuItems(wxMenu* menu)
{
    qvAddFixtureCommands(menu);
}

void qvEntry::OnContextMenuCommand(wxCommandEvent& event, wxWindow*)
{
    // Up to the window, which owns the filter and writes notes.
    if (qvIsFixtureCommand(event.GetId()))
        event.Skip();
}

void qvEntry::AppendCsvLine(std::string& out) const
{
    // This column order must match the targets in SetFromCsvFields, or a saved log reads back into
    // the wrong fields.
    qvAppendNoteLine(out, {m_Timestamp.GetUtf8(), m_Date.GetUtf8(), m_Time.GetUtf8(), m_UID.GetUtf8(),
                           m_Message.GetUtf8(), m_Show.GetUtf8(), m_FixtureID.GetUtf8(), m_User.GetUtf8()});
}

wxString qvEntry::ToCsvLine() const
{
    std::string line;
    AppendCsvLine(line);
    return bxFromUtf8(line);
}

void qvEntry::SetFromCsvFields(const std::vector<std::string>& fields)
{
    // Every target is written: a record with five fields clears show, fixture ID and user, so a
    // reused entry keeps nothing old. Fields after the eighth are ignored.
    bxStringProperty* targets[] = {&m_Timestamp, &m_Date, &m_Time, &m_UID,
                                   &m_Message, &m_Show, &m_FixtureID, &m_User};
    for (size_t i = 0; i < 8; ++i)
        targets[i]->SetTextUtf8(i < fields.size() ? std::string_view(fields[i]) : std::string_view());
}

void qvEntry::FromCsvLine(wxString line)
{
    std::vector<std::string> fields;
    qvSplitCsvRecord(bxToUtf8(line), fields, true);
    SetFromCsvFields(fields);
}
