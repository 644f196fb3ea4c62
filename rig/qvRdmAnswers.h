#ifndef QV_RDM_ANSWERS_H
#define QV_RDM_ANSWERS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/qvRdmUid.h"

// What a fixture tells about itself over RDM, read from the parameter data
// of its answers (ANSI E1.20): plain bytes in, values out, no transport.

enum qvRdmPid : uint16_t {
    qvPID_DEVICE_INFO = 0x0060,
    qvPID_DEVICE_MODEL_DESCRIPTION = 0x0080,
    qvPID_MANUFACTURER_LABEL = 0x0081,
    qvPID_DEVICE_LABEL = 0x0082,
    qvPID_SOFTWARE_VERSION_LABEL = 0x00C0,
};

// The questions asked of every fixture found, in the order they are asked.
constexpr qvRdmPid qvRIG_QUESTIONS[] = {qvPID_DEVICE_INFO, qvPID_MANUFACTURER_LABEL, qvPID_DEVICE_MODEL_DESCRIPTION,
                                        qvPID_DEVICE_LABEL, qvPID_SOFTWARE_VERSION_LABEL};
constexpr size_t qvRIG_QUESTION_COUNT = sizeof qvRIG_QUESTIONS / sizeof qvRIG_QUESTIONS[0];

struct qvRdmDeviceInfo {
    uint16_t ModelId = 0;
    uint16_t Footprint = 0;
    // 1 to 512; 0 when the fixture takes no DMX (E1.20 sends 0xFFFF then).
    uint16_t StartAddress = 0;
};

// DEVICE_INFO's 19 bytes; nothing when the data is shorter.
std::optional<qvRdmDeviceInfo> qvDecodeDeviceInfo(const uint8_t* data, size_t size);
// A label of up to 32 characters: ends at a NUL byte, trailing blanks
// dropped, bytes outside printable ASCII (a terminal's escapes, a label in
// some other code page) written as '?', so the text can go anywhere.
std::string qvDecodeRdmLabel(const uint8_t* data, size_t size);

// The answers one fixture gave; a question it left unanswered stays empty.
struct qvRdmAnswers {
    qvRdmUid Uid;
    std::optional<qvRdmDeviceInfo> DeviceInfo;
    std::optional<std::string> Manufacturer;
    std::optional<std::string> Model;
    std::optional<std::string> DeviceLabel;
    std::optional<std::string> Software;

    // Files the parameter data of an acknowledged answer to pid.
    void Take(qvRdmPid pid, const uint8_t* data, size_t size);
};

#endif
