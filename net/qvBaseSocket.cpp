/*
 * Connects a UDP socket to the wxWidgets event loop. Open binds the socket and, if there is a
 * handler, registers an InputWatch for its descriptor; the watch then sends the handler an event,
 * and the handler fetches the datagram with ReceiveFrom. Before a successful Open, sending fails
 * and receiving gives 0.
 */
#include "net/qvBaseSocket.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/intl.h>


#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

uint32_t qvParseIPv4(const wxString& text)
{
    uint32_t address = 0;
    wxString rest = text;
    // The last part fills the lowest byte, so "1.2" gives 0x0102. Each part keeps only its low 8
    // bits, and parts left of the fourth from the right are ignored.
    for (int shift = 0; shift < 32; shift += 8) {
        const wxString part = rest.AfterLast('.');
        address |= (static_cast<uint32_t>(bxParseInteger(bxToUtf8(part), 0)) & 0xFF) << shift;
        if (rest.Find('.') == wxNOT_FOUND)
            break;
        rest = rest.BeforeLast('.');
    }
    return address;
}

// Called by the event loop while a datagram waits.
class qvBaseSocket::InputWatch : public wxEventLoopSourceHandler
{
public:
    explicit InputWatch(qvBaseSocket& owner) : m_Owner(owner) {}
    void OnReadWaiting() override
    {
        if (!m_Owner.m_Handler)
            return;
        wxSocketEvent event(m_Owner.m_EventId);
        event.m_event = wxSOCKET_INPUT;
        event.SetEventObject(&m_Owner);
        // ProcessEvent runs the handler at once, inside the loop's callback, and nothing has been
        // read from the socket yet.
        m_Owner.m_Handler->ProcessEvent(event);
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    qvBaseSocket& m_Owner;
};

qvBaseSocket::qvBaseSocket(wxEvtHandler* handler, int eventId) : m_Handler(handler), m_EventId(eventId)
{
}

qvBaseSocket::~qvBaseSocket()
{
    // The source goes first, while the watch and the descriptor it refers to still exist; the
    // members are destroyed only after this body.
    delete m_Source;
}

bool qvBaseSocket::Open(uint16_t localPort, uint16_t remotePort, bool reuseAddress)
{
    m_RemotePort = remotePort ? remotePort : localPort;
    m_Socket.SetReuseAddress(reuseAddress);
    if (!m_Socket.Bind({0, localPort}))
        return false;
    if (m_Handler) {
        m_Watch = std::make_unique<InputWatch>(*this);
        m_Source = wxEventLoopBase::AddSourceForFD(m_Socket.GetDescriptor(), m_Watch.get(), wxEVENT_SOURCE_INPUT);
    }
    m_Open = true;
    return true;
}

bool qvBaseSocket::SendTo(const void* data, uint32_t length, wxString address)
{
    uint32_t to = 0;
    if (!m_Open || !qvParseDottedIPv4(address.ToStdString(), to))
        return false;
    return m_Socket.SendTo(static_cast<const uint8_t*>(data), length, {to, m_RemotePort});
}

bool qvBaseSocket::SendToList(const void* data, uint32_t length, wxArrayString addresses)
{
    for (const wxString& address : addresses)
        SendTo(data, length, address);
    return true;
}

uint32_t qvBaseSocket::ReceiveFrom(void* buffer, uint32_t capacity, uint32_t* sender)
{
    if (!m_Open)
        return 0;
    qvEndpoint from;
    const size_t count = m_Socket.Receive(static_cast<uint8_t*>(buffer), capacity, from);
    // Without a datagram the caller's sender keeps its old value.
    if (sender && count > 0)
        *sender = from.Address;
    return static_cast<uint32_t>(count);
}
