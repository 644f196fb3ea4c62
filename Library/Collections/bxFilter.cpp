#include "Library/Collections/bxFilter.h"

#include <map>

#include <wx/intl.h>

#include "Library/Object/bxLargeBuffer.h"

#include <algorithm>
#include <cstdint>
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
    // Equal lengths keep shape[i] in range in the loop below, and make a longer or shorter text
    // fail at once.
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
    // Only the places of digits and separators count, not their values. "2026-12" has a shape
    // here, while a bare "2026" has none and is left to be read as a number.
    for (const char* shape : {"9999-99", "9999-99-99", "9999-99-99 99:99", "9999-99-99 99:99:99", "9999-99-99T99:99",
                              "9999-99-99T99:99:99", "99:99", "99:99:99"})
        if (HasShape(value, shape))
            return true;
    return false;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first: std::equal takes no end for b and would read past it if b
    // were shorter.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return bxFoldAscii(x) == bxFoldAscii(y); });
}

std::map<wxString, bxFilter::DerivedKey>& DerivedKeys()
{
    static std::map<wxString, bxFilter::DerivedKey> keys; // by the key in lower case
    return keys;
}

const bxFilter::DerivedKey* DerivedKeyOf(const wxString& key)
{
    const auto found = DerivedKeys().find(key.Lower());
    return found == DerivedKeys().end() ? nullptr : &found->second;
}

bxFilter::ValueNormalizer& Normalizer()
{
    // One normalizer serves all filters of the program. It is empty until SetValueNormalizer is
    // called, so callers test it before use.
    static bxFilter::ValueNormalizer normalizer;
    return normalizer;
}

wxString Trimmed(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(true).Trim(false);
}

// The operator of a term is the leftmost one, the longest where several
// start there ("Date>=x" is >=, "Message=a>=b" contains "a>=b"); a piece
// without one is a bare value.
void SplitAtOperator(const wxString& piece, bxFilterTerm& term)
{
    // The order of the entries does not matter, because the loop below settles ties by length.
    static const struct {
        const char* Text;
        int Op;
    } operators[] = {{">=", bxFilterTerm::GreaterOrEqual}, {"<=", bxFilterTerm::LessOrEqual},
                     {"==", bxFilterTerm::Equals},         {"!=", bxFilterTerm::Differs},
                     {"=", bxFilterTerm::Contains},        {"<", bxFilterTerm::Less},
                     {">", bxFilterTerm::Greater}};
    size_t at = wxString::npos, length = 0;
    for (const auto& candidate : operators) {
        const size_t found = piece.find(candidate.Text);
        const size_t candidateLength = std::strlen(candidate.Text);
        // For "Date>=x", ">=" is found at 4 with length 2. "=" at 5 lies further right and ">" at
        // 4 is shorter, so neither replaces it.
        if (found != wxString::npos && (found < at || (found == at && candidateLength > length))) {
            at = found;
            length = candidateLength;
            term.op = candidate.Op;
        }
    }
    // The term keeps its default operator, Contains, and an empty key, which makes ReadText search
    // all columns.
    if (at == wxString::npos) {
        term.value = piece;
        return;
    }
    term.key = piece.Left(at);
    term.value = piece.Mid(at + length);
}

// "Tosca, Act 2" in double quotes is the text between them.
wxString Unquoted(const wxString& text)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one,
    // where length() - 2 would wrap around.
    if (text.length() >= 2 && text[0] == '"' && text.Last() == '"')
        return text.Mid(1, text.length() - 2);
    return text;
}

wxString BeforeFirstDot(const wxString& name)
{
    // Locators and property lookups take only this first part: "Date.Year" is looked up as "Date".
    const int dot = name.Find('.');
    return dot == wxNOT_FOUND ? name : name.Left(static_cast<size_t>(dot));
}

} // namespace

// The source is only pointed to, so it must outlive the filter. It may be null: Apply then adds
// nothing, while Matches still works on single objects.
bxFilter::bxFilter(const bxObjectSequence* source) : m_Source(source)
{
}

void bxFilter::AddColumn(const wxString& label, const wxString& name)
{
    // A name is added once. Names, labels and locators grow together, since ParseGroup finds a
    // column's index in m_Labels and the evaluator uses it in m_ColumnLocators.
    if (m_Names.Index(name) != wxNOT_FOUND)
        return;
    m_Names.Add(name);
    m_Labels.Add(label);
    m_ColumnLocators.emplace_back(BeforeFirstDot(name));
    // Compiled terms hold column indexes found through the headings, so even the same text has to
    // be parsed again.
    m_HasParsed = false;
    m_Evaluator.reset();
}

void bxFilter::RemoveColumn(const wxString& label, const wxString& name)
{
    const int nameIndex = m_Names.Index(name);
    if (nameIndex != wxNOT_FOUND) {
        // The name and its locator share an index and have to go together.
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
    std::vector<wxString> pieces;
    wxString current;
    // A text that ends in an escaped separator is still being typed: that
    // last piece is left out until it is finished.
    bool endsEscaped = false;
    // Inside quotes a separator is plain text. A quote that is never closed therefore keeps the
    // rest of the text in one piece.
    bool quoted = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        endsEscaped = false;
        // The quotes stay in the piece, because a group is split a second time at '+' and must
        // still show what was quoted. Unquoted takes them off at the end.
        if (c == '"')
            quoted = !quoted;
        if (c != separator || quoted) {
            current += c;
        } else if (!current.empty() && current.Last() == '\\') {
            // With "a\,b", current is "a\" when the comma comes; it becomes "a," and then grows to
            // "a,b". A backslash before any other character stays, so "\+" survives the split at
            // commas for the split at plus signs.
            current.RemoveLast(); // an escaped separator is text
            current += separator;
            endsEscaped = true;
        } else {
            // An empty piece between two separators is kept, while nothing is added after a final
            // separator: "a,,b" gives three pieces, "a," gives one.
            pieces.push_back(Trimmed(current));
            current.clear();
        }
    }
    if (!current.empty() && !endsEscaped)
        pieces.push_back(Trimmed(current));
    return pieces;
}

wxString bxFilter::ExactTerm(const wxString& key, const wxString& value)
{
    wxString escaped;
    // Both separators are escaped because the term goes through both splits: "a+b" is written as
    // "a\+b", and the split at '+' takes the backslash off again.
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
        SplitAtOperator(piece, term);
        term.key = Trimmed(term.key);
        term.value = Unquoted(Trimmed(term.value));
        if (Normalizer())
            compiled.IgnoreCase = Normalizer()(term.key, term.value);
        if (term.op == bxFilterTerm::Contains && !term.key.empty())
            term.value = term.value.Lower();
        if (term.op == bxFilterTerm::Contains) {
            compiled.LowerAsciiValue = bxToUtf8(term.value);
            compiled.AsciiValue = bxIsAsciiText(compiled.LowerAsciiValue);
            std::transform(compiled.LowerAsciiValue.begin(), compiled.LowerAsciiValue.end(),
                           compiled.LowerAsciiValue.begin(), bxFoldAscii);
        }
        compiled.ValueUtf8 = bxToUtf8(term.value);
        compiled.ValueIsIsoMoment = IsIsoMoment(compiled.ValueUtf8);
        compiled.ValueIsNumber = !compiled.ValueIsIsoMoment && bxParseNumber(compiled.ValueUtf8, compiled.Number);
        compiled.KeyLocator = bxPropertyLocator(PropertyNameOf(term.key));
        if (!term.key.empty())
            compiled.Derived = DerivedKeyOf(term.key);
        if (!term.key.empty())
            for (size_t i = 0; i < m_Labels.size(); ++i)
                if (m_Labels[i].CmpNoCase(term.key) == 0)
                    compiled.HeadingColumns.push_back(i);
        terms.push_back(std::move(compiled));
    }
    return terms;
}

// A key names a property by its name, or by its heading or its English
// text (any case) when no property has that name: a column the list does
// not show is still a key, and so is a column's name in another language.
wxString bxFilter::PropertyNameOf(const wxString& key) const
{
    const wxString name = BeforeFirstDot(key);
    if (name.empty() || !m_Source || m_Source->size() == 0)
        return name;
    const bxObjectWithProperties* first = *m_Source->begin();
    if (first->FindProperty(name))
        return name;
    // Its heading in the user's language, or the text it was made with
    // (its name without its group): English keys work in every language.
    for (const bxProperty* property : first->GetProperties()) {
        const wxString& own = property->GetName();
        const wxString& group = property->GetGroup();
        const wxString english = own.StartsWith(group) ? own.Mid(group.length()) : own;
        if (property->GetLabel().CmpNoCase(name) == 0 || english.CmpNoCase(name) == 0)
            return own;
    }
    return name;
}

bool bxFilter::IsKnownKey(const wxString& key) const
{
    if (m_Names.Index(key) != wxNOT_FOUND || DerivedKeyOf(key))
        return true;
    // Any property of the objects filtered, shown or not.
    return m_Source && m_Source->size() > 0 && (*m_Source->begin())->FindProperty(PropertyNameOf(key)) != nullptr;
}

std::vector<wxString> bxFilter::Problems(const wxString& text) const
{
    // The text is parsed on the side: m_Groups and the evaluator stay as they are, so a text can
    // be checked while another one is in force.
    std::vector<wxString> problems;
    for (const wxString& group : Split(text, ','))
        for (const CompiledTerm& compiled : ParseGroup(group)) {
            // The comparison test below relies on the order of the operator values: Less and all
            // after it need a number, a date or a time. An unknown key is reported first and hides
            // a bad value in the same term.
            const bxFilterTerm& term = compiled.Term;
            if (!term.key.empty() && !IsKnownKey(term.key) && compiled.HeadingColumns.empty())
                problems.push_back(wxString::Format(_("there is no column \"%s\""), term.key));
            else if (term.op >= bxFilterTerm::Less && !compiled.ValueIsNumber && !compiled.ValueIsIsoMoment)
                problems.push_back(
                    wxString::Format(_("\"%s\" is neither a number nor a date or time to compare with"), term.value));
        }
    return problems;
}

void bxFilter::SetValueNormalizer(ValueNormalizer normalizer)
{
    // This reaches terms parsed from now on. A filter that already holds the same text keeps its
    // compiled values, since Parse returns early for it.
    Normalizer() = std::move(normalizer);
}

void bxFilter::SetDerivedKey(const wxString& key, DerivedKey read)
{
    if (read)
        DerivedKeys()[key.Lower()] = std::move(read);
    else
        DerivedKeys().erase(key.Lower());
}

void bxFilter::Parse(const wxString& text)
{
    // Repeated calls with one text keep the evaluator and the property places it has learnt.
    // m_HasParsed tells an empty text that was parsed from no text at all.
    if (m_HasParsed && text == m_ParsedText)
        return;
    m_Groups.clear();
    for (const wxString& group : Split(text, ','))
        m_Groups.push_back(ParseGroup(group));
    m_ParsedText = text;
    m_HasParsed = true;
    // The evaluator holds copies of the old groups.
    m_Evaluator.reset();
}

namespace {

// Whether text holds lowerValue (ASCII, lower-cased, not empty), ASCII
// letters compared without case, searched where the text lies.
bool ContainsAsciiIgnoringCase(std::string_view text, std::string_view lowerValue)
{
    const size_t n = lowerValue.size();
    if (text.size() < n)
        return false;
    // The last place where the value still fits. The size test above keeps this subtraction from
    // wrapping around.
    const size_t lastStart = text.size() - n;
    auto holdsAt = [&](size_t start) {
        size_t k = 0;
        while (k < n && bxFoldAscii(text[start + k]) == lowerValue[k])
            ++k;
        return k == n;
    };
    // Shared by both loops: the word loop leaves it at the first start not yet tried, and the
    // plain loop goes on from there.
    size_t i = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight starts at a time: a byte of each word is zero where the first
    // two characters of the value begin (and, rarely, next to such a
    // place); those starts are then compared in full.
    if (n >= 2) {
        constexpr uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). For a character that is no letter the
        // mask is 0, so it has to match exactly.
        auto foldMask = [](char c) { return c >= 'a' && c <= 'z' ? 0x20 * Ones : 0; };
        const uint64_t fold1 = foldMask(lowerValue[0]), fold2 = foldMask(lowerValue[1]);
        // The product repeats one byte eight times: 0x61 becomes 0x6161616161616161. The cast
        // keeps a negative char from spreading its sign.
        const uint64_t want1 = static_cast<unsigned char>(lowerValue[0]) * Ones;
        const uint64_t want2 = static_cast<unsigned char>(lowerValue[1]) * Ones;
        // All eight starts must be at most lastStart, which also keeps the second load, one byte
        // further on, inside the text. With 12 bytes and a value of 3, lastStart is 9: one round
        // covers starts 0 to 7, and the plain loop takes 8 and 9.
        for (; i + 8 <= lastStart + 1; i += 8) {
            uint64_t at1, at2;
            std::memcpy(&at1, text.data() + i, 8);
            std::memcpy(&at2, text.data() + i + 1, 8);
            // A byte is zero only where both characters match.
            const uint64_t differ = ((at1 | fold1) ^ want1) | ((at2 | fold2) ^ want2);
            // This sets the top bit of each zero byte, lowest first in text order. Bit 23 divided
            // by 8 gives byte 2, hence start i + 2. A borrow can also mark a 0x01 byte above a
            // zero one, which holdsAt then rejects.
            for (uint64_t zero = (differ - Ones) & ~differ & Highs; zero; zero &= zero - 1)
                if (holdsAt(i + static_cast<size_t>(__builtin_ctzll(zero)) / 8))
                    return true;
        }
    }
#endif
    const char first = lowerValue[0];
    for (; i <= lastStart; ++i)
        if (bxFoldAscii(text[i]) == first && holdsAt(i))
            return true;
    return false;
}

// Case-insensitive containment. An ASCII value is searched in place; a text
// with other characters where it was not found, and any other value, go
// through the toolkit's Unicode lower-casing.
bool ContainsIgnoringCase(std::string_view text, const std::string& lowerValue, bool asciiValue,
                          const wxString& value)
{
    // An empty value is contained in every text, even in that of an object without the property.
    if (lowerValue.empty())
        return true;
    if (asciiValue) {
        if (ContainsAsciiIgnoringCase(text, lowerValue))
            return true;
        // Pure ASCII text has been searched completely by now. Other text gets a second try
        // because some characters, such as the Kelvin sign, can lower-case to an ASCII letter.
        if (bxIsAsciiText(text))
            return false;
    }
    return bxFromUtf8(text).Lower().Find(value.Lower()) != wxNOT_FOUND;
}

// Below this many objects a pass is not worth a second thread.
constexpr size_t ParallelPassThreshold = 20000;

} // namespace

// The property's display text as UTF-8: where it lies, or converted into
// m_Scratch. False when there is no property.
bool bxFilter::Evaluator::ViewText(const bxProperty* property, std::string_view& text)
{
    if (!property)
        return false;
    // A converted text lies in m_Scratch and is overwritten by the next conversion, so callers use
    // or copy it before they view another property.
    if (!property->GetTextView(text)) {
        m_Scratch = bxToUtf8(property->GetDisplayString());
        text = m_Scratch;
    }
    return true;
}

std::string_view bxFilter::Evaluator::ReadText(const bxObjectWithProperties& object, const CompiledTerm& term)
{
    // The columns' texts count as one text, joined without separators: a
    // value may run from the end of one column into the next ones.
    if (term.Term.key.empty()) {
        m_Joined.clear();
        LocateColumns(object);
        std::string_view text;
        for (const bxProperty* property : m_Located)
            if (ViewText(property, text))
                m_Joined.append(text);
        return m_Joined;
    }
    std::string_view text;
    const bxProperty* property = term.KeyLocator.Find(object);
    if (ViewText(property, text) && !text.empty())
        return text;
    if (!property && term.Derived) {
        m_DerivedText = (*term.Derived)(object);
        return m_DerivedText;
    }
    for (size_t column : term.HeadingColumns)
        if (column < m_Columns.size() && ViewText(m_Columns[column].Find(object), text) && !text.empty())
            return text;
    return {};
}

void bxFilter::Evaluator::LearnPlaces(const bxObjectWithProperties* shape, const bxPropertyRange& properties)
{
    // Only one shape is remembered, and a new one replaces it. m_Located must already hold the
    // properties of an object of this shape, as LocateColumns sees to.
    m_PlacesShape = shape;
    for (size_t column = 0; column < m_Columns.size(); ++column) {
        size_t& place = m_PlaceInShape[column];
        // Missing doubles as "not found yet" in the search below, which ends as soon as place
        // takes a real index.
        place = m_Columns[column].SamePlaceInShape() ? Missing : AskEachTime;
        for (size_t i = 0; place == Missing && m_Located[column] && i < properties.size(); ++i)
            if (properties[i] == m_Located[column])
                place = i;
    }
}

void bxFilter::Evaluator::LocateColumns(const bxObjectWithProperties& object)
{
    const bxPropertyRange properties = object.GetProperties();
    const bool known = KnowsPlacesOf(object);
    for (size_t column = 0; column < m_Columns.size(); ++column) {
        // For an unknown shape every column goes through its locator, and what that finds is then
        // learnt for the objects that follow.
        const size_t place = known ? m_PlaceInShape[column] : AskEachTime;
        m_Located[column] = place == AskEachTime ? m_Columns[column].Find(object)
                            : place == Missing   ? nullptr
                                                 : properties[place];
    }
    if (!known && object.GetShape())
        LearnPlaces(object.GetShape(), properties);
}

void bxFilter::Evaluator::PrefetchColumns(const bxObjectWithProperties& object)
{
    // Without known places, finding the properties would itself wait on the memory this is meant
    // to fetch early.
    if (!KnowsPlacesOf(object))
        return;
    const bxPropertyRange properties = object.GetProperties();
    // Missing and AskEachTime are the two largest size_t values, so the range test below leaves
    // them out too.
    for (size_t place : m_PlaceInShape)
        if (place < properties.size())
            __builtin_prefetch(properties[place]);
}

bool bxFilter::Evaluator::Holds(const bxObjectWithProperties& object, const CompiledTerm& compiled)
{
    const std::string_view text = ReadText(object, compiled);
    switch (compiled.Term.op) {
    case bxFilterTerm::Contains:
        return ContainsIgnoringCase(text, compiled.LowerAsciiValue, compiled.AsciiValue, compiled.Term.value);
    case bxFilterTerm::Equals:
        return compiled.IgnoreCase ? EqualIgnoringAsciiCase(text, compiled.ValueUtf8)
                                   : text == compiled.ValueUtf8;
    case bxFilterTerm::Differs:
        return compiled.IgnoreCase ? !EqualIgnoringAsciiCase(text, compiled.ValueUtf8)
                                   : text != compiled.ValueUtf8;
    case bxFilterTerm::Less:
    case bxFilterTerm::Greater:
    case bxFilterTerm::LessOrEqual:
    case bxFilterTerm::GreaterOrEqual: {
        int order = 0;
        if (compiled.ValueIsIsoMoment) {
            // ISO dates and times order as text; "2026-12" stands for its start.
            if (text.empty() || !IsDigit(text[0]))
                return false;
            // A longer text with the same beginning sorts after the shorter one: "2026-12-05"
            // against "2026-12" gives a positive order, so ">" and ">=" hold and "<=" does not.
            order = text.compare(compiled.ValueUtf8);
        } else {
            double number = 0;
            // When either side is no number, none of the four comparisons holds.
            if (!compiled.ValueIsNumber || !bxParseNumber(text, number))
                return false;
            order = number < compiled.Number ? -1 : number > compiled.Number ? 1 : 0;
        }
        switch (compiled.Term.op) {
        case bxFilterTerm::Less:
            return order < 0;
        case bxFilterTerm::Greater:
            return order > 0;
        case bxFilterTerm::LessOrEqual:
            return order <= 0;
        default:
            return order >= 0;
        }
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
    // With no groups every object passes, in line with Apply, which then takes them all.
    for (const Group& group : m_Groups)
        if (!PassesGroup(object, group))
            return false;
    return true;
}

template <typename Out>
void bxFilter::Evaluator::Collect(bxObjectWithProperties* const* begin, bxObjectWithProperties* const* end, Out& out)
{
    for (auto* it = begin; it != end; ++it) {
        // Requiring more objects left than the distance keeps both look-ahead reads inside the
        // range. An object's start is asked for 20 places ahead; ten steps later its shape can be
        // read and its properties are asked for.
        const std::ptrdiff_t left = end - it;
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
    // Made on first use, which changes the filter even in const calls, so threads must not share
    // one filter without a lock.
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
    // No groups means no filtering, so everything is appended. What list already holds stays in
    // either case.
    if (m_Groups.empty()) {
        if (inOrder)
            list.insert(list.end(), inOrder->begin(), inOrder->end());
        else
            list.insert(list.end(), m_Source->begin(), m_Source->end());
        return;
    }
    // Collect steps through and looks ahead in one contiguous array, but the sequence keeps its
    // objects in separate blocks.
    bxLargeVector<bxObjectWithProperties*> copied;
    if (!inOrder)
        copied.assign(m_Source->begin(), m_Source->end());
    bxObjectWithProperties* const* first = inOrder ? inOrder->data() : copied.data();
    bxObjectWithProperties* const* last = first + (inOrder ? inOrder->size() : copied.size());
    const size_t count = static_cast<size_t>(last - first);
    // hardware_concurrency may return 0 when the number is not known, which also leads to the
    // single pass.
    if (count < ParallelPassThreshold || std::thread::hardware_concurrency() < 2) {
        CurrentEvaluator().Collect(first, last, list);
        return;
    }
    // With an odd count the second half gets the extra object: 25001 splits into 12500 and 12501.
    bxObjectWithProperties* const* middle = first + count / 2;
    bxLargeVector<bxObjectWithProperties*> secondHalf;
    // Evaluators change their buffers and learnt places while reading. The helper therefore gets
    // its own and writes only to secondHalf, while this thread writes to list.
    Evaluator second(m_ColumnLocators, m_Groups);
    std::thread helper([&] { second.Collect(middle, last, secondHalf); });
    CurrentEvaluator().Collect(first, middle, list);
    // secondHalf may be read only once the helper has finished.
    helper.join();
    list.insert(list.end(), secondHalf.begin(), secondHalf.end());
}

bool bxFilter::Matches(const bxObjectWithProperties& object, const wxString& text)
{
    Parse(text);
    return Matches(object);
}

bool bxFilter::Matches(const bxObjectWithProperties& object) const
{
    // Before any text is parsed there are no groups, so every object matches.
    return CurrentEvaluator().Passes(object);
}
