#ifndef QV_CONFIG_H
#define QV_CONFIG_H

#include <wx/confbase.h>

// The program's one setting: the full path of the current log file.
extern const char* const qvCONFIG_LAST_FILE;
// The network interface chosen for the announce (its name); absent: none.
extern const char* const qvCONFIG_NETWORK_INTERFACE;
// The user Manual Entry stamps notes with, as typed last.
extern const char* const qvCONFIG_MANUAL_ENTRY_USER;

// The central store the window sends its log's notes to and asks about
// fixtures: a service name or a connection string (never a password: those
// stay in ~/.pgpass or the service file); empty: none.
extern const char* const qvCONFIG_CENTRAL_STORE;
// Whether the window sends the notes of the log it has open there.
extern const char* const qvCONFIG_CENTRAL_UPLOAD;
// The OLA universe Discover Fixtures asked last.
extern const char* const qvCONFIG_RIG_UNIVERSE;

// The configuration store "QavlonRIQ" of the vendor set on the application.
// On Linux it lives in the XDG configuration folder ($XDG_CONFIG_HOME, or
// ~/.config), in QavlonRIQ/QavlonRIQ.conf.
wxConfigBase* qvCreateConfigStore();

#endif
