/*
 * Helpers that keep tests apart from each other and from the machine: a time zone and a folder
 * that are undone when their object goes out of scope, and functions that read and write whole
 * files as raw bytes.
 */
#ifndef QV_TESTS_TEST_SUPPORT_H
#define QV_TESTS_TEST_SUPPORT_H

#include <cstdlib>
#include <stdlib.h>
#include <ctime>
#include <string>

// Sets the process time zone for the lifetime of the object.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_HadOld = old != nullptr;
        // Copied, because the setenv below may invalidate the text that getenv points to.
        if (old)
            m_Old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new zone at once; localtime_r need not look at TZ
        // itself.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_HadOld)
            setenv("TZ", m_Old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_HadOld = false;
    std::string m_Old;
};

#endif

#include <filesystem>
#include <fstream>
#include <sstream>

// A fresh folder that is removed with everything in it at the end.
class TempFolder
{
public:
    TempFolder()
    {
        // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/qv-test-XXXXXX";
        m_Path = mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// A missing file reads as empty text, so an empty result does not prove that the file exists.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void AppendBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}
