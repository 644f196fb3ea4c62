#ifndef QV_RIG_DISCOVERY_H
#define QV_RIG_DISCOVERY_H

#include <atomic>
#include <string>
#include <vector>

#include "rig/qvRdmAnswers.h"

// RDM discovery of one universe through the Open Lighting Architecture's
// daemon (olad, on this computer), then the questions of
// qvRIG_QUESTIONS to every fixture found. Runs on the calling thread until
// it is done or cancelled; a window calls it from a worker thread.

// Hears how a discovery goes, on the discovering thread.
class qvRigDiscoveryObserver
{
public:
    virtual ~qvRigDiscoveryObserver() = default;
    // Discovery is over: these fixtures answered, the questions follow.
    virtual void OnFound(const std::vector<qvRdmUid>& uids) = 0;
    // A question was answered (or went unanswered): answered of asked are done.
    virtual void OnAnswer(const qvRdmAnswers& fixture, size_t answered, size_t asked) = 0;
};

struct qvRigDiscoveryResult {
    enum class Outcome {
        Done,
        Cancelled,    // Fixtures holds what was answered before, when discovery had finished
        NoDaemon,     // olad is not running
        NoUniverse,   // olad has no such universe
        Failed,       // olad refused the discovery (a universe without RDM, say)
        Unavailable,  // the discovery module is not installed or does not load
    };
    Outcome Result = Outcome::Failed;
    // Plain words for the technician when the outcome is no success.
    std::string Message;
    // Whether discovery finished, so that the fixtures found are the rig.
    bool DiscoveryFinished = false;
    std::vector<qvRdmAnswers> Fixtures;
};

// Discovery itself lives in a module (qvrig-ola.so, in its own package, with
// OLA's library as its dependency), loaded on first use from beside the
// program or from the package's folder.
extern const char* const qvRIG_MODULE_PACKAGE;
// Whether the module is installed, without loading it (and OLA's library
// with it): cheap enough for building a menu.
bool qvRigDiscoveryInstalled();
// Whether fixtures can be discovered here: the module is installed and loads.
bool qvRigDiscoveryAvailable();
// Why not, in words for the technician (which package to install); empty when available.
std::string qvRigDiscoveryUnavailableReason();
qvRigDiscoveryResult qvDiscoverRig(unsigned universe, qvRigDiscoveryObserver* observer,
                                   const std::atomic<bool>& cancel);

#endif
