// The entry list with a million notes, driving the real widgets (run under
// Xvfb): RefreshList with an empty filter and with "lamp", a header click,
// one note arriving, the view's own memory per row, and selection in bulk:
// Ctrl+A, a click on one row after it (through the X server), a filter
// keystroke over a full selection.
#include <algorithm>
#include <functional>
#include <cstdio>
#include <random>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Library/Collections/bxFilter.h"
#include "Library/Controls/bxFilterList.h"
#include "rig/qvRig.h"
#include "Library/Collections/bxPool.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "bench/bench_support.h"
#include "log/qvCsv.h"
#include "log/qvEntry.h"

namespace {

// Set in OnInit before any measuring. The functions below read its object count to learn when a
// selection has reached the grid.
bxPropertyGrid* g_Grid = nullptr;

// False when the condition does not come true within the given seconds.
bool WaitUntil(const std::function<bool()>& condition, double seconds = 10)
{
    // The condition is tested before the first pump, so one that already holds returns at once.
    // The limit is checked only between rounds: a single long event handler can overrun it.
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (SecondsSince(start) > seconds)
            return false;
        // No main loop is running yet, so input and queued calls are handled only by these two
        // lines.
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

// The key goes straight to the list's handlers, so neither keyboard focus nor the X server is
// involved, and the handlers have run when ProcessEvent returns.
void PressCtrlA(bxBaseListPropertyGrid& list)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'A';
    key.m_controlDown = true;
    key.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(key);
}

size_t SelectedRows(const bxBaseListPropertyGrid& rows)
{
    return rows.GetSelectedRowCount();
}

// Notes picked by a filter and Ctrl+A, then the filter cleared: about 39 %
// of a million rows highlighted, scattered over the list. Shift+Down then
// leaves the rows from the anchor to the next row.
void MeasureShiftDown(bxFilterList& list, wxUIActionSimulator& input)
{
    bxBaseListPropertyGrid& rows = *list.GetList();
    // ChangeValue sends no text event, hence the explicit RefreshList after each change of the
    // filter text.
    list.GetFilterCombo()->GetTextCtrl()->ChangeValue("lamp");
    list.RefreshList();
    PressCtrlA(rows);
    list.GetFilterCombo()->GetTextCtrl()->ChangeValue("");
    list.RefreshList();
    const size_t before = g_Grid->GetObjects().size();
    // The simulated key goes through the X server to whichever window has the focus, so the list
    // must have it before the clock starts.
    rows.SetFocus();
    wxTheApp->Yield(true);
    const auto start = std::chrono::steady_clock::now();
    input.Char(WXK_DOWN, wxMOD_SHIFT);
    // Both halves are needed. Grid and list may already agree before the key is handled, so the
    // count must also differ from before; a changed count alone could be caught while the two
    // still disagree.
    if (!WaitUntil([&] { return g_Grid->GetObjects().size() != before && g_Grid->GetObjects().size() == SelectedRows(rows); }, 120))
        std::printf("Shift+Down changed nothing within 120 s\n");
    std::printf("Shift+Down with %zu of %zu rows highlighted: %.3f s until the grid shows the %zu selected notes\n",
                before, rows.GetRowCount(), SecondsSince(start), g_Grid->GetObjects().size());
}

void MeasureSelection(bxFilterList& list, wxFrame& frame)
{
    bxBaseListPropertyGrid& rows = *list.GetList();
    auto start = std::chrono::steady_clock::now();
    PressCtrlA(rows);
    std::printf("Ctrl+A over %zu rows: %.3f s, %zu notes in the grid (target < 0.3 s)\n", rows.GetRowCount(),
                SecondsSince(start), g_Grid->GetObjects().size());
    start = std::chrono::steady_clock::now();
    // Called directly so that the grid's own work gets a figure apart from the Ctrl+A one.
    g_Grid->Tick();
    std::printf("the property grid showing them: %.3f s\n", SecondsSince(start));

    // The click is aimed at a point on the screen, so the frame must be on top, the first rows
    // scrolled into view and these changes handled before the row's rectangle is read.
    frame.Raise();
    rows.SetFocus();
    rows.EnsureVisible(0);
    wxTheApp->Yield(true);
    wxRect rect;
    rows.GetItemRect(5, rect);
    // A point 40 pixels into the row at half its height: a row 20 high starting at y 100 is hit at
    // y 110, then converted to screen coordinates.
    const wxPoint where = rows.ClientToScreen(rect.GetPosition() + wxPoint(40, rect.height / 2));
    wxUIActionSimulator input;
    // The pointer is moved, and the move handled, before the clock starts, so only the click is
    // timed.
    input.MouseMove(where);
    wxTheApp->Yield(true);
    start = std::chrono::steady_clock::now();
    input.MouseClick();
    // The click is only handled while this pumps events. Ctrl+A left the whole list in the grid,
    // so a count of one shows that the click has taken effect.
    if (!WaitUntil([&] { return g_Grid->GetObjects().size() == 1; }))
        std::printf("the click did not select one note within 10 s\n");
    std::printf("click on one row after Ctrl+A: %.3f s until one note is selected and in the grid, row 5 "
                "highlighted: %s (target < 0.1 s)\n",
                SecondsSince(start), rows.IsRowSelected(5) && rows.GetSelectedRowCount() == 1 ? "yes" : "no");

    MeasureShiftDown(list, input);

    // A filter keystroke, with nothing selected and after Ctrl+A: the fastest
    // of three, each from the whole list.
    for (bool selectAll : {false, true}) {
        double fastest = 1e9;
        for (int i = 0; i < 3; ++i) {
            // Each round first goes back to the unfiltered list with nothing selected; otherwise
            // the second and third would start from the "fan" rows and look faster. None of this
            // is timed.
            list.GetFilterCombo()->GetTextCtrl()->ChangeValue("");
            list.RefreshList();
            rows.DeselectAll();
            if (selectAll)
                PressCtrlA(rows);
            list.GetFilterCombo()->GetTextCtrl()->ChangeValue("fan");
            start = std::chrono::steady_clock::now();
            list.RefreshList();
            fastest = std::min(fastest, SecondsSince(start));
        }
        std::printf("filter \"fan\" %s: %.3f s, the fastest of 3, %d rows, %zu selected\n",
                    selectAll ? "after Ctrl+A" : "without a selection", fastest, rows.GetItemCount(),
                    g_Grid->GetObjects().size());
    }
    // Leaves no filter and no selection for what follows. With "fan" still set, the arriving "lamp
    // arrived" notes would not match.
    rows.DeselectAll();
    list.GetFilterCombo()->GetTextCtrl()->ChangeValue("");
    list.RefreshList();
}

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        const size_t count = 1000000;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 700));
        // Selected notes show themselves in the property grid, as in the program.
        g_Grid = new bxPropertyGrid(frame, wxID_ANY, wxPoint(900, 0), wxSize(300, 700), 0, "grid");
        qvEntry::SetPropertyGrid(g_Grid);
        // Local to OnInit, and the list is given a pointer to it, so the list has to be destroyed
        // before this function returns.
        bxSortedPool pool;
        pool.AddSortKey("GenericDescription");
        pool.AddSortKey("GenericTimestamp");
        pool.AddSortKey("GenericUID");
        // A fixed seed repeats the same draws on each run.
        std::mt19937 random(11);
        std::vector<std::string> fields;
        long long seconds = 1600000000;
        for (size_t i = 0; i < count; ++i) {
            // Steps of 0 to 2 seconds: timestamps do not go backwards, and about a third of the
            // notes share the one before. A million notes span roughly a million seconds, some
            // eleven and a half days.
            seconds += random() % 3;
            char head[80];
            std::snprintf(head, sizeof head, "%lld000,2020-09-13,12:00:00,7A7%u-%08X,", seconds,
                          static_cast<unsigned>(random() % 7), static_cast<unsigned>(0x100000 + random() % 2000));
            qvSplitCsvRecord(std::string(head) + RandomWords(random, 10, 80) + ",Tour,12,tech", fields, true);
            auto* entry = new qvEntry();
            entry->SetFromCsvFields(fields);
            pool.InsertSorted(entry, false, false);
        }
        // Read after the notes are made and before the list exists, so the notes themselves do not
        // count as view memory.
        const size_t before = ResidentBytes();
        auto* list = new bxFilterList(frame, wxID_ANY, &pool, "Entries", wxEmptyString);
        const qvEntry columns;
        list->SetColumns(columns);
        // The selection figures depend on this link, since they read the selected notes from the
        // grid.
        g_Grid->FollowSelectionOf(list->GetList());
        frame->Show();
        // Showing the frame causes events of its own; they are handled here so that they do not
        // fall into the first timing.
        Yield(true);

        auto start = std::chrono::steady_clock::now();
        list->RefreshList();
        std::printf("RefreshList of %zu notes, empty filter: %.3f s (target < 1 s)\n", count, SecondsSince(start));
        const size_t after = ResidentBytes();
        // Growth in resident size, so it includes the widget itself and showing the frame. A
        // growth of 40,000,000 bytes over the million rows would print 40.0.
        std::printf("view memory: %.1f bytes per row (target < 50)\n",
                    static_cast<double>(after - before) / static_cast<double>(count));

        for (const char* filter : {"lamp", "Message=lamp+Message=gobo,Fixture ID<250"}) {
            list->GetFilterCombo()->GetTextCtrl()->ChangeValue(filter);
            list->GetFilterCombo()->GetTextCtrl()->SetInsertionPointEnd();
            start = std::chrono::steady_clock::now();
            list->GetFilterCombo()->ApplyTypedText(); // refreshes the list
            std::printf("RefreshList with \"%s\": %.3f s, %d rows (target < 1 s)\n", filter, SecondsSince(start),
                        list->GetList()->GetItemCount());
            // Back to all rows, so that each filter is timed from the full list.
            list->GetFilterCombo()->GetTextCtrl()->ChangeValue("");
            list->RefreshList();
        }

        // "Model=..." reads each note's model from the rig by its UID, as the
        // window does: a rig that knows every fixture of the notes.
        qvRig rig;
        // Same makers, devices and format as the UIDs of the notes, so each lookup finds an entry:
        // 7 times 2,000, or 14,000. Every fourth device is a "Spot 575", 3,500 in all.
        for (unsigned maker = 0; maker < 7; ++maker)
            for (unsigned device = 0; device < 2000; ++device) {
                char uid[16];
                std::snprintf(uid, sizeof uid, "7A7%u-%08X", maker, 0x100000 + device);
                rig[uid].Model = device % 4 == 0 ? "Spot 575" : "Wash LED";
            }
        // The callback holds a reference to rig, so it may stay registered only while rig lives.
        // The cast relies on the pool holding nothing but qvEntry objects, and a UID missing from
        // the rig gives an empty model.
        bxFilter::SetDerivedKey("Model", [&rig](const bxObjectWithProperties& object) {
            const auto found = rig.find(static_cast<const qvEntry&>(object).UID().GetUtf8());
            return found == rig.end() ? std::string() : found->second.Model;
        });
        list->GetFilterCombo()->GetTextCtrl()->ChangeValue("Model=spot");
        list->GetFilterCombo()->GetTextCtrl()->SetInsertionPointEnd();
        start = std::chrono::steady_clock::now();
        list->GetFilterCombo()->ApplyTypedText();
        std::printf("RefreshList with \"Model=spot\" from a rig of %zu fixtures: %.3f s, %d rows (target < 1 s)\n",
                    rig.size(), SecondsSince(start), list->GetList()->GetItemCount());
        list->GetFilterCombo()->GetTextCtrl()->ChangeValue("");
        list->RefreshList();
        // Replaces the callback with an empty one before rig goes out of scope, so that no later
        // filter run reads a dead rig.
        bxFilter::SetDerivedKey("Model", {});

        // Three clicks (the direction flips at each), the fastest counts.
        double fastest = 1e9;
        for (int i = 0; i < 3; ++i) {
            wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetList()->GetId());
            click.SetEventObject(list->GetList());
            click.m_col = 4;
            start = std::chrono::steady_clock::now();
            // Handled synchronously, so the time covers the handlers but not the repainting.
            list->GetList()->GetEventHandler()->ProcessEvent(click);
            fastest = std::min(fastest, SecondsSince(start));
        }
        std::printf("header click re-sorting %d rows: %.3f s, the fastest of 3 (target < 1.5 s)\n",
                    list->GetList()->GetItemCount(), fastest);

        MeasureSelection(*list, *frame);

        // The first arrival is shown separately but also counts in the mean and the worst.
        double first = 0, total = 0, worst = 0;
        const int notes = 200;
        for (int i = 0; i < notes; ++i) {
            auto* note = new qvEntry();
            note->SetTimestampNow();
            note->Message().SetText("lamp arrived");
            start = std::chrono::steady_clock::now();
            // Only work done inside Add is timed. No events are pumped in this loop, so painting
            // the new rows is not part of the figures.
            pool.Add(note, true, false);
            const double arrival = SecondsSince(start);
            if (i == 0)
                first = arrival;
            total += arrival;
            worst = std::max(worst, arrival);
        }
        std::printf("one note arriving (pool add to row shown): first %.3f ms, mean %.3f ms, worst %.3f ms over %d, "
                    "rows %d (target < 1 ms)\n",
                    first * 1000, total / notes * 1000, worst * 1000, notes, list->GetList()->GetItemCount());

        // The list goes first because it still points to the pool.
        list->Destroy();
        // The grid lives until the frame goes, and selected notes show themselves in it, so each
        // one is deselected before the pool is cleared.
        for (bxObjectWithProperties* object : pool.GetObjects())
            object->SetSelected(false, false, 0);
        pool.Clear(false, true, false);
        // Destroying a top-level window is deferred by the toolkit; the grid, as its child, goes
        // with it.
        frame->Destroy();
        return false;
    }
};

} // namespace

// Leaves out the toolkit's own main, since the one below sets up stdout before wxEntry starts the
// app.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they are measured
    return wxEntry(argc, argv);
}
