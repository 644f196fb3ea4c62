/*
 * Runs an RDM discovery for a command-line tool, prints a rig as a table and parses a universe
 * number. The signal handler and the discovery share one atomic flag: the handler only sets it,
 * and qvDiscoverRig, which gets it by reference, has to act on it. Meanwhile an observer turns the
 * discovery's callbacks into progress lines on the caller's stream.
 */
#include "rig/qvRigConsole.h"
#include "log/qvText.h"

#include <csignal>
#include <cstdlib>
#include <map>

namespace {

std::atomic<bool> g_Cancel{false};

void OnCancelSignal(int)
{
    g_Cancel.store(true);
}

class ConsoleProgress : public qvRigDiscoveryObserver
{
public:
    explicit ConsoleProgress(std::FILE* out) : m_Out(out) {}
    void OnFound(const std::vector<qvRdmUid>& uids) override
    {
        m_Fixtures = uids.size();
        std::fprintf(m_Out, QV_PLURAL("%zu fixture found, asking what it is...\n",
                                      "%zu fixtures found, asking what they are...\n", uids.size()),
                     uids.size());
    }
    void OnAnswer(const qvRdmAnswers& fixture, size_t, size_t) override
    {
        // Counted per fixture from zero, so its line comes once, at its last question, even when
        // the questions of several fixtures interleave.
        if (++m_Done[fixture.Uid] != qvRIG_QUESTION_COUNT)
            return;
        std::fprintf(m_Out, "  %s  %s  (%zu of %zu)\n", fixture.Uid.ToString().c_str(),
                     fixture.Model.value_or(QV_("(no model given)")).c_str(), ++m_Through, m_Fixtures);
        std::fflush(m_Out);
    }

private:
    std::FILE* m_Out;
    size_t m_Fixtures = 0, m_Through = 0;
    std::map<qvRdmUid, size_t> m_Done; // questions done per fixture
};

} // namespace

qvRigDiscoveryResult qvDiscoverRigOnConsole(unsigned universe, std::FILE* progress)
{
    // The braces zero sa_flags: without SA_RESTART, a blocking system call that the signal
    // interrupts can fail with EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
    std::fprintf(progress, QV_("Discovering the fixtures of universe %u through olad...\n"), universe);
    ConsoleProgress observer(progress);
    qvRigDiscoveryResult result = qvDiscoverRig(universe, &observer, g_Cancel);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return result;
}

void qvPrintRig(const qvRig& rig, std::FILE* out)
{
    std::fprintf(out, "%-13s  %8s  %4s  %4s  %-22s  %-24s  %-20s  %-12s  %s\n", "UID", QV_("Universe"), "DMX",
                 QV_("Ch"), QV_("Manufacturer"), QV_("Model"), QV_("Device Label"), QV_("Software"), QV_("Seen"));
    for (const auto& [uid, fixture] : rig) {
        const std::string dmx = fixture.DmxAddress > 0 ? std::to_string(fixture.DmxAddress) : "-";
        // A footprint of 0 is known and prints as 0; only a negative one becomes a question mark.
        const std::string channels = fixture.Footprint >= 0 ? std::to_string(fixture.Footprint) : "?";
        std::fprintf(out, "%-13s  %8u  %4s  %4s  %-22s  %-24s  %-20s  %-12s  %s\n", uid.c_str(), fixture.Universe,
                     dmx.c_str(), channels.c_str(), fixture.Manufacturer.c_str(), fixture.Model.c_str(),
                     fixture.DeviceLabel.c_str(), fixture.Software.c_str(), fixture.SeenText().c_str());
    }
}

bool qvParseUniverse(const std::string& text, unsigned& universe)
{
    // Digits only, because strtoull would also take a sign or leading blanks. Ten digits are
    // enough for 4294967295 and cannot overflow 64 bits; 4294967296 passes here and fails the
    // range check below.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return false;
    universe = static_cast<unsigned>(value);
    return true;
}
