#include "net/qvBaseSocket.h"

#include <sys/socket.h>
#include <wx/intl.h>

#include "Library/Object/bxMessage.h"

#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

namespace {

// Bursts from many devices must not overflow the kernel's queue.
constexpr int WantedReceiveBuffer = 4 << 20;

} // namespace

uint32_t qvParseIPv4(const wxString& text)
{
    uint32_t address = 0;
    wxString rest = text;
    for (int shift = 0; shift < 32; shift += 8) {
        const wxString part = rest.AfterLast('.');
        address |= (static_cast<uint32_t>(bxParseInteger(bxToUtf8(part), 0)) & 0xFF) << shift;
        if (rest.Find('.') == wxNOT_FOUND)
            break;
        rest = rest.BeforeLast('.');
    }
    return address;
}

qvBaseSocket::qvBaseSocket(wxEvtHandler* handler, int eventId) : m_Handler(handler), m_EventId(eventId)
{
}

qvBaseSocket::~qvBaseSocket()
{
    if (m_Socket)
        m_Socket->Destroy();
}

bool qvBaseSocket::Open(uint16_t localPort, uint16_t remotePort, bool reuseAddress)
{
    m_LocalPort = localPort;
    m_RemotePort = remotePort ? remotePort : localPort;
    wxIPV4address local;
    local.AnyAddress();
    local.Service(localPort);
    m_Socket = new wxDatagramSocket(local, wxSOCKET_NOWAIT | (reuseAddress ? wxSOCKET_REUSEADDR : 0));
    if (!m_Socket->IsOk() || m_Socket->Error())
        return false;
    const int on = 1;
    if (!m_Socket->SetOption(SOL_SOCKET, SO_BROADCAST, &on, sizeof on))
        bxShowMessage(_("Ip broadcast failed"), _("Message"));
    EnlargeReceiveBuffer();
    if (m_Handler)
        m_Socket->SetEventHandler(*m_Handler, m_EventId);
    m_Socket->SetNotify(wxSOCKET_INPUT_FLAG);
    m_Socket->Notify(true);
    m_Open = true;
    return true;
}

void qvBaseSocket::EnlargeReceiveBuffer()
{
    // The forced form goes past the system's limit where the process may.
    const int size = WantedReceiveBuffer;
    if (!m_Socket->SetOption(SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size))
        m_Socket->SetOption(SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

uint16_t qvBaseSocket::GetBoundPort() const
{
    wxIPV4address local;
    if (!m_Socket || !m_Socket->GetLocal(local))
        return 0;
    return local.Service();
}

bool qvBaseSocket::SendTo(const void* data, uint32_t length, wxString address)
{
    wxMutexLocker lock(m_Lock);
    if (!lock.IsOk() || !m_Socket || !m_Open)
        return false;
    wxIPV4address remote;
    remote.Hostname(address);
    remote.Service(m_RemotePort);
    m_Socket->SendTo(remote, data, length);
    return !m_Socket->Error();
}

bool qvBaseSocket::SendToList(const void* data, uint32_t length, wxArrayString addresses)
{
    for (const wxString& address : addresses)
        SendTo(data, length, address);
    return true;
}

uint32_t qvBaseSocket::ReceiveFrom(void* buffer, uint32_t capacity, uint32_t* sender)
{
    wxMutexLocker lock(m_Lock);
    if (!lock.IsOk() || !m_Socket || !m_Open)
        return 0;
    wxIPV4address from;
    m_Socket->RecvFrom(from, buffer, capacity);
    if (m_Socket->Error())
        return 0;
    const uint32_t count = m_Socket->LastCount();
    if (sender && count > 0)
        *sender = qvParseIPv4(from.IPAddress());
    return count;
}
