// The floor of reading a log: maps the file and splits every record into
// its fields, on one thread, keeping nothing: read_floor PATH prints the
// milliseconds it took.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "log/qvLogBytes.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const qvMappedFile file(argv[1]);
    if (!file.IsOk())
        return 1;
    size_t records = 0, fieldCount = 0;
    qvForEachRecord(file.Bytes(), 0, [&](const std::vector<std::string>& fields) {
        ++records;
        fieldCount += fields.size();
    });
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.0f\n", ms);
    std::fprintf(stderr, "%zu records, %zu fields\n", records, fieldCount);
    return 0;
}
