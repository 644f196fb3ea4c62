/*
 * Registers bxObject with the wxWidgets run-time class information, with wxObject as base.
 */
#include "Library/Object/bxObject.h"

wxIMPLEMENT_DYNAMIC_CLASS(bxObject, wxObject);
