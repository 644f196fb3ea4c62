/*
 * Keeps datagrams in memory: Arrive queues them, Receive hands them out oldest first, and SendTo
 * collects what the code under test sends. Setting RefuseBind makes Bind fail and GetError give a
 * reason.
 */
#ifndef QV_TESTS_FAKE_DATAGRAM_SOCKET_H
#define QV_TESTS_FAKE_DATAGRAM_SOCKET_H

#include <deque>
#include <vector>

#include "net/qvDatagramSocket.h"

// A datagram socket without a network: tests queue what arrives and read
// what was sent.
class FakeDatagramSocket : public qvDatagramSocket
{
public:
    struct Datagram {
        std::vector<uint8_t> Bytes;
        qvEndpoint Peer;
    };

    bool Bind(const qvEndpoint& local) override
    {
        Bound = local;
        return !RefuseBind;
    }
    size_t Receive(uint8_t* buffer, size_t capacity, qvEndpoint& sender) override
    {
        // Does not wait: an empty queue gives 0 and leaves sender unchanged.
        if (Arriving.empty())
            return 0;
        Datagram next = std::move(Arriving.front());
        Arriving.pop_front();
        // A datagram longer than the buffer is cut and its rest is lost, as it has already left
        // the queue.
        const size_t length = std::min(capacity, next.Bytes.size());
        std::copy(next.Bytes.begin(), next.Bytes.begin() + static_cast<long>(length), buffer);
        sender = next.Peer;
        return length;
    }
    bool SendTo(const uint8_t* data, size_t length, const qvEndpoint& to) override
    {
        Sent.push_back({std::vector<uint8_t>(data, data + length), to});
        return true;
    }
    std::string GetError() const override { return RefuseBind ? "Address already in use" : ""; }

    void Arrive(std::vector<uint8_t> bytes, qvEndpoint from) { Arriving.push_back({std::move(bytes), from}); }

    std::deque<Datagram> Arriving;
    std::vector<Datagram> Sent;
    qvEndpoint Bound;
    bool RefuseBind = false;
};

#endif
