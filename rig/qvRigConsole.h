#ifndef QV_RIG_CONSOLE_H
#define QV_RIG_CONSOLE_H

#include <atomic>
#include <cstdio>
#include <string>

#include "rig/qvRig.h"
#include "rig/qvRigDiscovery.h"

// Discovery from a terminal, for the command-line tools: progress on a
// stream (a line when discovery is over, then one per fixture answered),
// Ctrl+C (SIGINT) or SIGTERM cancels.
qvRigDiscoveryResult qvDiscoverRigOnConsole(unsigned universe, std::FILE* progress);

// The rig as a table a person reads, one fixture a line.
void qvPrintRig(const qvRig& rig, std::FILE* out);

// A universe number from a command line: 0 to 4294967295; false otherwise.
bool qvParseUniverse(const std::string& text, unsigned& universe);

#endif
