/*
 * Tests objects against a filter text. Split and ParseGroup turn the text into groups, parted by
 * commas, that must all hold, each made of terms, parted by plus signs, of which one is enough:
 * "a+b,c" wants c and either a or b. Parse keeps the compiled groups until the text or the columns
 * change, and an Evaluator, made when first needed and dropped on such a change, reads the
 * objects' texts into its own buffers. Apply filters a whole list, Matches a single object, both
 * through Evaluator::Passes.
 */
#include "Library/Object/bxFilter.h"

#include "Library/Object/bxLargeBuffer.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether bytes has the shape of pattern, where 9 stands for a digit.
bool HasShape(const std::string& bytes, const char* pattern)
{
    const std::string shape(pattern);
    if (bytes.size() != shape.size())
        return false;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (shape[i] == '9' ? !IsDigit(bytes[i]) : bytes[i] != shape[i])
            return false;
    return true;
}

// An ISO date, a date and time, or a time of day, in whole or cut short.
bool IsIsoMoment(const std::string& value)
{
    // Only the shape counts: "2026-99" passes, while a bare "2026" has none of these shapes and is
    // left to the number test.
    for (const char* shape : {"9999-99", "9999-99-99", "9999-99-99 99:99", "9999-99-99 99:99:99", "9999-99-99T99:99",
                              "9999-99-99T99:99:99", "99:99", "99:99:99"})
        if (HasShape(value, shape))
            return true;
    return false;
}

// Letters beyond ASCII are compared byte by byte, so their upper and lower case differ.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

bxFilter::ValueNormalizer& Normalizer()
{
    static bxFilter::ValueNormalizer normalizer;
    return normalizer;
}

bool IsAscii(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

void LowerAsciiInPlace(std::string& bytes)
{
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

wxString Trimmed(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(true).Trim(false);
}

// A dotted name is looked up by its first part: "a.b" gives "a".
wxString BeforeFirstDot(const wxString& name)
{
    const int dot = name.Find('.');
    return dot == wxNOT_FOUND ? name : name.Left(static_cast<size_t>(dot));
}

} // namespace

bxFilter::bxFilter(const bxObjectSequence* source) : m_Source(source)
{
}

void bxFilter::AddColumn(const wxString& label, const wxString& name)
{
    if (m_Names.Index(name) != wxNOT_FOUND)
        return;
    // Names, labels and locators are added together and share one index, which HeadingColumns
    // relies on.
    m_Names.Add(name);
    m_Labels.Add(label);
    m_ColumnLocators.emplace_back(BeforeFirstDot(name));
    // The compiled terms hold column positions, so a new column makes the text be parsed again
    // even when it is the same.
    m_HasParsed = false;
    m_Evaluator.reset();
}

void bxFilter::RemoveColumn(const wxString& label, const wxString& name)
{
    const int nameIndex = m_Names.Index(name);
    if (nameIndex != wxNOT_FOUND) {
        m_Names.RemoveAt(static_cast<size_t>(nameIndex));
        m_ColumnLocators.erase(m_ColumnLocators.begin() + nameIndex);
    }
    m_HasParsed = false;
    m_Evaluator.reset();
    const int labelIndex = m_Labels.Index(label);
    if (labelIndex != wxNOT_FOUND)
        m_Labels.RemoveAt(static_cast<size_t>(labelIndex));
}

// One pass over the text: a pasted page of text splits as fast as a word.
std::vector<wxString> bxFilter::Split(const wxString& text, wxUniChar separator)
{
    // With a comma, "a\,b,c" gives "a,b" and "c". An empty piece between two separators is kept,
    // one at the end is not.
    std::vector<wxString> pieces;
    wxString current;
    // A text that ends in an escaped separator is still being typed: that
    // last piece is left out until it is finished.
    bool endsEscaped = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        endsEscaped = false;
        if (c != separator) {
            current += c;
        } else if (!current.empty() && current.Last() == '\\') {
            // Only the separator asked for loses its backslash, so "\+" outlives the split at
            // commas and is resolved by the split at plus signs.
            current.RemoveLast(); // an escaped separator is text
            current += separator;
            endsEscaped = true;
        } else {
            pieces.push_back(Trimmed(current));
            current.clear();
        }
    }
    if (!current.empty() && !endsEscaped)
        pieces.push_back(Trimmed(current));
    return pieces;
}

// For the key "Name" and the value "a,b" this gives "Name==a\,b"; without the backslash Split
// would end the group at the comma.
wxString bxFilter::ExactTerm(const wxString& key, const wxString& value)
{
    wxString escaped;
    for (wxUniChar c : value) {
        if (c == ',' || c == '+')
            escaped += '\\';
        escaped += c;
    }
    return key + "==" + escaped;
}

bxFilter::Group bxFilter::ParseGroup(const wxString& group) const
{
    std::vector<wxString> pieces = Split(group, '+');
    if (pieces.size() > MaxTerms)
        pieces.resize(MaxTerms);
    Group terms;
    terms.reserve(pieces.size());
    for (const wxString& piece : pieces) {
        CompiledTerm compiled;
        bxFilterTerm& term = compiled.Term;
        // The order of these tests matters: "Name!=x" also has an equals sign and would otherwise
        // become a search for x under the key "Name!".
        if (piece.Find("==") != wxNOT_FOUND) {
            term.key = piece.BeforeFirst('=');
            term.value = piece.AfterLast('=');
            term.op = bxFilterTerm::Equals;
        } else if (piece.Find("!=") != wxNOT_FOUND) {
            term.key = piece.BeforeFirst('!');
            term.value = piece.AfterFirst('=');
            term.op = bxFilterTerm::Differs;
        } else if (piece.Find('=') != wxNOT_FOUND) {
            term.key = piece.BeforeFirst('=');
            term.value = piece.AfterFirst('=');
            term.op = bxFilterTerm::Contains;
        } else if (piece.Find('<') != wxNOT_FOUND) {
            term.key = piece.BeforeFirst('<');
            term.value = piece.AfterFirst('<');
            term.op = bxFilterTerm::Less;
        } else if (piece.Find('>') != wxNOT_FOUND) {
            term.key = piece.BeforeFirst('>');
            term.value = piece.AfterFirst('>');
            term.op = bxFilterTerm::Greater;
        } else {
            term.value = piece;
        }
        term.key = Trimmed(term.key);
        term.value = Trimmed(term.value);
        // The normalizer sees the trimmed term before the forms below are derived from it; its
        // answer decides whether == and != ignore ASCII case.
        if (Normalizer())
            compiled.IgnoreCase = Normalizer()(term.key, term.value);
        if (term.op == bxFilterTerm::Contains && !term.key.empty())
            term.value = term.value.Lower();
        // For the byte search: ASCII letters are lower-cased here once, not for each object. A
        // value with other characters clears AsciiValue and is searched through the toolkit
        // instead.
        if (term.op == bxFilterTerm::Contains) {
            compiled.LowerAsciiValue = bxToUtf8(term.value);
            compiled.AsciiValue = IsAscii(compiled.LowerAsciiValue);
            LowerAsciiInPlace(compiled.LowerAsciiValue);
        }
        compiled.ValueUtf8 = bxToUtf8(term.value);
        compiled.ValueIsIsoMoment = IsIsoMoment(compiled.ValueUtf8);
        // A value is a moment or a number, never both, so that < and > have one way to compare it.
        compiled.ValueIsNumber = !compiled.ValueIsIsoMoment && bxParseNumber(compiled.ValueUtf8, compiled.Number);
        compiled.KeyLocator = bxPropertyLocator(BeforeFirstDot(term.key));
        // A key may also be a column's heading, in any case; ReadText turns to these columns when
        // the property itself gives no text.
        if (!term.key.empty())
            for (size_t i = 0; i < m_Labels.size(); ++i)
                if (m_Labels[i].CmpNoCase(term.key) == 0)
                    compiled.HeadingColumns.push_back(i);
        terms.push_back(std::move(compiled));
    }
    return terms;
}

// Set this before filters parse: terms already compiled keep what they were made with.
void bxFilter::SetValueNormalizer(ValueNormalizer normalizer)
{
    Normalizer() = std::move(normalizer);
}

void bxFilter::Parse(const wxString& text)
{
    // Matches comes through here for each object it is asked about, so an unchanged text must cost
    // only this comparison. The flag forces a new parse after a column change, when the text alone
    // would look unchanged.
    if (m_HasParsed && text == m_ParsedText)
        return;
    m_Groups.clear();
    for (const wxString& group : Split(text, ','))
        m_Groups.push_back(ParseGroup(group));
    m_ParsedText = text;
    m_HasParsed = true;
    m_Evaluator.reset();
}

namespace {

// Appends a property's display text as UTF-8; false when there is none.
bool AppendPropertyText(const bxProperty* property, std::string& out)
{
    if (!property)
        return false;
    std::string_view view;
    if (property->GetTextView(view))
        out.append(view);
    else
        out += bxToUtf8(property->GetDisplayString());
    return true;
}

char FoldAscii(char c)
{
    // The bit 0x20 turns 'A' (0x41) into 'a' (0x61). Other bytes are left alone, as the bit would
    // also turn '[' into '{'.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// Whether text holds lowerValue (ASCII, lower-cased, not empty), ASCII
// letters compared without case, searched where the text lies.
bool ContainsAsciiIgnoringCase(std::string_view text, std::string_view lowerValue)
{
    const size_t n = lowerValue.size();
    if (text.size() < n)
        return false;
    const char first = lowerValue[0];
    const size_t lastStart = text.size() - n;
    for (size_t i = 0; i <= lastStart; ++i) {
        if (FoldAscii(text[i]) != first)
            continue;
        size_t k = 1;
        while (k < n && FoldAscii(text[i + k]) == lowerValue[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// Whether lowerValue starts in joint (the last bytes before text) and ends
// in text, ASCII letters compared without case.
bool CrossesJoint(std::string_view joint, std::string_view text, std::string_view lowerValue)
{
    const size_t n = lowerValue.size();
    // With the value "abc", joint "xa" and text "bcd", start 1 leaves one byte in the joint and
    // takes two from the text: a match.
    for (size_t start = 0; start < joint.size(); ++start) {
        const size_t inJoint = joint.size() - start;
        // Either the value would end inside the joint, or the text is too short to hold its rest.
        if (inJoint >= n || text.size() < n - inJoint)
            continue;
        size_t k = 0;
        while (k < n && FoldAscii(k < inJoint ? joint[start + k] : text[k - inJoint]) == lowerValue[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool IsAsciiText(std::string_view text)
{
    unsigned char seen = 0;
    for (unsigned char c : text)
        seen |= c;
    return (seen & 0x80) == 0;
}

// Case-insensitive containment. An ASCII value is searched in place; a text
// with other characters where it was not found, and any other value, go
// through the toolkit's Unicode lower-casing.
bool ContainsIgnoringCase(std::string_view text, const std::string& lowerValue, bool asciiValue,
                          const wxString& value)
{
    if (lowerValue.empty())
        return true;
    if (asciiValue) {
        if (ContainsAsciiIgnoringCase(text, lowerValue))
            return true;
        if (IsAsciiText(text))
            return false;
    }
    return bxFromUtf8(text).Lower().Find(value.Lower()) != wxNOT_FOUND;
}

// Below this many objects a pass is not worth a second thread.
constexpr size_t ParallelPassThreshold = 20000;

} // namespace

void bxFilter::Evaluator::AppendColumnBytes(const bxObjectWithProperties& object)
{
    for (const bxPropertyLocator& locator : m_Columns)
        AppendPropertyText(locator.Find(object), m_Scratch);
}

// Leaves the text in m_Scratch, replacing the last one. Without a key it is the text of all
// columns joined; with one, the property's own text, or else that of the first column under that
// heading that has any. When nothing is found the text is empty, so "Name!=x" also passes objects
// without that property.
void bxFilter::Evaluator::ReadText(const bxObjectWithProperties& object, const CompiledTerm& term)
{
    m_Scratch.clear();
    if (term.Term.key.empty()) {
        AppendColumnBytes(object);
        return;
    }
    AppendPropertyText(term.KeyLocator.Find(object), m_Scratch);
    if (!m_Scratch.empty())
        return;
    for (size_t column : term.HeadingColumns) {
        if (column < m_Columns.size())
            AppendPropertyText(m_Columns[column].Find(object), m_Scratch);
        if (!m_Scratch.empty())
            return;
    }
}

void bxFilter::Evaluator::PrefetchColumns(const bxObjectWithProperties& object)
{
    for (const bxPropertyLocator& locator : m_Columns)
        __builtin_prefetch(locator.Find(object));
}

// The columns' texts count as one text, joined without separators: a value
// may run from the end of one column into the next ones. Each text is
// searched where it lies; only the last bytes before each joint are kept.
bool bxFilter::Evaluator::AnyColumnContains(const bxObjectWithProperties& object, const CompiledTerm& compiled)
{
    const std::string& value = compiled.LowerAsciiValue;
    if (value.empty())
        return true;
    if (!compiled.AsciiValue) {
        ReadText(object, compiled);
        return ContainsIgnoringCase(m_Scratch, value, false, compiled.Term.value);
    }
    // A value of four bytes that crosses a joint has at most three before it.
    const size_t overlap = value.size() - 1;
    m_Joint.clear();
    bool otherThanAscii = false;
    for (const bxPropertyLocator& locator : m_Columns) {
        const bxProperty* property = locator.Find(object);
        // A missing property adds nothing; the columns on either side of it then adjoin.
        if (!property)
            continue;
        std::string_view text;
        if (!property->GetTextView(text)) {
            m_Scratch = bxToUtf8(property->GetDisplayString());
            // The view points into m_Scratch, which must stay untouched until the loop is done
            // with this column.
            text = m_Scratch;
        }
        if (ContainsAsciiIgnoringCase(text, value))
            return true;
        if (CrossesJoint(m_Joint, text, value))
            return true;
        // Kept over several columns, so that "abc" is found across the short texts "a", "b" and
        // "c".
        m_Joint.append(text.size() > overlap ? text.substr(text.size() - overlap) : text);
        if (m_Joint.size() > overlap)
            m_Joint.erase(0, m_Joint.size() - overlap);
        otherThanAscii = otherThanAscii || !IsAsciiText(text);
    }
    // Characters beyond ASCII may lower-case to ASCII ones.
    if (!otherThanAscii)
        return false;
    ReadText(object, compiled);
    return ContainsIgnoringCase(m_Scratch, value, false, compiled.Term.value);
}

bool bxFilter::Evaluator::Holds(const bxObjectWithProperties& object, const CompiledTerm& compiled)
{
    if (compiled.Term.op == bxFilterTerm::Contains && compiled.Term.key.empty())
        return AnyColumnContains(object, compiled);
    ReadText(object, compiled);
    switch (compiled.Term.op) {
    case bxFilterTerm::Contains:
        return ContainsIgnoringCase(m_Scratch, compiled.LowerAsciiValue, compiled.AsciiValue, compiled.Term.value);
    case bxFilterTerm::Equals:
        return compiled.IgnoreCase ? EqualIgnoringAsciiCase(m_Scratch, compiled.ValueUtf8)
                                   : m_Scratch == compiled.ValueUtf8;
    case bxFilterTerm::Differs:
        return compiled.IgnoreCase ? !EqualIgnoringAsciiCase(m_Scratch, compiled.ValueUtf8)
                                   : m_Scratch != compiled.ValueUtf8;
    case bxFilterTerm::Less:
    case bxFilterTerm::Greater: {
        if (compiled.ValueIsIsoMoment) {
            // ISO dates and times order as text; "2026-12" stands for its start.
            if (m_Scratch.empty() || !IsDigit(m_Scratch[0]))
                return false;
            return compiled.Term.op == bxFilterTerm::Less ? m_Scratch < compiled.ValueUtf8
                                                          : m_Scratch > compiled.ValueUtf8;
        }
        double number = 0;
        // A text or value that is no number fails both < and >; numbers compare by size, so "10"
        // is greater than "9".
        if (!compiled.ValueIsNumber || !bxParseNumber(m_Scratch, number))
            return false;
        return compiled.Term.op == bxFilterTerm::Less ? number < compiled.Number : number > compiled.Number;
    }
    default:
        return false;
    }
}

bool bxFilter::Evaluator::PassesGroup(const bxObjectWithProperties& object, const Group& group)
{
    for (const CompiledTerm& term : group)
        if (Holds(object, term))
            return true;
    return false;
}

bool bxFilter::Evaluator::Passes(const bxObjectWithProperties& object)
{
    // No groups, as from an empty filter text, let the object pass.
    for (const Group& group : m_Groups)
        if (!PassesGroup(object, group))
            return false;
    return true;
}

template <typename Out>
void bxFilter::Evaluator::Collect(bxObjectWithProperties* const* begin, bxObjectWithProperties* const* end, Out& out)
{
    for (auto* it = begin; it != end; ++it) {
        const std::ptrdiff_t left = end - it;
        // The object's own memory is asked for at one distance and its properties at another, as
        // finding them reads the object. The tests on left keep both indexes inside the array.
        if (left > StartAhead)
            __builtin_prefetch(it[StartAhead]);
        if (left > PropertiesAhead)
            PrefetchColumns(*it[PropertiesAhead]);
        if (Passes(**it))
            out.push_back(*it);
    }
}

bxFilter::Evaluator& bxFilter::CurrentEvaluator() const
{
    // Made on first use, then kept: its buffers are written during a test, so a filter must not be
    // asked from two threads at once.
    if (!m_Evaluator)
        m_Evaluator = std::make_unique<Evaluator>(m_ColumnLocators, m_Groups);
    return *m_Evaluator;
}

// A large source is read in two halves at once, each by its own evaluator;
// the halves are joined in source order.
void bxFilter::Apply(std::vector<bxObjectWithProperties*>& list, const wxString& text,
                     const std::vector<bxObjectWithProperties*>* inOrder)
{
    if (!m_Source)
        return;
    Parse(text);
    bxLargeVector<bxObjectWithProperties*> copied;
    if (!inOrder)
        copied.assign(m_Source->begin(), m_Source->end());
    // The order given, if any, is read instead of the source. It must not be list itself:
    // appending could move the memory being read.
    bxObjectWithProperties* const* first = inOrder ? inOrder->data() : copied.data();
    bxObjectWithProperties* const* last = first + (inOrder ? inOrder->size() : copied.size());
    if (m_Groups.empty()) {
        list.insert(list.end(), first, last);
        return;
    }
    const size_t count = static_cast<size_t>(last - first);
    // hardware_concurrency gives 0 when the number is unknown; that counts as one thread.
    if (count < ParallelPassThreshold || std::thread::hardware_concurrency() < 2) {
        CurrentEvaluator().Collect(first, last, list);
        return;
    }
    bxObjectWithProperties* const* middle = first + count / 2;
    bxLargeVector<bxObjectWithProperties*> secondHalf;
    // A second evaluator, as each one writes its own buffers; the helper fills secondHalf only and
    // leaves list to this thread.
    Evaluator second(m_ColumnLocators, m_Groups);
    std::thread helper([&] { second.Collect(middle, last, secondHalf); });
    CurrentEvaluator().Collect(first, middle, list);
    // secondHalf may be read only once the helper is done.
    helper.join();
    list.insert(list.end(), secondHalf.begin(), secondHalf.end());
}

bool bxFilter::Matches(const bxObjectWithProperties& object, const wxString& text)
{
    Parse(text);
    return Matches(object);
}

// Uses the groups of the last Parse. After a column change Parse must run first, since the terms
// still point at the former positions.
bool bxFilter::Matches(const bxObjectWithProperties& object) const
{
    return CurrentEvaluator().Passes(object);
}
