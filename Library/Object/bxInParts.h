#ifndef BX_IN_PARTS_H
#define BX_IN_PARTS_H

#include <cstddef>
#include <thread>

// Passes over a million rows wait on memory at every row: with a second
// core, each half is done on its own.

// Where [0, count) is cut for two threads; count when one does it all
// (fewer than minimum items, or a single core).
inline size_t bxHalfwayPoint(size_t count, size_t minimum)
{
    return count < minimum || std::thread::hardware_concurrency() < 2 ? count : count / 2;
}

// Runs work(begin, end) over [0, middle) and [middle, count), at once when
// there are two parts.
template <typename Work>
void bxInParts(size_t count, size_t middle, Work work)
{
    if (middle == count) {
        work(size_t{0}, count);
        return;
    }
    std::thread helper([&] { work(middle, count); });
    work(size_t{0}, middle);
    helper.join();
}

#endif
