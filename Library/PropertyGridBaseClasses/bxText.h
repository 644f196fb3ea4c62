#ifndef BX_TEXT_H
#define BX_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <wx/string.h>

// A value text stored as UTF-8 bytes in 16 bytes: up to 15 bytes inline,
// longer texts out of line, packed with other texts (see bxText.cpp). Bytes that are not valid UTF-8
// are kept as they came, so a text read from a file is written back unchanged.
class bxText
{
public:
    bxText() { SetInlineLength(0); }
    explicit bxText(std::string_view bytes) : bxText() { Assign(bytes); }
    bxText(const bxText& other) : bxText() { Assign(other.View()); }
    bxText& operator=(const bxText& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    ~bxText() { Release(); }

    std::string_view View() const
    {
        return IsHeap() ? std::string_view(m_Heap.Data, m_Heap.Length)
                        : std::string_view(m_Inline, InlineCapacity - static_cast<uint8_t>(m_Inline[InlineCapacity]));
    }
    size_t size() const { return View().size(); }
    bool empty() const { return size() == 0; }
    void Assign(std::string_view bytes);
    void Truncate(size_t length);

    wxString ToWx() const;
    void Assign(const wxString& text);

private:
    static constexpr size_t InlineCapacity = 15;
    static constexpr uint8_t HeapTag = 0xFF;

    bool IsHeap() const { return static_cast<uint8_t>(m_Inline[InlineCapacity]) == HeapTag; }
    void SetInlineLength(size_t length) { m_Inline[InlineCapacity] = static_cast<char>(InlineCapacity - length); }
    void Release();

    struct HeapPart {
        char* Data;
        uint32_t Length;
    };
    union {
        char m_Inline[InlineCapacity + 1];
        HeapPart m_Heap;
    };
};
static_assert(sizeof(bxText) == 16, "bxText must stay compact");

// Conversions between the toolkit's strings and UTF-8 bytes. Invalid UTF-8
// maps to private-use characters and back, so the round trip is lossless.
wxString bxFromUtf8(std::string_view bytes);
std::string bxToUtf8(const wxString& text);

#endif
