#ifndef QV_ENTRY_H
#define QV_ENTRY_H

#include <string>
#include <vector>
#include <wx/string.h>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

// One note of the log: when it was made, which fixture (RDM UID and fixture
// ID), the note text, the show and the user. All fields are text and are
// stored as they were set.
class bxObjectDisplay;

class qvEntry : public bxObjectWithProperties
{
public:
    qvEntry();
    ~qvEntry() override;

    // Entries come from a block allocator of their own (see qvEntry.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // The grid every new entry is bound to (the window's, while it lives).
    static void SetPropertyGrid(bxObjectDisplay* grid);
    // Builds the shape every entry takes from the first one. Entries are
    // made on several threads at once; the first names its properties,
    // which must happen on the thread that names properties of other
    // objects.
    static void PrepareShape();
    // Binds an entry made before the grid was set to the grid new entries
    // are bound to now.
    void TakeCurrentGrid();

    void SetTimestampNow();
    void SetTimestampFromText(wxString text);
    void SetUserFromLogin();
    // The entry as one line of the log file, line feed included.
    wxString ToCsvLine() const;
    // Sets the eight fields from one line of the log file (no line end).
    void FromCsvLine(wxString line);

    // The same line as UTF-8 bytes, appended to out.
    void AppendCsvLine(std::string& out) const;
    // Sets the fields from the split fields of one record, in file order.
    void SetFromCsvFields(const std::vector<std::string>& fields);

    // "Notes of this fixture" in the list's context menu; the window
    // carries it out.
    void AddContextMenuItems(wxMenu* menu) override;
    void OnContextMenuCommand(wxCommandEvent& event, wxWindow* view) override;

    bxStringProperty& Timestamp() { return m_Timestamp; }
    bxStringProperty& UID() { return m_UID; }
    bxStringProperty& Date() { return m_Date; }
    bxStringProperty& Time() { return m_Time; }
    bxStringProperty& Message() { return m_Message; }
    bxStringProperty& User() { return m_User; }
    bxStringProperty& Show() { return m_Show; }
    bxStringProperty& FixtureID() { return m_FixtureID; }
    const bxStringProperty& Timestamp() const { return m_Timestamp; }
    const bxStringProperty& UID() const { return m_UID; }
    const bxStringProperty& Message() const { return m_Message; }
    const bxStringProperty& User() const { return m_User; }
    const bxStringProperty& Date() const { return m_Date; }
    const bxStringProperty& Time() const { return m_Time; }
    const bxStringProperty& Show() const { return m_Show; }
    const bxStringProperty& FixtureID() const { return m_FixtureID; }

private:
    struct BuildProperties {};
    explicit qvEntry(BuildProperties);
    static const qvEntry& Prototype();
    void AddOwnProperties();
    void SetMoment(long long seconds);

    bxCategoryProperty m_Generic;
    bxStringProperty m_UID;
    bxStringProperty m_Date;
    bxStringProperty m_Time;
    bxStringProperty m_Message;
    bxStringProperty m_User;
    bxStringProperty m_Show;
    bxStringProperty m_Timestamp;
    bxStringProperty m_FixtureID;

    wxDECLARE_DYNAMIC_CLASS(qvEntry);
};

#endif
