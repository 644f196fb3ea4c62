#ifndef QV_UDP_SOCKET_H
#define QV_UDP_SOCKET_H

#include "net/qvDatagramSocket.h"

// A non-blocking POSIX UDP socket with the broadcast option and a large
// receive queue (bursts from many devices must not overflow it).
class qvUdpSocket : public qvDatagramSocket
{
public:
    qvUdpSocket() = default;
    ~qvUdpSocket() override;
    qvUdpSocket(const qvUdpSocket&) = delete;
    qvUdpSocket& operator=(const qvUdpSocket&) = delete;

    bool Bind(const qvEndpoint& local) override;
    // Only for tests that share a port; the program never reuses one.
    void SetReuseAddress(bool reuse) { m_ReuseAddress = reuse; }
    size_t Receive(uint8_t* buffer, size_t capacity, qvEndpoint& sender) override;
    bool SendTo(const uint8_t* data, size_t length, const qvEndpoint& to) override;
    std::string GetError() const override { return m_Error; }

    // For poll(): readable when a datagram waits; -1 before Bind.
    int GetDescriptor() const { return m_Fd; }
    uint16_t GetBoundPort() const;

private:
    int m_Fd = -1;
    bool m_ReuseAddress = false;
    std::string m_Error;
};

#endif
