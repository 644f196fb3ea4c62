/*
 * Checks a tshark Lua dissector against the program's own ZelNET encoders. The test encodes two
 * notes, an acknowledgement and an announce, and PcapWriter wraps each one in Ethernet, IPv4 and
 * UDP headers. Output then runs tshark over the capture and returns the selected fields as text,
 * one line per packet. The capture must be closed before tshark reads it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "net/qvZelNET.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// A classic pcap file of Ethernet frames carrying IPv4/UDP datagrams
// between 10.0.0.7 (a device) and 10.0.0.1 (the workstation).
class PcapWriter
{
public:
    explicit PcapWriter(const std::string& path) : m_Out(path, std::ios::binary)
    {
        // The global header goes out in the host's byte order; a reader tells that order from how
        // this magic number appears.
        Put32(0xa1b2c3d4);
        Put16(2);
        Put16(4);
        Put32(0);
        Put32(0);
        Put32(65535);
        Put32(1); // Ethernet
    }
    // Appends one packet record. Only the ports vary: the IP addresses are the same for every
    // datagram, replies included.
    void Udp(uint16_t sourcePort, uint16_t destinationPort, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> frame = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 6, 0x08, 0x00};
        const uint16_t ipLength = static_cast<uint16_t>(20 + 8 + payload.size());
        const uint8_t ip[20] = {0x45, 0, static_cast<uint8_t>(ipLength >> 8), static_cast<uint8_t>(ipLength), 0, 0, 0, 0,
                                64, 17, 0, 0, 10, 0, 0, 7, 10, 0, 0, 1};
        std::vector<uint8_t> header(ip, ip + 20);
        uint32_t sum = 0;
        // The IPv4 checksum is summed while its own two bytes are still zero. With an empty
        // payload the length is 28, the words add up to 0x9935, and the complement 0x66CA is
        // stored.
        for (size_t i = 0; i < 20; i += 2)
            sum += (header[i] << 8) | header[i + 1];
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        header[10] = static_cast<uint8_t>(~sum >> 8);
        header[11] = static_cast<uint8_t>(~sum);
        frame.insert(frame.end(), header.begin(), header.end());
        const uint16_t udpLength = static_cast<uint16_t>(8 + payload.size());
        // The last two bytes are the UDP checksum; over IPv4 a zero there means that none was
        // computed.
        const uint8_t udp[8] = {static_cast<uint8_t>(sourcePort >> 8), static_cast<uint8_t>(sourcePort),
                                static_cast<uint8_t>(destinationPort >> 8), static_cast<uint8_t>(destinationPort),
                                static_cast<uint8_t>(udpLength >> 8), static_cast<uint8_t>(udpLength), 0, 0};
        frame.insert(frame.end(), udp, udp + 8);
        frame.insert(frame.end(), payload.begin(), payload.end());
        // Counting up the seconds gives each packet a later time than the one before.
        Put32(1765800000 + m_Count++);
        Put32(0);
        Put32(static_cast<uint32_t>(frame.size()));
        Put32(static_cast<uint32_t>(frame.size()));
        m_Out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }

private:
    void Put32(uint32_t v) { m_Out.write(reinterpret_cast<const char*>(&v), 4); }
    void Put16(uint16_t v) { m_Out.write(reinterpret_cast<const char*>(&v), 2); }
    std::ofstream m_Out;
    uint32_t m_Count = 0;
};

// Runs a program and returns what it printed. The pipe is drained before the wait, since a child
// blocked on a full pipe would never exit.
std::string Output(const std::vector<std::string>& arguments)
{
    int out = -1;
    const pid_t pid = Spawn(arguments, &out);
    const std::string text = ReadToEnd(out);
    EXPECT_EQ(WaitExit(pid), 0) << text;
    return text;
}

TEST(ZelNETDissector, NamesEveryFieldOfNotesAcknowledgementsAndAnnounces)
{
    TempFolder folder;
    const std::string capture = folder.File("zelnet.pcap");
    qvZelNETNote note;
    note.Uid = qvRdmUid(0x7FF7, 0x3A2B1C0D);
    note.FixtureId = 417;
    note.Timestamp = "1765800000123";
    note.Message = "Gobo 3 stuck, Ré-lampé";
    note.Show = "Summer Tour";
    note.User = "ann";
    qvZelNETNote anonymous;
    anonymous.Message = "no UID";
    {
        // The inner scope ends the writer's life, which flushes and closes the file before tshark
        // opens it.
        PcapWriter pcap(capture);
        const std::vector<uint8_t> datagram = qvEncodeZelNETNote(note);
        pcap.Udp(40000, qvZELNET_LOCAL_PORT, datagram);
        pcap.Udp(qvZELNET_LOCAL_PORT, qvZELNET_REMOTE_PORT,
                 qvBuildZelNETAcknowledgement(datagram.data(), datagram.size()));
        const auto announce = qvEncodeZelNETAnnounce();
        pcap.Udp(qvZELNET_LOCAL_PORT, qvZELNET_REMOTE_PORT, std::vector<uint8_t>(announce.begin(), announce.end()));
        pcap.Udp(40000, qvZELNET_LOCAL_PORT, qvEncodeZelNETNote(anonymous));
    }
    const std::string text =
        Output({"/usr/bin/tshark", "-X", "lua_script:" QV_DISSECTOR, "-r", capture, "-T", "fields", "-E",
                "separator=|", "-e", "zelnet.opcode", "-e", "zelnet.timestamp", "-e", "zelnet.uid", "-e",
                "zelnet.fixture", "-e", "zelnet.show", "-e", "zelnet.user", "-e", "zelnet.message"});
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], "0x0031|1765800000123|7FF7-3A2B1C0D|417|Summer Tour|ann|Gobo 3 stuck, Ré-lampé");
    EXPECT_EQ(lines[1], "0x8031|1765800000123|7FF7-3A2B1C0D|417|Summer Tour|ann|Gobo 3 stuck, Ré-lampé");
    // An announce has nothing but its opcode, so the six other columns stay empty between their
    // separators.
    EXPECT_EQ(lines[2], "0x0030||||||");
    // A note without a UID shows N/A and fixture 0, while its unset texts come out empty.
    EXPECT_EQ(lines[3], "0x0031||N/A|0|||no UID");
}

} // namespace
