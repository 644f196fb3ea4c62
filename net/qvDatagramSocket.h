#ifndef QV_DATAGRAM_SOCKET_H
#define QV_DATAGRAM_SOCKET_H

#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address and port, both in host order (first octet most
// significant).
struct qvEndpoint {
    uint32_t Address = 0;
    uint16_t Port = 0;
    bool operator==(const qvEndpoint& o) const { return Address == o.Address && Port == o.Port; }
};

// What the zelNET rules need of a UDP socket: bind, take one waiting
// datagram with its sender, send one. The program uses a POSIX socket; the
// tests use a fake that they feed and read.
class qvDatagramSocket
{
public:
    virtual ~qvDatagramSocket() = default;
    // Binds address:port without address reuse, so that a second receiver
    // on this computer is refused. False (see GetError()) when it cannot.
    virtual bool Bind(const qvEndpoint& local) = 0;
    // One waiting datagram, without waiting; 0 when none is waiting.
    virtual size_t Receive(uint8_t* buffer, size_t capacity, qvEndpoint& sender) = 0;
    virtual bool SendTo(const uint8_t* data, size_t length, const qvEndpoint& to) = 0;
    virtual std::string GetError() const = 0;
};

// "a.b.c.d" as an address in host order; false for anything else.
bool qvParseDottedIPv4(const std::string& text, uint32_t& address);

#endif
