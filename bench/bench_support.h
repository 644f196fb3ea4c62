#ifndef QV_BENCH_SUPPORT_H
#define QV_BENCH_SUPPORT_H

#include <chrono>
#include <cstdio>
#include <cstddef>
#include <malloc.h>
#include <random>
#include <string>

// Bytes in use on the heap right now (glibc's count of allocated chunks).
inline size_t HeapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// Resident memory of this process in bytes.
inline size_t ResidentBytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    size_t kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %zu kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes * 1024;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A text of length within [minLength, maxLength] of lower-case words.
inline std::string RandomWords(std::mt19937& random, size_t minLength, size_t maxLength)
{
    static const char* const words[] = {"lamp", "gobo", "fan", "noisy", "pan", "tilt", "colour", "wheel",
                                        "stuck", "replace", "fuse", "dimmer", "flicker", "motor", "check"};
    std::uniform_int_distribution<size_t> length(minLength, maxLength);
    std::uniform_int_distribution<size_t> pick(0, sizeof(words) / sizeof(words[0]) - 1);
    const size_t target = length(random);
    std::string text;
    while (text.size() < target) {
        if (!text.empty())
            text += ' ';
        text += words[pick(random)];
    }
    text.resize(target);
    return text;
}

// One log line shaped like a real note: the timestamp moves on by 0 to 19
// seconds (a third of the time not at all), about 2,000 distinct UIDs,
// a message of 10 to 80 characters. No line end.
inline std::string MakeNoteLine(std::mt19937& random, long long& seconds)
{
    if (random() % 3 != 0)
        seconds += random() % 20;
    const unsigned uid = random() % 2000;
    char head[96];
    std::snprintf(head, sizeof head, "%lld000,2020-09-13,12:26:%02lld,%04X-%08X,", seconds, seconds % 60,
                  0x7A70 + uid % 7, 0x100000 + uid);
    std::string line = head;
    line += RandomWords(random, 10, 80);
    line += ",Summer Tour,";
    line += std::to_string(random() % 500);
    line += ",tech";
    return line;
}

#endif
