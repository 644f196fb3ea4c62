#ifndef QV_BASE_SOCKET_H
#define QV_BASE_SOCKET_H

#include <cstdint>
#include <memory>
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/socket.h>

#include "net/qvUdpSocket.h"

class wxEventLoopSource;

// A UDP endpoint with a fixed local port and a fixed remote port, in the
// window's event loop: whenever a datagram waits, the event handler gets a
// socket input event with the endpoint's id.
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
    uint16_t GetBoundPort() const { return m_Socket.GetBoundPort(); }
    uint16_t GetRemotePort() const { return m_RemotePort; }
    // The socket itself, for the protocol rules.
    qvDatagramSocket& GetDatagramSocket() { return m_Socket; }
    qvUdpSocket& GetUdpSocket() { return m_Socket; }

private:
    class InputWatch;

    uint16_t m_RemotePort = 0;
    wxEvtHandler* m_Handler;
    int m_EventId;
    qvUdpSocket m_Socket;
    std::unique_ptr<InputWatch> m_Watch;
    wxEventLoopSource* m_Source = nullptr;
    bool m_Open = false;
};

// Parses "a.b.c.d" into a·2^24 + b·2^16 + c·2^8 + d, from the right.
uint32_t qvParseIPv4(const wxString& text);

#endif
