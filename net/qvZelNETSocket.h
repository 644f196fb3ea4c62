#ifndef QV_ZELNET_SOCKET_H
#define QV_ZELNET_SOCKET_H

#include "net/qvBaseSocket.h"

struct qvZelNETNote;

// What the zelNET endpoint hands received notes to (the main window).
class qvZelNETNoteSink
{
public:
    virtual ~qvZelNETNoteSink() = default;
    virtual void AddNoteFromDatagram(const qvZelNETNote& note) = 0;
    // Writes the notes received so far; true when they are on disk.
    virtual bool MakeNotesDurable() = 0;
};

// The program's zelNET endpoint: bound to UDP 8225 on all interfaces,
// announcing to port 8224 of the limited broadcast address, accepting notes
// and acknowledging each to port 8224 of its sender.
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
    void SetNoteSink(qvZelNETNoteSink* sink) { m_Sink = sink; }

    // Datagrams read per input notification at most, so that a flood does
    // not stall the window; the rest raise further notifications.
    static constexpr int MaxDatagramsPerNotification = 256;

private:
    qvZelNETNoteSink* m_Sink = nullptr;
    wxString m_AnnounceAddress = LimitedBroadcast;
};

#endif
