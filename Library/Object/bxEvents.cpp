/*
 * Defines the event types its header declares, so that each has one id program-wide.
 */
#include "Library/Object/bxEvents.h"

wxDEFINE_EVENT(bxEVT_OBJECT_DELETED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_POOL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_PROPERTY_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_OBJECT_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_OBJECT_DESELECTED, wxCommandEvent);
