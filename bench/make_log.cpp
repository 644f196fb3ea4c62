// Writes a log file of COUNT notes shaped like a real one: make_log PATH COUNT
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/bench_support.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PATH COUNT\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    const long count = std::strtol(argv[2], nullptr, 10);
    std::mt19937 random(3);
    long long seconds = 1600000000;
    for (long i = 0; i < count; ++i)
        std::fprintf(out, "%s\n", MakeNoteLine(random, seconds).c_str());
    std::fclose(out);
    return 0;
}
