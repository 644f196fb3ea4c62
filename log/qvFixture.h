#ifndef QV_FIXTURE_H
#define QV_FIXTURE_H

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

struct qvFixtureRow;
struct qvRigFixture;
class wxMenu;

// The commands on a fixture that a row's context menu offers, for notes and
// fixtures alike ("Mark Fixed...", "Notes of this fixture", "History across
// the shows"); the window
// carries them out.
void qvAddFixtureCommands(wxMenu* menu);
bool qvIsFixtureCommand(int id);

// One row of the Fixtures view: a fixture as the log's notes describe it
// (see qvFixtureTable), as an object the list and the filter read.
class qvFixture : public bxObjectWithProperties
{
public:
    qvFixture();

    // Takes the row's values; true when any of them changed.
    bool SetFrom(const qvFixtureRow& row);
    // Takes what RDM discovery found of the fixture (null: nothing); true
    // when any of it changed.
    bool SetRigFrom(const qvRigFixture* rig);
    const bxStringProperty& UID() const { return m_UID; }
    const bxStringProperty& FixtureID() const { return m_FixtureID; }
    const bxStringProperty& State() const { return m_State; }
    // "Notes of this fixture" and "Mark Fixed..." in the list's context
    // menu; the window carries them out.
    void AddContextMenuItems(wxMenu* menu) override;
    void OnContextMenuCommand(wxCommandEvent& event, wxWindow* view) override;

private:
    bxCategoryProperty m_Generic;
    bxStringProperty m_UID;
    bxStringProperty m_FixtureID;
    bxStringProperty m_Show;
    bxStringProperty m_State;
    bxStringProperty m_Notes;
    bxStringProperty m_First;
    bxStringProperty m_Last;
    bxStringProperty m_LatestMessage;
    bxStringProperty m_Model;
    bxStringProperty m_DeviceLabel;
    bxStringProperty m_DmxAddress;
    bxStringProperty m_Seen;
};

#endif
