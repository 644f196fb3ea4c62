#ifndef QV_IMPORT_H
#define QV_IMPORT_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "log/qvNoteLine.h"

// Reading notes from what people have: the log's own files, and tables a
// spreadsheet saved, comma-, semicolon- or tab-separated, with the columns
// in any order under the log's headings or the usual other names.

struct qvImportPlan {
    char Delimiter = ',';
    bool HasHeader = false;
    // The file's column of each note field (qvNoteField order), or -1.
    std::array<int, 8> Columns{{-1, -1, -1, -1, -1, -1, -1, -1}};
    std::vector<std::string> Headings; // the file's header cells, if any
    // No epoch column: each note's time comes from its date and time.
    bool TimeFromDateAndTime = false;
};

struct qvUnreadableLine {
    size_t Line = 0; // 1-based, where the record starts
    std::string Text;
    std::string Why;
};

struct qvImportReading {
    qvImportPlan Plan;
    std::vector<qvNoteFields> Notes; // in file order
    std::vector<qvUnreadableLine> Unreadable;
};

qvImportReading qvReadImport(std::string_view bytes);

// "semicolon", "comma", "tab".
const char* qvDelimiterName(char delimiter);

#endif
