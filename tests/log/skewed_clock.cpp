// Preloaded into a helper process to give it a clock that is off by
// QV_CLOCK_SKEW seconds (positive: ahead), as on a computer whose clock
// differs from the file server's. Only the wall clock moves; the monotonic
// clock and the file system's time stamps stay true.
#include <dlfcn.h>
#include <cstdlib>
#include <sys/time.h>
#include <ctime>

extern "C" {

static long Skew()
{
    const char* text = std::getenv("QV_CLOCK_SKEW");
    return text ? std::strtol(text, nullptr, 10) : 0;
}

int clock_gettime(clockid_t clock, struct timespec* now) noexcept
{
    static int (*real)(clockid_t, struct timespec*);
    if (!real)
        real = reinterpret_cast<int (*)(clockid_t, struct timespec*)>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE))
        now->tv_sec += Skew();
    return result;
}

int gettimeofday(struct timeval* now, void*) noexcept
{
    struct timespec spec;
    if (clock_gettime(CLOCK_REALTIME, &spec) != 0)
        return -1;
    now->tv_sec = spec.tv_sec;
    now->tv_usec = spec.tv_nsec / 1000;
    return 0;
}

time_t time(time_t* out) noexcept
{
    struct timespec spec;
    clock_gettime(CLOCK_REALTIME, &spec);
    if (out)
        *out = spec.tv_sec;
    return spec.tv_sec;
}
}
