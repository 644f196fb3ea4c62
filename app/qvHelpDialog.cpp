/*
 * Shows the manual as one HTML page in a dialog that can be resized, with a Close button below it.
 * The page's text comes from a static function, so it can be read without making a window, and the
 * constructor hands it to the HTML control once. Nothing is loaded from disk or network for it
 * apart from the translation already in memory.
 */
#include "app/qvHelpDialog.h"

#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/sizer.h>

wxString qvHelpDialog::Text()
{
    // The whole page is a single text for translation, looked up by its exact English wording:
    // after a change of even one character the old translation is no longer found and the page
    // appears in English until the catalog follows. The compiler joins the pieces without anything
    // between them, so a piece that ends in mid-sentence needs its trailing space. Signs that HTML
    // reads as markup are written as entities, as in "Date&gt;=2026-12-01", which the reader sees
    // as "Date>=2026-12-01".
    return _("<h2>Qavlon R!Q</h2>"
             "<p>A log of notes about lighting fixtures, each known by its RDM UID.</p>"
             "<h3>Entering a note</h3>"
             "<p><b>Edit &gt; Manual Entry</b> (Ctrl+M): scan the fixture's QR label, or type its UID "
             "(<tt>7A70-FFFFFF00</tt>, <tt>7a70:ffffff00</tt> or <tt>7A70FFFFFF00</tt>), press Enter, write the "
             "note and press Enter again. Tab from the note goes to <b>User</b>, who wrote it; the name stays "
             "for the next notes.</p>"
             "<p>Scanning a label anywhere in the main window shows that fixture's notes. A double-click on a "
             "note does the same for its fixture.</p>"
             "<p>Notes also arrive over the network (zelNET, UDP port 8225): each is on disk before its device "
             "is told it arrived.</p>"
             "<h3>Finding notes: the filter</h3>"
             "<p>Type into the field above the list; the list follows after a short pause. An empty field shows "
             "every note.</p>"
             "<ul>"
             "<li><tt>lamp</tt>: notes with <i>lamp</i> in any column, in any case</li>"
             "<li><tt>Message=lamp</tt>: <i>lamp</i> in that column; <tt>User==ann</tt>: exactly <i>ann</i>; "
             "<tt>User!=ann</tt>: anything else</li>"
             "<li><tt>Date&gt;=2026-12-01</tt>, <tt>Time&lt;22:00</tt>, <tt>Fixture ID&gt;100</tt>: "
             "comparisons (<tt>&lt; &lt;= &gt; &gt;=</tt>); a month such as <tt>2026-12</tt> stands for its "
             "start</li>"
             "<li><tt>lamp,User=ann</tt>: a comma means <i>and</i>; <tt>lamp+gobo</tt>: a plus means <i>or</i></li>"
             "<li><tt>\"Tosca, Act 2\"</tt>: quotes keep a comma or a plus as text (or write <tt>\\,</tt>)</li>"
             "</ul>"
             "<p>A filter that cannot be read is shown in red, and the status bar says why.</p>"
             "<h3>Sharing a log</h3>"
             "<p>Several copies of the program, and the headless logger <tt>qavlon-logd</tt>, may use one log "
             "(on this computer or in a shared folder). Each shows what the others write, within a second. They "
             "take turns through <tt>FixtureNotesLog.lck</tt> beside the log; a copy that was held up (a laptop "
             "asleep) writes nothing over the others' notes. The status bar says when another copy removed notes "
             "from the list.</p>"
             "<h3>Removing and restoring notes</h3>"
             "<p>Delete removes the selected notes, after a question. They are kept in "
             "<tt>FixtureNotesLog.removed.csv</tt> beside the log. <b>Edit &gt; Undo Removal</b> (Ctrl+Z) brings "
             "back the last removal; <b>Edit &gt; Restore Removed Notes</b> shows every removed note and brings "
             "back the ones ticked.</p>"
             "<h3>Reports</h3>"
             "<p><b>File &gt; Export</b> saves the notes shown as CSV for a spreadsheet or as an HTML report per "
             "fixture, the Fixtures pane's rows as CSV, or a report of the open faults (a section per fixture: "
             "the fault and the notes since, then its history); <b>File &gt; Print</b> prints the notes' report. "
             "<b>File &gt; Print UID Labels</b> labels the fixtures selected in the Fixtures pane, or those of the "
             "selected notes. <b>File &gt; Import Data</b> (Ctrl+I) takes notes from another log or a "
             "spreadsheet's table.</p>"
             "<h3>The rig from RDM</h3>"
             "<p><b>File &gt; Discover Fixtures</b> asks olad (the Open Lighting Architecture) for the fixtures "
             "of a universe and what each is: manufacturer, model, device label, DMX address. They are kept in "
             "<tt>FixtureRig.csv</tt> beside the log and shown with the notes of each fixture; fixtures no "
             "longer found stay, \"not seen since\". <b>File &gt; Print Rig Labels</b> labels every fixture "
             "found, with model and DMX address; the filter takes <tt>Model=spot</tt>.</p>");
}

// The size is only the one it opens with; the resize border lets the user change it. The controls
// made here are children of the dialog and are deleted with it.
qvHelpDialog::qvHelpDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Help"), wxDefaultPosition, wxSize(720, 640),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Page = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "helpPage");
    m_Page->SetPage(Text());
    // Proportion 1 gives the page the height gained by resizing, while the button row, with 0,
    // keeps its own.
    sizer->Add(m_Page, 1, wxEXPAND | wxALL, 5);
    sizer->Add(CreateStdDialogButtonSizer(wxCLOSE), 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    // The dialog has neither OK nor Cancel, so both roles are given to Close: Escape then acts as
    // that button, and pressing it ends ShowModal. A change of the button's id has to be made in
    // these two calls as well.
    SetEscapeId(wxID_CLOSE);
    SetAffirmativeId(wxID_CLOSE);
}
