/*
 * Implements the datagram socket on a non-blocking POSIX descriptor, where a negative m_Fd means
 * there is no socket. Bind creates and configures the descriptor, and sending and receiving fail
 * until it succeeds. Addresses and ports are in host order outside and are swapped only at the
 * system calls.
 */
#include "net/qvUdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int WantedReceiveBuffer = 4 << 20;

sockaddr_in ToSockaddr(const qvEndpoint& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.Address);
    address.sin_port = htons(endpoint.Port);
    return address;
}

} // namespace

bool qvParseDottedIPv4(const std::string& text, uint32_t& address)
{
    in_addr parsed{};
    // inet_pton wants all four decimal parts, so "1.2" is refused; address is then left as it was.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

qvUdpSocket::~qvUdpSocket()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

bool qvUdpSocket::Bind(const qvEndpoint& local)
{
    if (m_Fd >= 0)
        close(m_Fd);
    // Non-blocking, so that Receive returns at once when nothing waits.
    m_Fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Fd < 0) {
        m_Error = std::strerror(errno);
        return false;
    }
    const int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(m_Fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (m_ReuseAddress)
        setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The forced form goes past the system's limit where the process may.
    const int size = WantedReceiveBuffer;
    if (setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const sockaddr_in address = ToSockaddr(local);
    if (bind(m_Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The error text is taken before close, which may change errno.
        m_Error = std::strerror(errno);
        close(m_Fd);
        // Keeps the destructor and a later Bind from closing the same number again, which may by
        // then belong to another file.
        m_Fd = -1;
        return false;
    }
    m_Error.clear();
    return true;
}

size_t qvUdpSocket::Receive(uint8_t* buffer, size_t capacity, qvEndpoint& sender)
{
    if (m_Fd < 0)
        return 0;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t n;
    do {
        n = recvfrom(m_Fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (n < 0 && errno == EINTR);
    // Covers an empty queue and real errors alike; a datagram of zero bytes is consumed and also
    // gives 0.
    if (n <= 0)
        return 0;
    sender.Address = ntohl(from.sin_addr.s_addr);
    sender.Port = ntohs(from.sin_port);
    return static_cast<size_t>(n);
}

bool qvUdpSocket::SendTo(const uint8_t* data, size_t length, const qvEndpoint& to)
{
    if (m_Fd < 0)
        return false;
    const sockaddr_in address = ToSockaddr(to);
    ssize_t n;
    // A signal may interrupt the call before anything is sent, so it is tried again.
    do {
        n = sendto(m_Fd, data, length, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(length)) {
        m_Error = std::strerror(errno);
        return false;
    }
    return true;
}

uint16_t qvUdpSocket::GetBoundPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Asking the system gives the real port even after a Bind to port 0, where the system picks
    // one.
    if (m_Fd < 0 || getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}
