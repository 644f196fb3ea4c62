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
    for (long i = 0; i < count; ++i) {
        if (random() % 3 != 0)
            seconds += random() % 20;
        const unsigned uid = random() % 2000;
        std::fprintf(out, "%lld000,2020-09-13,12:26:%02lld,%04X-%08X,%s,Summer Tour,%u,tech\n", seconds,
                     seconds % 60, 0x7A70 + uid % 7, 0x100000 + uid, RandomWords(random, 10, 80).c_str(),
                     static_cast<unsigned>(random() % 500));
    }
    std::fclose(out);
    return 0;
}
