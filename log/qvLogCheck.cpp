/*
 * Judges from the first 64 KiB of a file whether it may be treated as a notes log, so that other
 * files are not appended to. The file check sorts out what is missing, no plain file or
 * unreadable, then hands the bytes to the byte check. That one rejects binary data and text that
 * is not UTF-8, and lets the first record with a comma decide. An empty file passes as a new log.
 */
#include "log/qvLogCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "log/qvCsv.h"
#include "log/qvLogBytes.h"

namespace {

// How much of a file is looked at.
constexpr size_t LookedAt = 64 << 10;

// Serves missing and unreadable files as well. The reason is worded to follow a colon in the
// caller's message.
qvLogCheck Refused(qvLogCheck::Verdict verdict, std::string reason)
{
    qvLogCheck check;
    check.What = verdict;
    check.Reason = std::move(reason);
    return check;
}

// Valid UTF-8, but for a character cut off where the bytes end.
bool IsUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The top bits of the lead byte give the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3,
        // 0xF0 gives 4. A stray continuation byte such as 0x80 gives 0.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // 0xC0 and 0xC1 could only begin an overlong form of a one-byte character.
        if (length == 0 || (length == 2 && lead < 0xC2))
            return false;
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= bytes.size())
                return true;
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

bool AllDigits(const std::string& text)
{
    // Without this an empty first field would pass as a time.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

qvLogCheck qvCheckLogBytes(std::string_view start)
{
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        start.remove_prefix(3);
    // Zero bytes are valid UTF-8, so the next test would let them through.
    if (start.find('\0') != std::string_view::npos)
        return Refused(qvLogCheck::NotALog, "it holds binary data (a picture, a document or a text in UTF-16?)");
    if (!IsUtf8(start))
        return Refused(qvLogCheck::NotALog, "it is not UTF-8 text");
    // The first line that says anything: the header or a note.
    size_t pos = 0;
    bool sawText = false;
    while (pos < start.size()) {
        const size_t end = qvCsvRecordEnd(start, pos);
        const std::string_view record = start.substr(pos, end - pos);
        pos = end;
        // Takes a whole run of line breaks, so blank lines do not come up as records.
        while (pos < start.size() && (start[pos] == '\n' || start[pos] == '\r'))
            ++pos;
        if (record.find(',') == std::string_view::npos) {
            // Passed over when read, too; but a file of only such lines holds no note.
            sawText = sawText || record.find_first_not_of(" \t\r") != std::string_view::npos;
            continue;
        }
        if (record.substr(0, std::strlen(qvLOG_HEADER_PREFIX)) == qvLOG_HEADER_PREFIX)
            return qvLogCheck();
        std::vector<std::string> fields;
        qvSplitCsvRecord(record, fields, true);
        // Five fields reach up to the note, so lines without the later columns pass. Only the time
        // is checked for its form: "1700000000000,a,b,c,d" is accepted.
        if (fields.size() >= 5 && AllDigits(fields[0]))
            return qvLogCheck();
        return Refused(qvLogCheck::NotALog,
                       "its first line is neither the log's header nor a note (a time in milliseconds, then "
                       "date, time, UID and note)");
    }
    // Lines of nothing but blanks leave sawText false, and such a file still counts as new.
    if (sawText)
        return Refused(qvLogCheck::NotALog, "none of its lines is a note (the log separates its fields by commas)");
    return qvLogCheck(); // nothing yet: a new log
}

qvLogCheck qvCheckLogFile(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Refused(qvLogCheck::Missing, "there is no such file")
                               : Refused(qvLogCheck::Unreadable, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return Refused(qvLogCheck::Folder, "it is a folder");
    // Tested before opening, because opening a named pipe for reading would wait for a writer.
    if (!S_ISREG(st.st_mode))
        return Refused(qvLogCheck::NotALog, "it is not a plain file");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Refused(qvLogCheck::Unreadable, std::strerror(errno));
    std::string start(LookedAt, '\0');
    const ssize_t n = pread(fd, &start[0], start.size(), 0);
    close(fd);
    if (n < 0)
        return Refused(qvLogCheck::Unreadable, std::strerror(errno));
    // Fewer bytes than asked for are taken as the whole file, so its last line counts even without
    // a line feed.
    start.resize(static_cast<size_t>(n));
    // A last line cut off where the look ends says nothing yet.
    qvLogCheck check = qvCheckLogBytes(static_cast<size_t>(n) == LookedAt ? qvCompleteLines(start) : start);
    // Set whatever the verdict on the bytes; the early returns above leave it at its default.
    check.Writable = access(path.c_str(), W_OK) == 0;
    return check;
}
