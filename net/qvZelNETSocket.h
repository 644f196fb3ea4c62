#ifndef QV_ZELNET_SOCKET_H
#define QV_ZELNET_SOCKET_H

#include "net/qvBaseSocket.h"
#include "net/qvZelNETIntake.h"

// The window program's zelNET endpoint: bound to UDP 8225 on all
// interfaces, announcing to port 8224 of the limited broadcast address. Its
// input events run the receiver's rules (qvZelNETIntake) on the socket.
class qvZelNETSocket : public qvBaseSocket
{
public:
    qvZelNETSocket(wxEvtHandler* handler, int eventId);

    // Binds UDP 8225 without address reuse, so that a second receiver on
    // this computer is told that the port is taken.
    bool Start();
    bool SendAnnounce();
    // Where the announce goes: the limited broadcast address unless set.
    void SetAnnounceAddress(const wxString& address) { m_AnnounceAddress = address; }
    const wxString& GetAnnounceAddress() const { return m_AnnounceAddress; }
    static const char* const LimitedBroadcast;
    void OnSocketEvent(wxSocketEvent& event);
    void SetNoteSink(qvZelNETNoteSink* sink);

private:
    std::unique_ptr<qvZelNETIntake> m_Intake;
    wxString m_AnnounceAddress = LimitedBroadcast;
};

#endif
