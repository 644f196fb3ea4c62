// Dates and times in reports and lists follow the user's locale, but only a
// real language's: the C and POSIX locales, C.UTF-8 (many systems' default)
// among them, keep the ISO text the log has.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "log/qvText.h"

namespace {

class TimeLocale
{
public:
    explicit TimeLocale(const char* name) : m_Before(setlocale(LC_TIME, nullptr)), m_Set(setlocale(LC_TIME, name))
    {
    }
    ~TimeLocale() { setlocale(LC_TIME, m_Before.c_str()); }
    bool IsSet() const { return m_Set; }

private:
    std::string m_Before;
    bool m_Set;
};

TEST(ShownDates, TheCAndPosixLocalesKeepIsoDatesAndTimes)
{
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8"}) {
        TimeLocale locale(name);
        if (!locale.IsSet())
            continue; // not every system has C.UTF-8 under both names
        EXPECT_FALSE(qvTimesFollowLocale()) << name;
        EXPECT_EQ(qvLocalDate("2026-12-31"), "2026-12-31") << name;
        EXPECT_EQ(qvLocalTime("03:08:28"), "03:08:28") << name;
    }
    TimeLocale utf8("C.UTF-8");
    EXPECT_TRUE(utf8.IsSet()) << "C.UTF-8 is the case that was shown as 12/31/26";
}

} // namespace
