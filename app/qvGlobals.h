#ifndef QV_GLOBALS_H
#define QV_GLOBALS_H

class qvMainFrame;
class bxSortedPool;
class bxPropertyGrid;

// Set while the main window is being built and valid until it is destroyed.
extern qvMainFrame* g_MainFrame;
extern bxSortedPool* g_Pool;
// Every entry is bound to this grid at construction, so it exists first.
extern bxPropertyGrid* g_PropertyGrid;

#endif
