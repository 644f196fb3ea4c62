#ifndef QV_RDM_UID_H
#define QV_RDM_UID_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An RDM UID: a 16-bit manufacturer ID and a 32-bit device ID. Written as
// "7A70-FFFFFF00" (the log's form; "N/A" for the zero UID, which devices
// send when they have none) and sent on the wire as six bytes, least
// significant first.
class qvRdmUid
{
public:
    static constexpr size_t WireSize = 6;

    constexpr qvRdmUid() = default;
    constexpr qvRdmUid(uint16_t manufacturer, uint32_t device) : m_Manufacturer(manufacturer), m_Device(device) {}

    // A UID in one of the notations people and tools use: "7A70-FFFFFF00",
    // "7a70:ffffff00" (as common RDM tools print it), twelve digits without
    // separator, any case, an optional "0x" prefix, surrounding blanks.
    static std::optional<qvRdmUid> Parse(std::string_view text);

    static qvRdmUid FromWire(const uint8_t* bytes);
    void ToWire(uint8_t* bytes) const;

    uint16_t Manufacturer() const { return m_Manufacturer; }
    uint32_t Device() const { return m_Device; }
    bool IsZero() const { return m_Manufacturer == 0 && m_Device == 0; }

    // "XXXX-XXXXXXXX" in upper case, "N/A" for the zero UID.
    std::string ToString() const;

    friend bool operator==(const qvRdmUid& a, const qvRdmUid& b)
    {
        return a.m_Manufacturer == b.m_Manufacturer && a.m_Device == b.m_Device;
    }
    friend bool operator!=(const qvRdmUid& a, const qvRdmUid& b) { return !(a == b); }
    friend bool operator<(const qvRdmUid& a, const qvRdmUid& b)
    {
        return a.m_Manufacturer != b.m_Manufacturer ? a.m_Manufacturer < b.m_Manufacturer : a.m_Device < b.m_Device;
    }

private:
    uint16_t m_Manufacturer = 0;
    uint32_t m_Device = 0;
};

#endif
