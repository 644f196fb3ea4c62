#ifndef QV_REPORT_PAGES_H
#define QV_REPORT_PAGES_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "log/qvExport.h"

// The fixture report laid out in lines and pages for printing, without the
// toolkit: the same report as the HTML one (facts, then per fixture a
// heading and its notes in time order), each note one line or more, its
// text wrapped to the width of its column. A line is a few numbers that
// point into the notes, so that a report of hundreds of thousands of notes
// is paged in little memory and each page is drawn on its own.
class qvReportPages
{
public:
    // How the printer's page measures: its size, the heights of the kinds
    // of line, where the note's text starts, and the width of a text in the
    // note's font.
    struct Metrics {
        double PageHeight = 0;
        double PageWidth = 0;
        double TitleHeight = 0;
        double LineHeight = 0;
        double FixtureHeight = 0; // a fixture's heading, with room above it
        double NoteColumnX = 0;
        std::function<double(std::string_view)> TextWidth;
    };
    struct Line {
        enum Kind : uint8_t { Title, Fact, Fixture, Headings, Note, NoteMore };
        Kind What;
        uint32_t Group;  // the fixture (Fixture, Headings, Note, NoteMore)
        uint32_t Item;   // the fact, or the note within its fixture
        uint32_t Offset; // the part of the note's text on this line
        uint32_t Length;
    };
    // Told how many notes are laid out so far; false stops the layout.
    using Progress = std::function<bool(size_t notesDone)>;

    // Lays out notes (kept by the caller while the pages are in use).
    // False when progress stopped it.
    bool Build(const std::vector<qvNoteFields>& notes, const qvReportContext& context, const Metrics& metrics,
               const Progress& progress = Progress());

    size_t PageCount() const { return m_PageStarts.size(); }
    // The lines of page (0-based).
    std::vector<Line> LinesOf(size_t page) const;
    const std::vector<qvReportGroup>& Groups() const { return m_Groups; }
    const std::vector<std::pair<std::string, std::string>>& Facts() const { return m_Facts; }
    // The text a line shows of its note's message.
    std::string_view NoteText(const Line& line) const;

    // Where text breaks to fit width: the start and length of each piece,
    // at spaces where it can, within a word where one word is too wide.
    // Line breaks in the text break it too.
    static std::vector<std::pair<uint32_t, uint32_t>> Wrap(std::string_view text, double width,
                                                           const std::function<double(std::string_view)>& textWidth);

private:
    double HeightOf(Line::Kind kind) const;
    void Add(const Line& line);

    Metrics m_Metrics;
    std::vector<qvReportGroup> m_Groups;
    std::vector<std::pair<std::string, std::string>> m_Facts;
    std::vector<Line> m_Lines;
    std::vector<size_t> m_PageStarts;
    double m_PageUsed = 0;
};

#endif
