/*
 * Turns notes into one flat list of lines plus the index at which each page starts. Build groups
 * the notes, breaks each message with Wrap and passes each line to Add, which opens a new page
 * when the height runs out. LinesOf and NoteText read what Build left, so they come after it. The
 * groups point to the caller's notes, so freeing or changing those breaks NoteText.
 */
#include "log/qvReportPages.h"

namespace {

// Progress hears 0 first, then multiples of this: 4500 notes give 0, 2000 and 4000, with no call
// at the end.
constexpr size_t NotesBetweenProgress = 2000;

bool IsContinuationByte(char c)
{
    // In UTF-8 the bytes after a character's first have 10 as their top bits.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The longest start of word (whole characters, at least one) that fits.
size_t FittingPrefix(std::string_view word, double width, const std::function<double(std::string_view)>& textWidth)
{
    size_t low = 1, high = word.size();
    // The search needs a width that does not shrink as the prefix grows. The middle is rounded up,
    // since low = middle would otherwise loop forever once high is low + 1.
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (textWidth(word.substr(0, middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    size_t cut = low;
    // The search counts bytes, so the cut may fall inside a character and moves back to its start.
    while (cut < word.size() && cut > 1 && IsContinuationByte(word[cut]))
        --cut;
    while (cut < word.size() && IsContinuationByte(word[cut]))
        ++cut; // a first character wider than the column still goes whole
    return cut;
}

} // namespace

std::vector<std::pair<uint32_t, uint32_t>> qvReportPages::Wrap(std::string_view text, double width,
                                                               const std::function<double(std::string_view)>& textWidth)
{
    std::vector<std::pair<uint32_t, uint32_t>> pieces;
    const double space = textWidth(" ");
    size_t paragraph = 0;
    // With <= an empty text still gives one piece, and so does the end after a last line feed:
    // "a\n" gives (0,1) and (2,0).
    while (paragraph <= text.size()) {
        size_t end = text.find('\n', paragraph);
        if (end == std::string_view::npos)
            end = text.size();
        size_t lineStart = paragraph, lineEnd = paragraph;
        double used = 0;
        size_t pos = paragraph;
        const auto endLine = [&] {
            pieces.emplace_back(static_cast<uint32_t>(lineStart), static_cast<uint32_t>(lineEnd - lineStart));
            used = 0;
        };
        while (pos < end) {
            if (text[pos] == ' ' || text[pos] == '\r') {
                ++pos;
                continue;
            }
            size_t wordEnd = pos;
            while (wordEnd < end && text[wordEnd] != ' ' && text[wordEnd] != '\r')
                ++wordEnd;
            std::string_view word = text.substr(pos, wordEnd - pos);
            const double wordWidth = textWidth(word);
            // At width 5 with characters 1 wide, "ab cd efg" puts cd beside ab (2 + 1 + 2 = 5),
            // but efg would reach 9, so the pieces are (0,5) and (6,3).
            if (used > 0 && used + space + wordWidth <= width) {
                used += space + wordWidth;
                lineEnd = wordEnd;
            } else if (used == 0 && wordWidth <= width) {
                lineStart = pos;
                lineEnd = wordEnd;
                used = wordWidth;
            } else if (used > 0) {
                endLine();
                continue; // the word starts the next line
            } else {
                // One word wider than the column: cut where it must be.
                const size_t cut = FittingPrefix(word, width, textWidth);
                lineStart = pos;
                lineEnd = pos + cut;
                endLine();
                // The cut is at least one byte, so this moves on even in a column narrower than a
                // character.
                pos += cut;
                lineStart = lineEnd = pos;
                continue;
            }
            pos = wordEnd;
        }
        // When a cut used up the paragraph's last word, its piece is already stored and another
        // would be an empty line. A blank paragraph still has lineStart at its beginning and keeps
        // its empty line.
        if (used > 0 || pieces.empty() || lineStart == paragraph)
            endLine();
        paragraph = end + 1;
    }
    return pieces;
}

double qvReportPages::HeightOf(Line::Kind kind) const
{
    switch (kind) {
    case Line::Title:
        return m_Metrics.TitleHeight;
    case Line::Fixture:
        return m_Metrics.FixtureHeight;
    default:
        return m_Metrics.LineHeight;
    }
}

void qvReportPages::Add(const Line& line)
{
    const double height = HeightOf(line.What);
    // A fixture's heading goes on with its column headings and a note.
    const double keepWith = line.What == Line::Fixture ? 2 * m_Metrics.LineHeight : 0;
    // With a page of 100, lines of 10 and fixture headings of 20, a heading needs 40: it stays
    // when 60 is used and moves on above that. An empty page takes a line of any height, so no
    // blank page comes before it.
    if (m_PageStarts.empty() || (m_PageUsed > 0 && m_PageUsed + height + keepWith > m_Metrics.PageHeight)) {
        m_PageStarts.push_back(m_Lines.size());
        m_PageUsed = 0;
    }
    m_Lines.push_back(line);
    m_PageUsed += height;
}

bool qvReportPages::Build(const std::vector<qvNoteFields>& notes, const qvReportContext& context,
                          const Metrics& metrics, const Progress& progress)
{
    m_Metrics = metrics;
    m_Lines.clear();
    m_PageStarts.clear();
    m_PageUsed = 0;
    m_Groups = qvGroupForReport(notes);
    if (progress && !progress(0))
        return false;
    m_Facts = qvReportFacts(context, notes.size(), m_Groups.size());
    Add({Line::Title, 0, 0, 0, 0});
    for (uint32_t fact = 0; fact < m_Facts.size(); ++fact)
        Add({Line::Fact, 0, fact, 0, 0});
    const double noteWidth = metrics.PageWidth - metrics.NoteColumnX;
    size_t done = 0;
    for (uint32_t group = 0; group < m_Groups.size(); ++group) {
        Add({Line::Fixture, group, 0, 0, 0});
        Add({Line::Headings, group, 0, 0, 0});
        const std::vector<const qvNoteFields*>& groupNotes = m_Groups[group].Notes;
        for (uint32_t item = 0; item < groupNotes.size(); ++item) {
            const auto pieces = Wrap((*groupNotes[item])[qvNOTE_MESSAGE], noteWidth, metrics.TextWidth);
            for (size_t piece = 0; piece < pieces.size(); ++piece)
                Add({piece == 0 ? Line::Note : Line::NoteMore, group, item, pieces[piece].first,
                     pieces[piece].second});
            // A stop here leaves the lines laid out so far in place.
            if (++done % NotesBetweenProgress == 0 && progress && !progress(done))
                return false;
        }
    }
    return true;
}

std::vector<qvReportPages::Line> qvReportPages::LinesOf(size_t page) const
{
    if (page >= m_PageStarts.size())
        return {};
    const size_t end = page + 1 < m_PageStarts.size() ? m_PageStarts[page + 1] : m_Lines.size();
    return std::vector<Line>(m_Lines.begin() + static_cast<long>(m_PageStarts[page]),
                             m_Lines.begin() + static_cast<long>(end));
}

std::string_view qvReportPages::NoteText(const Line& line) const
{
    if (line.What != Line::Note && line.What != Line::NoteMore)
        return {};
    const std::string& message = (*m_Groups[line.Group].Notes[line.Item])[qvNOTE_MESSAGE];
    // Offset can equal the message's length for an empty last line, which substr allows.
    return std::string_view(message).substr(line.Offset, line.Length);
}
