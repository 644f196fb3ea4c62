// A whole log file of any bytes: loading it, rewriting it and loading the
// rewrite gives the same notes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/init.h>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"

namespace {

std::string g_Folder;

// The notes as CSV lines in pool order, so comparing two results checks content, order and
// duplicates at once.
std::vector<std::string> Notes(const bxPool& pool)
{
    std::vector<std::string> lines;
    for (bxObjectWithProperties* object : pool.GetObjects()) {
        std::string line;
        static_cast<qvEntry*>(object)->AppendCsvLine(line);
        lines.push_back(line);
    }
    return lines;
}

// Uses a new pool and log each time, so nothing is carried over from an earlier load. The returned
// lines are copies and outlive the entries.
std::vector<std::string> Load(const std::string& path)
{
    bxSortedPool pool;
    qvLogFile log(pool);
    log.Load(wxString::FromUTF8(path.c_str()), false);
    std::vector<std::string> notes = Notes(pool);
    pool.Clear(false, true, false);
    return notes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    // A writable array, because mkdtemp puts the unique name in place of the X's.
    char pattern[] = "/tmp/qv-fuzz-XXXXXX";
    g_Folder = mkdtemp(pattern);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = g_Folder + "/input.csv", output = g_Folder + "/FixtureNotesLog.csv";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before Load reads them.
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> first = Load(input);
    {
        // Loaded again because Load returns only text, while Rewrite needs a log with its notes
        // still in the pool.
        bxSortedPool pool;
        qvLogFile log(pool);
        log.Load(wxString::FromUTF8(input.c_str()), false);
        if (!log.Rewrite(wxString::FromUTF8(output.c_str()), 1000))
            std::abort();
        pool.Clear(false, true, false);
    }
    if (Load(output) != first)
        std::abort();
    return 0;
}
