/*
 * Turns the parameter data of RDM answers into values and files them by question. Take picks the
 * decoder for the PID, and both decoders check pointer and size before they read a byte.
 */
#include "rig/qvRdmAnswers.h"

namespace {

constexpr size_t DeviceInfoSize = 19;
constexpr size_t LabelMaxSize = 32;
constexpr uint16_t NoStartAddress = 0xFFFF;

uint16_t BigEndian16(const uint8_t* bytes)
{
    // Most significant byte first: 0x01 0x02 gives 258.
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

std::optional<qvRdmDeviceInfo> qvDecodeDeviceInfo(const uint8_t* data, size_t size)
{
    if (!data || size < DeviceInfoSize)
        return std::nullopt;
    qvRdmDeviceInfo info;
    info.ModelId = BigEndian16(data + 2);
    info.Footprint = BigEndian16(data + 10);
    const uint16_t start = BigEndian16(data + 14);
    // 0xFFFF and impossible starts such as 600 both become 0, the value for no address.
    info.StartAddress = start == NoStartAddress || start > 512 ? 0 : start;
    return info;
}

std::string qvDecodeRdmLabel(const uint8_t* data, size_t size)
{
    std::string label;
    for (size_t i = 0; data && i < size && i < LabelMaxSize && data[i] != 0; ++i)
        label += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '?';
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

// A label answered with no text is stored as an empty string, which differs from one never
// answered.
void qvRdmAnswers::Take(qvRdmPid pid, const uint8_t* data, size_t size)
{
    switch (pid) {
    case qvPID_DEVICE_INFO: DeviceInfo = qvDecodeDeviceInfo(data, size); break;
    case qvPID_MANUFACTURER_LABEL: Manufacturer = qvDecodeRdmLabel(data, size); break;
    case qvPID_DEVICE_MODEL_DESCRIPTION: Model = qvDecodeRdmLabel(data, size); break;
    case qvPID_DEVICE_LABEL: DeviceLabel = qvDecodeRdmLabel(data, size); break;
    case qvPID_SOFTWARE_VERSION_LABEL: Software = qvDecodeRdmLabel(data, size); break;
    }
}
