#include "log/qvCsv.h"

#include <cstdint>
#include <cstring>

namespace {

// A set of bytes to look for. std::string_view::find_first_of calls memchr
// on the set once for every byte it passes, which made finding the ends of
// a large log's fields its slowest part.
class ByteSet
{
public:
    explicit constexpr ByteSet(std::string_view members) : m_Has()
    {
        for (char c : members)
            m_Has[static_cast<unsigned char>(c)] = true;
    }
    size_t FindIn(std::string_view bytes, size_t from = 0) const
    {
        for (size_t i = from; i < bytes.size(); ++i)
            if (m_Has[static_cast<unsigned char>(bytes[i])])
                return i;
        return std::string_view::npos;
    }

private:
    bool m_Has[256];
};

constexpr ByteSet FieldEnds(",\r\n");
constexpr ByteSet QuoteOrLineBreak("\"\r\n");
constexpr ByteSet LineBreaks("\r\n");
constexpr ByteSet QuotedBytes(",\"\r\n");

// Stores field number n, reusing the string already there: the reader
// splits millions of records with one vector.
void Put(std::vector<std::string>& fields, size_t& n, std::string_view text)
{
    if (n < fields.size())
        fields[n].assign(text.data(), text.size());
    else
        fields.emplace_back(text);
    ++n;
}

bool NeedsQuotes(std::string_view field)
{
    return QuotedBytes.FindIn(field) != std::string_view::npos;
}

void SplitPlain(std::string_view record, std::vector<std::string>& fields, size_t& n)
{
    size_t start = 0;
    while (true) {
        const size_t comma = record.find(',', start);
        if (comma == std::string_view::npos) {
            Put(fields, n, record.substr(start));
            return;
        }
        Put(fields, n, record.substr(start, comma - start));
        start = comma + 1;
    }
}

// Reads the quoted field that starts at record[i] (the opening quote) into
// field; returns the index after the closing quote, or npos if it never closes.
size_t ReadQuoted(std::string_view record, size_t i, std::string& field)
{
    field.clear();
    size_t j = i + 1;
    while (j < record.size()) {
        if (record[j] == '"') {
            if (j + 1 < record.size() && record[j + 1] == '"') {
                field.push_back('"');
                j += 2;
                continue;
            }
            return j + 1;
        }
        field.push_back(record[j++]);
    }
    return std::string_view::npos;
}

bool SplitRecord(std::string_view record, std::vector<std::string>& fields, size_t& n, bool allowUnclosed)
{
    if (record.find('"') == std::string_view::npos) {
        SplitPlain(record, fields, n);
        return true;
    }
    std::string field;
    size_t i = 0;
    while (true) {
        if (i < record.size() && record[i] == '"') {
            const size_t after = ReadQuoted(record, i, field);
            if (after == std::string_view::npos) {
                if (!allowUnclosed)
                    return false;
                // A quote that never closes: the rest is plain text.
                SplitPlain(record.substr(i), fields, n);
                return true;
            }
            // Text between a closing quote and the next comma is kept.
            const size_t comma = record.find(',', after);
            field.append(record.substr(after, comma == std::string_view::npos ? std::string_view::npos : comma - after));
            Put(fields, n, field);
            if (comma == std::string_view::npos)
                return true;
            i = comma + 1;
            continue;
        }
        const size_t comma = record.find(',', i);
        if (comma == std::string_view::npos) {
            Put(fields, n, record.substr(i));
            return true;
        }
        Put(fields, n, record.substr(i, comma - i));
        i = comma + 1;
    }
}

} // namespace

void qvAppendCsvField(std::string& out, std::string_view field, bool alwaysQuote)
{
    if (!alwaysQuote && !NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

bool qvSplitCsvRecord(std::string_view record, std::vector<std::string>& fields, bool allowUnclosed)
{
    size_t n = 0;
    const bool complete = SplitRecord(record, fields, n, allowUnclosed);
    fields.resize(n);
    return complete;
}

namespace {

size_t LineEndFrom(std::string_view bytes, size_t from)
{
    const size_t end = LineBreaks.FindIn(bytes, from);
    return end == std::string_view::npos ? bytes.size() : end;
}

bool HoldsLineBreak(std::string_view bytes, size_t from, size_t to)
{
    return LineBreaks.FindIn(bytes.substr(from, to - from)) != std::string_view::npos;
}

// Where the first quote or line break from from on lies (npos when none),
// eight bytes at a time: most of a log is plain text between them.
size_t FindQuoteOrLineBreak(std::string_view bytes, size_t from)
{
    size_t i = from;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
    // The lowest byte marked is always one that is zero; bytes above it may
    // be marked falsely, which the lowest-first answer never reaches.
    const auto zeroBytes = [](uint64_t x) { return (x - Ones) & ~x & Highs; };
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        const uint64_t marked =
            zeroBytes(word ^ ('"' * Ones)) | zeroBytes(word ^ ('\r' * Ones)) | zeroBytes(word ^ ('\n' * Ones));
        if (marked)
            return i + static_cast<size_t>(__builtin_ctzll(marked)) / 8;
    }
#endif
    return QuoteOrLineBreak.FindIn(bytes, i);
}

} // namespace

size_t qvCsvRecordEnd(std::string_view bytes, size_t from, bool* neverCloses)
{
    // A record without a quote before its line break ends there.
    const size_t stop = FindQuoteOrLineBreak(bytes, from);
    if (stop == std::string_view::npos)
        return bytes.size();
    if (bytes[stop] != '"')
        return stop;
    const size_t size = bytes.size();
    size_t i = from;
    bool fieldStart = true;
    while (i < size) {
        const char c = bytes[i];
        if (fieldStart && c == '"') {
            size_t searchFrom = i + 1;
            bool spansLines = false;
            size_t closing;
            while (true) {
                closing = bytes.find('"', searchFrom);
                if (closing == std::string_view::npos) {
                    if (neverCloses)
                        *neverCloses = true;
                    return LineEndFrom(bytes, from);
                }
                spansLines = spansLines || HoldsLineBreak(bytes, searchFrom, closing);
                if (closing + 1 < size && bytes[closing + 1] == '"') {
                    searchFrom = closing + 2;
                    continue;
                }
                break;
            }
            i = closing + 1;
            if (spansLines && i < size && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n')
                return LineEndFrom(bytes, from);
            fieldStart = false;
            continue;
        }
        if (c == ',') {
            fieldStart = true;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n')
            return i;
        fieldStart = false;
        const size_t next = FieldEnds.FindIn(bytes, i);
        i = next == std::string_view::npos ? size : next;
    }
    return size;
}
