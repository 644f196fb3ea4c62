// The window's side of fixture labels; the labels themselves are drawn in
// log/qvLabels.cpp.
#include <algorithm>
#include <map>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "Library/Controls/bxFilterList.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvFixture.h"
#include "log/qvLabels.h"

// Selected fixtures are labelled when the Fixtures pane was worked in last and has a selection;
// otherwise the selected notes decide.
std::vector<qvLabel> qvMainFrame::LabelsOfSelection() const
{
    return FixturesPaneChosen() ? LabelsOfSelectedFixtures() : LabelsOfSelectedNotes();
}

// A fixture's row knows its latest fixture ID already.
std::vector<qvLabel> qvMainFrame::LabelsOfSelectedFixtures() const
{
    // The map gives one label per UID, sorted by UID and not by row. emplace leaves an existing
    // entry alone, so the first row of a UID counts. Rows without a UID get no label.
    std::map<std::string, std::string> labelled;
    for (const bxObjectWithProperties* object : m_FixtureList->GetList()->GetSelectedObjects()) {
        const auto& fixture = static_cast<const qvFixture&>(*object);
        if (!fixture.UID().GetUtf8().empty())
            labelled.emplace(fixture.UID().GetUtf8(), fixture.FixtureID().GetUtf8());
    }
    std::vector<qvLabel> labels;
    for (const auto& [uid, fixtureId] : labelled)
        labels.push_back({uid, fixtureId});
    return labels;
}

std::vector<qvLabel> qvMainFrame::LabelsOfSelectedNotes() const
{
    // Each UID once, with the fixture ID of its newest selected note.
    std::map<std::string, std::pair<long long, std::string>> newest;
    bxBaseListPropertyGrid* list = m_EntryList->GetList();
    for (long row : list->GetSelectedRows()) {
        const auto* entry = dynamic_cast<const qvEntry*>(list->GetObject(row));
        if (!entry || entry->UID().GetUtf8().empty())
            continue;
        // The text is copied into a std::string because strtoll needs a terminating zero. A
        // timestamp that is not a number counts as 0, the oldest here.
        const long long timestamp = std::strtoll(std::string(entry->Timestamp().GetUtf8()).c_str(), nullptr, 10);
        auto [place, added] = newest.try_emplace(std::string(entry->UID().GetUtf8()), timestamp,
                                                 std::string(entry->FixtureID().GetUtf8()));
        // Selected notes of one UID stamped 100, 300 and 200 leave the fixture ID of the one
        // stamped 300. With equal stamps the later row wins, because of the >=.
        if (!added && timestamp >= place->second.first)
            place->second = {timestamp, std::string(entry->FixtureID().GetUtf8())};
    }
    std::vector<qvLabel> labels;
    for (const auto& [uid, note] : newest)
        labels.push_back({uid, note.second});
    return labels;
}

bool qvMainFrame::WriteLabelsTo(const wxString& path, qvLabelLayout layout)
{
    return WriteLabels(LabelsOfSelection(), path, layout);
}

// Common end of the label commands. An empty choice or an empty list of written files gives a
// notice and false; the reason for the latter comes back in error.
bool qvMainFrame::WriteLabels(const std::vector<qvLabel>& chosen, const wxString& path, qvLabelLayout layout)
{
    if (chosen.empty()) {
        ShowNotice(_("Select the fixtures to label, or notes of them, first"));
        return false;
    }
    // A copy, because AddRigDetails changes the labels while the caller's list is const.
    std::vector<qvLabel> labels = chosen;
    AddRigDetails(labels);
    std::string error;
    const std::vector<std::string> written = qvWriteLabels(labels, layout, path.utf8_string(), error);
    if (written.empty()) {
        ShowNotice(wxString::Format(_("No labels made: %s"), wxString::FromUTF8(error)));
        return false;
    }
    ShowNotice(wxString::Format(_("%zu labels in %s"), labels.size(), path));
    return true;
}

void qvMainFrame::OnPrintLabels(wxCommandEvent&)
{
    // Read once: after Ctrl+A the selection may be a million rows.
    const std::vector<qvLabel> labels = LabelsOfSelection();
    if (labels.empty()) {
        ShowNotice(_("Select the fixtures to label, or notes of them, first"));
        return;
    }
    AskWhereAndWriteLabels(labels, _("UID labels of the selected fixtures"), "UID-labels.pdf");
}

void qvMainFrame::OnPrintRigLabels(wxCommandEvent&)
{
    const std::vector<qvLabel> labels = LabelsOfRig();
    if (labels.empty()) {
        ShowNotice(_("The rig holds no fixture yet: discover the fixtures first (File > Discover Fixtures...)"));
        return;
    }
    AskWhereAndWriteLabels(labels, _("UID labels of the whole rig"), "Rig-labels.pdf");
}

// Both label commands come here with labels already gathered and not empty. Cancel in the dialog
// writes nothing.
void qvMainFrame::AskWhereAndWriteLabels(const std::vector<qvLabel>& labels, const wxString& title,
                                         const wxString& name)
{
    // The choice of file type is also the choice of layout.
    wxFileDialog dialog(this, title, CurrentLogFolder(), name,
                        _("A4 sheets of 4 x 6 labels (*.pdf)|*.pdf|62 mm label roll (*.pdf)|*.pdf|"
                          "A4 sheet as picture (*.png)|*.png|A4 sheet as drawing (*.svg)|*.svg"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "labelsdlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    // In the order of the dialog's types. A name typed without an extension gets the one of its
    // type: "rig" with the third type, index 2, becomes "rig.png". An extension already typed is
    // kept.
    const char* const extensions[] = {"pdf", "pdf", "png", "svg"};
    wxFileName path(dialog.GetPath());
    if (!path.HasExt())
        path.SetExt(extensions[std::min(3, std::max(0, dialog.GetFilterIndex()))]);
    // Index 1 is the label roll; the other three types use the sheet and differ only in the path
    // passed on.
    WriteLabels(labels, path.GetFullPath(),
                dialog.GetFilterIndex() == 1 ? qvLabelLayout::Roll62 : qvLabelLayout::A4Sheet);
}
