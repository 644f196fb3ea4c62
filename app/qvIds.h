#ifndef QV_IDS_H
#define QV_IDS_H

#include "Library/Object/bxWindowIds.h"

// Window and command ids of the main window (all ids live in
// bxWindowIds.h); all other commands use the toolkit's stock ids.
enum {
    ID_TIMER = bxWindowIds::Timer,
    ID_SOCKET = bxWindowIds::Socket,
    ID_IMPORT_DATA = bxWindowIds::ImportData,
    ID_MANUAL_ENTRY = bxWindowIds::ManualEntry,
    ID_REMOVE_DUPLICATES = bxWindowIds::RemoveDuplicates,
    ID_SELECT_NIC = bxWindowIds::SelectNic,
    ID_NOTES_OF_FIXTURE = bxWindowIds::NotesOfFixture,
    ID_EXPORT = bxWindowIds::Export,
    ID_PRINT_LABELS = bxWindowIds::PrintLabels,
    ID_RESTORE_REMOVED = bxWindowIds::RestoreRemoved,
    ID_MARK_FIXED = bxWindowIds::MarkFixed,
    ID_CENTRAL_SETTINGS = bxWindowIds::CentralSettings,
    ID_OPEN_CENTRAL = bxWindowIds::OpenCentral,
    ID_HISTORY_ACROSS_SHOWS = bxWindowIds::HistoryAcrossShows,
    ID_DISCOVER_FIXTURES = bxWindowIds::DiscoverFixtures,
    ID_PRINT_RIG_LABELS = bxWindowIds::PrintRigLabels,
};

#endif
