// Discovery through olad's client library, built as a module of its own
// (qvrig-ola.so) that the programs load when discovery is asked for, so
// that they run, and their package installs, without OLA. The library's
// headers use std::auto_ptr, which C++17 deprecates: their warnings are theirs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/Callback.h>
#include <ola/client/ClientWrapper.h>
#include <ola/rdm/RDMCommand.h>
#include <ola/rdm/RDMEnums.h>
#include <ola/rdm/UID.h>
#include <ola/rdm/UIDSet.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <deque>
#include <memory>

#include "log/qvText.h"
#include "rig/qvRigDiscovery.h"

namespace {

using Outcome = qvRigDiscoveryResult::Outcome;

// The format comes from a translation and must keep %u before %s, the order the arguments are
// passed in. A text over 511 characters is cut.
std::string Printed(const char* format, unsigned universe, const std::string& detail)
{
    char text[512];
    std::snprintf(text, sizeof text, format, universe, detail.c_str());
    return text;
}

// How often a cancel is looked for, and how many questions are out at once
// (olad queues them per port; a few in flight keep the line busy).
constexpr unsigned CancelCheckMs = 50;
constexpr size_t QuestionsInFlight = 4;

// One discovery as a chain of callbacks: Run starts it, UniverseKnown asks for the discovery,
// Discovered fills the question queue, then AskMore and Answered take turns until the queue is
// empty. The callbacks run inside Run's event loop, so the counters and results need no lock; the
// cancel flag is atomic. An object serves one Run, as nothing resets its state.
class Discoverer
{
public:
    // The false keeps the wrapper from starting olad itself, so a missing daemon shows up as a
    // failed Setup. observer may be null; cancel is held by reference and must outlive Run.
    Discoverer(unsigned universe, qvRigDiscoveryObserver* observer, const std::atomic<bool>& cancel)
        : m_Universe(universe), m_Observer(observer), m_Cancel(cancel), m_Wrapper(false)
    {
    }

    qvRigDiscoveryResult Run()
    {
        if (!m_Wrapper.Setup()) {
            Fail(Outcome::NoDaemon, QV_("Cannot reach olad, the Open Lighting Architecture's daemon, on this computer. "
                                        "Start olad (\"sudo systemctl start olad\") and patch the DMX interface to a "
                                        "universe, then try again."));
            return m_Result;
        }
        ola::io::SelectServer* server = m_Wrapper.GetSelectServer();
        m_Wrapper.SetCloseCallback(ola::NewCallback(this, &Discoverer::Closed));
        // The loop blocks without looking at the cancel flag, so a timer looks every 50 ms.
        server->RegisterRepeatingTimeout(CancelCheckMs, ola::NewCallback(this, &Discoverer::CheckCancel));
        m_Wrapper.GetClient()->FetchUniverseInfo(m_Universe,
                                                 ola::NewSingleCallback(this, &Discoverer::UniverseKnown));
        server->Run();
        // Also reached after a cancel or a failed question round, so fixtures answered in part are
        // handed over too. A cancel that comes after the end does not replace the outcome already
        // set.
        m_Result.Fixtures.assign(m_Fixtures.begin(), m_Fixtures.end());
        if (m_Cancel.load() && !m_Finished)
            m_Result.Result = Outcome::Cancelled;
        return m_Result;
    }

private:
    struct Question {
        // An index into m_Fixtures, which keeps its size once the questions are queued.
        size_t Fixture;
        qvRdmPid Pid;
    };

    void Fail(Outcome outcome, const std::string& message)
    {
        m_Result.Result = outcome;
        m_Result.Message = message;
        m_Finished = true;
        m_Wrapper.GetSelectServer()->Terminate();
    }

    bool CheckCancel()
    {
        if (m_Cancel.load())
            m_Wrapper.GetSelectServer()->Terminate();
        return true;
    }

    void Closed()
    {
        // A connection that closes after the run has ended must not turn its outcome into
        // NoDaemon.
        if (!m_Finished)
            Fail(Outcome::NoDaemon, QV_("olad stopped while the fixtures were being discovered."));
    }

    void UniverseKnown(const ola::client::Result& result, const ola::client::OlaUniverse&)
    {
        if (!result.Success()) {
            Fail(Outcome::NoUniverse,
                 Printed(QV_("olad has no universe %u (%s). Patch the DMX interface to that universe (olad's web page "
                             "or \"ola_patch\"), or choose the universe it is patched to."),
                         m_Universe, result.Error()));
            return;
        }
        m_Wrapper.GetClient()->RunDiscovery(m_Universe, ola::client::DISCOVERY_FULL,
                                            ola::NewSingleCallback(this, &Discoverer::Discovered));
    }

    void Discovered(const ola::client::Result& result, const ola::rdm::UIDSet& uids)
    {
        if (!result.Success()) {
            Fail(Outcome::Failed, Printed(QV_("olad could not run RDM discovery on universe %u: %s"), m_Universe,
                                          result.Error()));
            return;
        }
        m_Result.DiscoveryFinished = true;
        std::vector<qvRdmUid> found;
        for (ola::rdm::UIDSet::Iterator uid = uids.Begin(); uid != uids.End(); ++uid)
            found.emplace_back(uid->ManufacturerId(), uid->DeviceId());
        for (size_t i = 0; i < found.size(); ++i) {
            m_Fixtures.emplace_back();
            m_Fixtures.back().Uid = found[i];
            // Queued fixture by fixture: two fixtures with five questions each make m_Asked 10.
            for (qvRdmPid pid : qvRIG_QUESTIONS)
                m_Questions.push_back({i, pid});
        }
        m_Asked = m_Questions.size();
        if (m_Observer)
            m_Observer->OnFound(found);
        // With no fixtures found the queue is empty, and this call ends the run as Done.
        AskMore();
    }

    // Tops the questions in flight up to four: of 10, four go out at once and six wait, then each
    // answer lets one more go. After a cancel nothing more is sent, and questions left in the
    // queue keep the run from counting as Done.
    void AskMore()
    {
        while (m_InFlight < QuestionsInFlight && !m_Questions.empty() && !m_Cancel.load()) {
            const Question question = m_Questions.front();
            m_Questions.pop_front();
            ++m_InFlight;
            const qvRdmUid uid = m_Fixtures[question.Fixture].Uid;
            const ola::client::SendRDMArgs args(
                ola::NewSingleCallback(this, &Discoverer::Answered, question.Fixture, question.Pid));
            m_Wrapper.GetClient()->RDMGet(m_Universe, ola::rdm::UID(uid.Manufacturer(), uid.Device()),
                                          ola::rdm::ROOT_RDM_DEVICE, question.Pid, nullptr, 0, args);
        }
        if (m_InFlight == 0 && m_Questions.empty()) {
            m_Result.Result = Outcome::Done;
            m_Finished = true;
            m_Wrapper.GetSelectServer()->Terminate();
        }
    }

    // The answer is the callback's to delete.
    void Answered(size_t fixture, qvRdmPid pid, const ola::client::Result& result,
                  const ola::client::RDMMetadata& metadata, const ola::rdm::RDMResponse* answer)
    {
        // Owned from the start, so that it is freed when the question failed too; the check below
        // covers null.
        const std::unique_ptr<const ola::rdm::RDMResponse> response(answer);
        // Failures count as answers as well, so the progress reaches m_Asked and the run can end.
        --m_InFlight;
        ++m_Answered;
        if (result.Success() && metadata.response_code == ola::rdm::RDM_COMPLETED_OK && response.get() &&
            response->ResponseType() == ola::rdm::RDM_ACK)
            m_Fixtures[fixture].Take(pid, response->ParamData(), response->ParamDataSize());
        if (m_Observer)
            m_Observer->OnAnswer(m_Fixtures[fixture], m_Answered, m_Asked);
        AskMore();
    }

    const unsigned m_Universe;
    qvRigDiscoveryObserver* const m_Observer;
    const std::atomic<bool>& m_Cancel;
    ola::client::OlaClientWrapper m_Wrapper;
    qvRigDiscoveryResult m_Result;
    std::vector<qvRdmAnswers> m_Fixtures;
    std::deque<Question> m_Questions;
    size_t m_InFlight = 0, m_Answered = 0, m_Asked = 0;
    bool m_Finished = false;
};

} // namespace

// extern "C" keeps the name unmangled and the visibility exports it, so that a loading program can
// find it by name.
extern "C" __attribute__((visibility("default"))) qvRigDiscoveryResult
qvRigOlaDiscover(unsigned universe, qvRigDiscoveryObserver* observer, const std::atomic<bool>& cancel)
{
    return Discoverer(universe, observer, cancel).Run();
}
