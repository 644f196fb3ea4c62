/*
 * Tests objects against a filter text. Parse splits the text at commas into groups and ParseGroup
 * splits a group at plus signs into terms; an object passes when every group has at least one term
 * that holds. The parsed groups are kept until the text changes. Holds answers a single term: a
 * contains-test first tries ContainsAscii on UTF-8 bytes and falls back to TextForKey with Unicode
 * lower-casing, while the other operators go straight to TextForKey.
 */
#include "Library/Controls/bxFilter.h"

#include <algorithm>
#include <cstring>

#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

namespace {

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

bool ToNumber(const wxString& text, double& number)
{
    return bxParseNumber(bxToUtf8(text), number);
}

wxString Trimmed(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(true).Trim(false);
}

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
    m_Names.Add(name);
    m_Labels.Add(label);
    m_ColumnLocators.emplace_back(BeforeFirstDot(name));
}

void bxFilter::RemoveColumn(const wxString& label, const wxString& name)
{
    const int nameIndex = m_Names.Index(name);
    if (nameIndex != wxNOT_FOUND) {
        m_Names.RemoveAt(static_cast<size_t>(nameIndex));
        m_ColumnLocators.erase(m_ColumnLocators.begin() + nameIndex);
    }
    const int labelIndex = m_Labels.Index(label);
    if (labelIndex != wxNOT_FOUND)
        m_Labels.RemoveAt(static_cast<size_t>(labelIndex));
}

// A backslash right before the separator makes the separator part of the text: a\,b,c gives the
// pieces a,b and c. The first piece found ends in a backslash, so a and the comma wait in pending
// until b completes them. Only this call's separator is unescaped, so a\+b passes the comma split
// unchanged and is resolved in ParseGroup. An empty text gives no pieces, and a separator at the
// end adds none.
std::vector<wxString> bxFilter::Split(const wxString& text, wxUniChar separator)
{
    std::vector<wxString> pieces;
    wxString pending;
    wxString rest = text;
    while (!rest.empty()) {
        const int at = rest.Find(separator);
        wxString piece = at == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(at));
        if (piece.EndsWith("\\")) {
            piece.RemoveLast();
            pending += piece;
            pending += separator;
        } else {
            pieces.push_back(Trimmed(pending + piece));
            pending.clear();
        }
        rest = at == wxNOT_FOUND ? wxString() : rest.Mid(static_cast<size_t>(at) + 1);
    }
    return pieces;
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
        // The two-character operators come first, as each of them contains the = that the third
        // test looks for. UID==7a70 gives the key UID, the value 7a70 and Equals; Message=Lamp
        // gets as far as Contains, with the value lamp.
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
        if (term.op == bxFilterTerm::Contains && !term.key.empty())
            term.value = term.value.Lower();
        // Prepared once here, as the byte search runs for object after object. A value with
        // characters beyond ASCII sends Holds to the slower path.
        if (term.op == bxFilterTerm::Contains) {
            compiled.LowerAsciiValue = bxToUtf8(term.value);
            compiled.AsciiValue = IsAscii(compiled.LowerAsciiValue);
            LowerAsciiInPlace(compiled.LowerAsciiValue);
        }
        compiled.ValueIsNumber = ToNumber(term.value, compiled.Number);
        compiled.KeyLocator = bxPropertyLocator(BeforeFirstDot(term.key));
        terms.push_back(std::move(compiled));
    }
    return terms;
}

void bxFilter::Parse(const wxString& text)
{
    // Matches comes here with its text for each object, so an unchanged text must cost no more
    // than a comparison. The columns are not part of the parsed groups, so adding one needs no new
    // parse.
    if (m_HasParsed && text == m_ParsedText)
        return;
    m_Groups.clear();
    for (const wxString& group : Split(text, ','))
        m_Groups.push_back(ParseGroup(group));
    m_ParsedText = text;
    m_HasParsed = true;
}

bool bxFilter::AppendColumnBytes(const bxObjectWithProperties& object, std::string& out) const
{
    for (const bxPropertyLocator& locator : m_ColumnLocators) {
        const bxProperty* property = locator.Find(object);
        if (!property)
            continue;
        std::string_view view;
        if (property->GetTextView(view))
            out.append(view);
        else
            out += bxToUtf8(property->GetDisplayString());
    }
    return true;
}

wxString bxFilter::TextForKey(const bxObjectWithProperties& object, const wxString& key) const
{
    if (key.empty()) {
        wxString joined;
        for (const wxString& name : m_Names)
            joined += object.GetPropertyText(name);
        return joined;
    }
    // The key is tried as a property name first, then as a column label in any case. Several
    // columns may bear the label; the first that gives a text wins.
    wxString text = object.GetPropertyText(key);
    if (!text.empty())
        return text;
    for (size_t i = 0; i < m_Labels.size(); ++i) {
        if (m_Labels[i].CmpNoCase(key) != 0)
            continue;
        text = object.GetPropertyText(m_Names[i]);
        if (!text.empty())
            return text;
    }
    return wxString();
}

// Contains-test on UTF-8 bytes for the common case of ASCII texts; sets
// decided to false when the text needs full Unicode lower-casing.
bool bxFilter::ContainsAscii(const bxObjectWithProperties& object, const CompiledTerm& term, bool& decided) const
{
    // A false return counts only once decided is true; until then Holds has to take the slow path.
    // For Message=Lamp and the text "Red LAMP on", m_Scratch becomes "red lamp on" and lamp is
    // found at position 4.
    decided = false;
    if (!term.AsciiValue)
        return false;
    // Kept between calls to reuse its memory; as const methods write to it, one filter serves one
    // thread at a time.
    m_Scratch.clear();
    if (term.Term.key.empty()) {
        AppendColumnBytes(object, m_Scratch);
    } else {
        const bxProperty* property = term.KeyLocator.Find(object);
        std::string_view view;
        if (!property || !property->GetTextView(view) || view.empty())
            return false; // the slow path handles heading lookups and other kinds
        m_Scratch.assign(view);
    }
    if (!IsAscii(m_Scratch))
        return false;
    LowerAsciiInPlace(m_Scratch);
    decided = true;
    if (term.LowerAsciiValue.empty())
        return true;
    return m_Scratch.find(term.LowerAsciiValue) != std::string::npos;
}

bool bxFilter::Holds(const bxObjectWithProperties& object, const CompiledTerm& compiled) const
{
    const bxFilterTerm& term = compiled.Term;
    if (term.op == bxFilterTerm::Contains) {
        bool decided = false;
        const bool contained = ContainsAscii(object, compiled, decided);
        if (decided)
            return contained;
        return TextForKey(object, term.key).Lower().Find(term.value.Lower()) != wxNOT_FOUND;
    }
    // From here on upper and lower case count, unlike in a contains-test. An object for which no
    // text is found differs from every value but the empty one.
    const wxString text = TextForKey(object, term.key);
    switch (term.op) {
    case bxFilterTerm::Equals:
        return text == term.value;
    case bxFilterTerm::Differs:
        return text != term.value;
    case bxFilterTerm::Less:
    case bxFilterTerm::Greater: {
        double number = 0;
        // Both sides must be numbers, otherwise neither < nor > holds; equal numbers fail both.
        if (!compiled.ValueIsNumber || !ToNumber(text, number))
            return false;
        return term.op == bxFilterTerm::Less ? number < compiled.Number : number > compiled.Number;
    }
    default:
        return false;
    }
}

bool bxFilter::PassesGroup(const bxObjectWithProperties& object, const Group& group) const
{
    for (const CompiledTerm& term : group)
        if (Holds(object, term))
            return true;
    return false;
}

void bxFilter::Apply(std::vector<bxObjectWithProperties*>& list, const wxString& text)
{
    if (!m_Source)
        return;
    Parse(text);
    // Entries already in the list stay untouched: the groups only thin out what is added from here
    // on, and the order of the source is kept.
    const size_t first = list.size();
    for (bxObjectWithProperties* object : *m_Source)
        list.push_back(object);
    for (const Group& group : m_Groups) {
        auto kept = std::remove_if(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                                   [&](bxObjectWithProperties* o) { return !PassesGroup(*o, group); });
        list.erase(kept, list.end());
    }
}

bool bxFilter::Matches(const bxObjectWithProperties& object, const wxString& text)
{
    Parse(text);
    return Matches(object);
}

// Relies on the last Parse. An empty text has no groups, so every object matches.
bool bxFilter::Matches(const bxObjectWithProperties& object) const
{
    for (const Group& group : m_Groups)
        if (!PassesGroup(object, group))
            return false;
    return true;
}
