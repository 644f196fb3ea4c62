#include "log/qvCsv.h"

namespace {

bool NeedsQuotes(std::string_view field)
{
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void SplitPlain(std::string_view record, std::vector<std::string>& fields)
{
    size_t start = 0;
    while (true) {
        const size_t comma = record.find(',', start);
        if (comma == std::string_view::npos) {
            fields.emplace_back(record.substr(start));
            return;
        }
        fields.emplace_back(record.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

void qvAppendCsvField(std::string& out, std::string_view field)
{
    if (!NeedsQuotes(field)) {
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
    fields.clear();
    if (record.find('"') == std::string_view::npos) {
        SplitPlain(record, fields);
        return true;
    }
    size_t i = 0;
    while (true) {
        std::string field;
        if (i < record.size() && record[i] == '"') {
            size_t j = i + 1;
            bool closed = false;
            while (j < record.size()) {
                if (record[j] == '"') {
                    if (j + 1 < record.size() && record[j + 1] == '"') {
                        field.push_back('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                field.push_back(record[j++]);
            }
            if (!closed) {
                if (!allowUnclosed)
                    return false;
                // A quote that never closes: the rest is plain text.
                SplitPlain(record.substr(i), fields);
                return true;
            }
            // Text between a closing quote and the next comma is kept.
            const size_t comma = record.find(',', j);
            field.append(record.substr(j, comma == std::string_view::npos ? std::string_view::npos : comma - j));
            fields.push_back(std::move(field));
            if (comma == std::string_view::npos)
                return true;
            i = comma + 1;
            continue;
        }
        const size_t comma = record.find(',', i);
        if (comma == std::string_view::npos) {
            fields.emplace_back(record.substr(i));
            return true;
        }
        fields.emplace_back(record.substr(i, comma - i));
        i = comma + 1;
    }
}
