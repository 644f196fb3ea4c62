// The record reader on any bytes: every record ends inside the input and
// after its start, and fields written back and read again are the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "log/qvCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields, again;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t end = qvCsvRecordEnd(bytes, pos);
        if (end < pos || end > bytes.size())
            std::abort();
        qvSplitCsvRecord(bytes.substr(pos, end - pos), fields, true);
        std::string written;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                written += ',';
            qvAppendCsvField(written, fields[i]);
        }
        if (qvCsvRecordEnd(written, 0) != written.size() || !qvSplitCsvRecord(written, again, false) ||
            again != fields)
            std::abort();
        pos = end + 1;
    }
    return 0;
}
