#ifndef QV_BASE_SOCKET_H
#define QV_BASE_SOCKET_H

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/socket.h>
#include <wx/thread.h>

// A UDP endpoint with a fixed local port and a fixed remote port; its input
// notifications go to an event handler as socket events with one id.
class qvBaseSocket : public wxEvtHandler
{
public:
    qvBaseSocket(wxEvtHandler* handler, int eventId);
    ~qvBaseSocket() override;

    // Binds all local interfaces on localPort (0: any free port), with the
    // broadcast option, and wires the input notifications. remotePort 0
    // means the local port.
    bool Open(uint16_t localPort, uint16_t remotePort, bool reuseAddress);
    virtual bool SendTo(const void* data, uint32_t length, wxString address);
    virtual bool SendToList(const void* data, uint32_t length, wxArrayString addresses);
    // Reads one waiting datagram; 0 when there is none or on any failure.
    // sender receives the sender's IPv4 address, first octet most significant.
    uint32_t ReceiveFrom(void* buffer, uint32_t capacity, uint32_t* sender);

    bool IsOpen() const { return m_Open; }
    uint16_t GetBoundPort() const;
    uint16_t GetRemotePort() const { return m_RemotePort; }

private:
    void EnlargeReceiveBuffer();

    uint16_t m_LocalPort = 0;
    uint16_t m_RemotePort = 0;
    wxEvtHandler* m_Handler;
    int m_EventId;
    wxDatagramSocket* m_Socket = nullptr;
    wxMutex m_Lock;
    bool m_Open = false;
};

// Parses "a.b.c.d" into a·2^24 + b·2^16 + c·2^8 + d, from the right.
uint32_t qvParseIPv4(const wxString& text);

#endif
