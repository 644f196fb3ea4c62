// The Fixtures pane of a 1,000,000-note tour log (5,000 fixtures) through
// the real list under Xvfb, as the window has it: the pane ready after the
// notes are in, its filter (State==open and a word), a header click
// re-sorting it, a note arriving, memory per fixture.
#include <algorithm>
#include <cstdio>
#include <random>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "Library/Collections/bxPool.h"
#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "bench/bench_support.h"
#include "bench/tour_notes.h"
#include "log/qvFixture.h"
#include "log/qvFixtures.h"

namespace {

// The whole run takes place inside OnInit, before the main loop starts, so events are handled only
// where they are pumped by hand like this. The true argument makes a nested Yield return quietly
// instead of asserting.
void LetTheListDraw()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}

// ChangeValue sends no text event, so setting the text does not start a filter run outside the
// clock. What is timed is ApplyTypedText alone; painting the result is left out.
double FilterSeconds(bxFilterList& pane, const char* filter)
{
    pane.GetFilterCombo()->GetTextCtrl()->ChangeValue(filter);
    pane.GetFilterCombo()->GetTextCtrl()->SetInsertionPointEnd();
    const auto start = std::chrono::steady_clock::now();
    pane.GetFilterCombo()->ApplyTypedText();
    return SecondsSince(start);
}

// The fastest of three clicks on a heading (the direction flips each time).
double SortSeconds(bxFilterList& pane, int column)
{
    // Larger than any real time, so the first click replaces it.
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        // The event is built by hand and handed to ProcessEvent, which returns once the handlers
        // have run. The time is therefore the sorting work, without queueing or painting.
        wxListEvent click(wxEVT_LIST_COL_CLICK, pane.GetList()->GetId());
        click.SetEventObject(pane.GetList());
        click.m_col = column;
        const auto start = std::chrono::steady_clock::now();
        pane.GetList()->GetEventHandler()->ProcessEvent(click);
        fastest = std::min(fastest, SecondsSince(start));
    }
    return fastest;
}

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        // All measuring is done here, and the false at the end makes wxEntry return without
        // entering the main loop.
        const size_t count = 1000000, fixtures = 5000, troublesome = 50;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 700));
        frame->Show();
        bxSortedPool notes;
        // A fixed seed gives the same draws on each run, so figures can be compared.
        std::mt19937 random(17);
        long long seconds = 1600000000;
        AddTourNotes(notes, count, fixtures, troublesome, random, seconds);
        LetTheListDraw();

        // What a pane costs whatever it shows (the widget, its columns): the
        // second one over no fixtures at all (the first also pays for what
        // the toolkit sets up once).
        bxPool none;
        const auto emptyPane = [&] {
            auto* empty = new bxFilterList(frame, wxID_ANY, &none, "Empty", wxEmptyString);
            const qvFixture columns;
            empty->SetColumns(columns);
            empty->RefreshList();
            LetTheListDraw();
            return empty;
        };
        // Both empty panes stay alive to the end. Freed here, their memory could be reused by the
        // Fixtures pane and hide part of its growth in resident size.
        bxFilterList* warmUp = emptyPane();
        const size_t heapBeforeEmpty = HeapInUse();
        bxFilterList* empty = emptyPane();
        const size_t paneCost = HeapInUse() - heapBeforeEmpty;

        // The clock starts before the table is built, so the ready time covers table, pane,
        // columns and first refresh.
        const size_t before = ResidentBytes(), heapBefore = HeapInUse();
        auto start = std::chrono::steady_clock::now();
        auto* table = new qvFixtures(notes);
        // The dividing point of the memory figures: growth before it is the table and its objects,
        // growth after it is the pane.
        const size_t heapOfTable = HeapInUse();
        auto* pane = new bxFilterList(frame, wxID_ANY, &table->GetPool(), "Fixtures", wxEmptyString);
        const qvFixture columns;
        pane->SetColumns(columns);
        pane->RefreshList();
        std::printf("Fixtures pane of %zu notes ready: %.3f s, %d rows (target < 0.3 s)\n", count, SecondsSince(start),
                    pane->GetList()->GetItemCount());
        const size_t after = ResidentBytes(), heapAfter = HeapInUse();
        const double rows = static_cast<double>(table->GetCount());
        // With 5,000 fixtures, a heap growth of 5,500,000 bytes and a pane cost of 500,000 would
        // print 1,000 bytes per fixture. The subtraction is done in double, so a small growth
        // gives a negative figure instead of wrapping round.
        std::printf("memory per fixture: %.0f bytes on the heap, %.0f of them the table and objects, %.0f the "
                    "list's rows (target < 1024); besides, %zu bytes that any pane costs; %.0f bytes per fixture "
                    "resident, that cost included\n",
                    (static_cast<double>(heapAfter - heapBefore) - static_cast<double>(paneCost)) / rows,
                    static_cast<double>(heapOfTable - heapBefore) / rows,
                    (static_cast<double>(heapAfter - heapOfTable) - static_cast<double>(paneCost)) / rows, paneCost,
                    static_cast<double>(after - before) / rows);
        LetTheListDraw();

        // The filter is not cleared in between, so each run after the first starts from the rows
        // its predecessor left.
        for (const char* filter : {"State==open", "lamp", "Notes>1000", "State==fixed,Fixture ID<100"}) {
            const double took = FilterSeconds(*pane, filter);
            std::printf("filter \"%s\": %.4f s, %d rows (target < 0.1 s)\n", filter, took,
                        pane->GetList()->GetItemCount());
        }
        // Brings all rows back for the sorting below; the time is not used.
        FilterSeconds(*pane, "");
        for (int column : {4, 0, 7})
            std::printf("header click on column %d re-sorting %d rows: %.4f s, the fastest of 3 (target < 0.1 s)\n",
                        column, pane->GetList()->GetItemCount(), SortSeconds(*pane, column));

        // Both pairs count from the same start: added stops when Add returns, total only after the
        // list has drawn.
        double total = 0, worst = 0, added = 0, addedWorst = 0;
        const int arrivals = 200;
        for (int i = 0; i < arrivals; ++i) {
            auto* note = new qvEntry();
            seconds += 1;
            // Seconds become milliseconds by appending three zeros: 1600000000 turns into
            // 1600000000000.
            note->Timestamp().SetTextUtf8(std::to_string(seconds) + "000");
            note->UID().SetTextUtf8(TourUid(random() % (fixtures + 1)));
            // Every third note, beginning with the first, is the "Fixed" one: 67 of the 200.
            note->Message().SetTextUtf8(i % 3 ? "lamp flickers" : "Fixed: new lamp");
            start = std::chrono::steady_clock::now();
            notes.Add(note, true, true);
            const double taken = SecondsSince(start);
            added += taken;
            addedWorst = std::max(addedWorst, taken);
            LetTheListDraw(); // the list draws the changed row
            const double took = SecondsSince(start);
            total += took;
            worst = std::max(worst, took);
        }
        std::printf("one arriving note taken into the table, its object and its row: mean %.3f ms, worst %.3f ms "
                    "over %d (target < 1 ms)\n",
                    added / arrivals * 1000, addedWorst * 1000, arrivals);
        std::printf("one arriving note until the pane has drawn it: mean %.3f ms, worst %.3f ms over %d "
                    "(target < 1 ms)\n",
                    total / arrivals * 1000, worst * 1000, arrivals);

        // Order matters: the pane points into the table's pool and the table was built on notes,
        // so pane goes first, then table, then the notes.
        pane->Destroy();
        empty->Destroy();
        warmUp->Destroy();
        delete table;
        notes.Clear(false, true, false);
        frame->Destroy();
        return false;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    // Piped output would otherwise be held back in full blocks. This has to come before anything
    // is written to the stream.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return wxEntry(argc, argv);
}
