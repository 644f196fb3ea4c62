// Helper process for the log reliability tests.
//   append PATH COUNT TAG   appends COUNT notes one at a time through the lock
//   rewrite PATH            rewrites PATH with two alternating contents forever
#include <cstdio>
#include <cstdlib>
#include <string>
#include <wx/init.h>

#include "Library/Object/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"

namespace {

qvEntry* MakeNote(const std::string& tag, int i)
{
    auto* entry = new qvEntry();
    entry->Timestamp().SetText(wxString::Format("%d", 1000 + i));
    entry->UID().SetText(wxString::FromUTF8(tag));
    entry->Message().SetText(wxString::Format("note %d of %s, with a comma", i, tag));
    return entry;
}

int Append(const wxString& path, int count, const std::string& tag)
{
    bxSortedPool pool;
    qvLogFile log(pool);
    log.SetPath(path);
    for (int i = 0; i < count; ++i) {
        qvEntry* entry = MakeNote(tag, i);
        pool.Add(entry, false);
        log.AddPending(entry);
        while (!log.FlushPending(5000)) {
        }
    }
    pool.Clear(false, true, false);
    return 0;
}

int RewriteForever(const wxString& path)
{
    bxSortedPool small, large;
    for (int i = 0; i < 50; ++i)
        small.Add(MakeNote("small", i), false);
    for (int i = 0; i < 4000; ++i)
        large.Add(MakeNote("large", i), false);
    // Neither has the file as its current log, so neither takes in what the
    // other wrote: the file alternates between the two contents.
    qvLogFile smallLog(small), largeLog(large);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        smallLog.Rewrite(path, 5000);
        largeLog.Rewrite(path, 5000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (argc >= 5 && std::string(argv[1]) == "append")
        return Append(wxString::FromUTF8(argv[2]), std::atoi(argv[3]), argv[4]);
    if (argc >= 3 && std::string(argv[1]) == "rewrite")
        return RewriteForever(wxString::FromUTF8(argv[2]));
    std::fprintf(stderr, "usage: %s append PATH COUNT TAG | rewrite PATH\n", argv[0]);
    return 2;
}
