/*
 * Storage for the program-wide pointers, null until the main window's constructor fills them.
 */
#include "app/qvGlobals.h"

qvMainFrame* g_MainFrame = nullptr;
bxSortedPool* g_Pool = nullptr;
bxPropertyGrid* g_PropertyGrid = nullptr;
