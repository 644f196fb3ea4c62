#ifndef QV_IDS_H
#define QV_IDS_H

// Window and command ids of the main window; all other commands use the
// toolkit's stock ids. 6001 is not used.
enum {
    ID_TIMER = 6000,
    ID_SOCKET = 6002,
    ID_IMPORT_DATA = 6003,
    ID_MANUAL_ENTRY = 6004,
    ID_REMOVE_DUPLICATES = 6005,
    ID_SELECT_NIC = 6006,
};

#endif
