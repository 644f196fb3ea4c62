#include "Library/PropertyGridBaseClasses/bxText.h"

#include <cstring>
#include <wx/strconv.h>

namespace {

const wxMBConvUTF8& LosslessUtf8()
{
    static const wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return converter;
}

bool IsAscii(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

void bxText::Release()
{
    if (IsHeap())
        delete[] m_Heap.Data;
    SetInlineLength(0);
}

void bxText::Assign(std::string_view bytes)
{
    if (bytes.size() <= InlineCapacity) {
        // Copy first: bytes may point into this text.
        char copy[InlineCapacity];
        if (!bytes.empty())
            std::memcpy(copy, bytes.data(), bytes.size());
        Release();
        if (!bytes.empty())
            std::memcpy(m_Inline, copy, bytes.size());
        SetInlineLength(bytes.size());
        return;
    }
    char* data = new char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    Release();
    m_Heap.Data = data;
    m_Heap.Length = static_cast<uint32_t>(bytes.size());
    m_Inline[InlineCapacity] = static_cast<char>(HeapTag);
}

void bxText::Truncate(size_t length)
{
    if (length < size())
        Assign(View().substr(0, length));
}

wxString bxText::ToWx() const
{
    return bxFromUtf8(View());
}

void bxText::Assign(const wxString& text)
{
    Assign(std::string_view(bxToUtf8(text)));
}

wxString bxFromUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return wxString();
    if (IsAscii(bytes))
        return wxString::FromAscii(bytes.data(), bytes.size());
    return wxString(bytes.data(), LosslessUtf8(), bytes.size());
}

std::string bxToUtf8(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    bool ascii = true;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c.GetValue() >= 0x80) {
            ascii = false;
            break;
        }
        out.push_back(static_cast<char>(c.GetValue()));
    }
    if (ascii)
        return out;
    const wxCharBuffer buffer = text.mb_str(LosslessUtf8());
    return std::string(buffer.data(), buffer.length());
}
