/*
 * Ties the window's socket events to a note intake. The intake exists only while a sink is set;
 * without one, input events return without reading and announces fail, so the sink has to be set
 * before either can work.
 */
#include "net/qvZelNETSocket.h"

#include "Library/Object/bxDebug.h"
#include "net/qvZelNET.h"

const char* const qvZelNETSocket::LimitedBroadcast = "255.255.255.255";

qvZelNETSocket::qvZelNETSocket(wxEvtHandler* handler, int eventId) : qvBaseSocket(handler, eventId)
{
}

bool qvZelNETSocket::Start()
{
    return Open(qvZELNET_LOCAL_PORT, qvZELNET_REMOTE_PORT, false);
}

void qvZelNETSocket::SetNoteSink(qvZelNETNoteSink* sink)
{
    // The intake keeps a reference to the sink, so the sink must outlive it or be replaced here
    // first.
    m_Intake = sink ? std::make_unique<qvZelNETIntake>(GetDatagramSocket(), *sink) : nullptr;
}

bool qvZelNETSocket::SendAnnounce()
{
    uint32_t address = 0;
    if (!m_Intake || !qvParseDottedIPv4(m_AnnounceAddress.ToStdString(), address))
        return false;
    return m_Intake->SendAnnounce(address);
}

void qvZelNETSocket::OnSocketEvent(wxSocketEvent& event)
{
    if (event.GetSocketEvent() != wxSOCKET_INPUT || !m_Intake)
        return;
    const qvZelNETIntake::Batch batch = m_Intake->ReadBatch();
    if (batch.Dropped > 0)
        bxDebugPrint("Dropped %zu notes too short to decode\n", batch.Dropped);
}
