#ifndef BX_EVENTS_H
#define BX_EVENTS_H

#include <wx/event.h>

// Notification event types of the object library. Each is allocated once at
// program start-up; views bind their handlers to them.
wxDECLARE_EVENT(bxEVT_OBJECT_DELETED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_POOL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_PROPERTY_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_OBJECT_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_OBJECT_DESELECTED, wxCommandEvent);

#endif
