#ifndef BX_TEXT_H
#define BX_TEXT_H

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <wx/string.h>

// A value text stored as UTF-8 bytes in 12 bytes (byte-aligned, so that a
// property holding one packs it right after its own fields): up to 11 bytes
// inline, longer texts out of line, packed with other texts (see bxText.cpp).
// Bytes that are not valid UTF-8 are kept as they came, so a text read from
// a file is written back unchanged.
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
        if (!IsOutOfLine())
            return std::string_view(m_Bytes, InlineCapacity - static_cast<uint8_t>(m_Bytes[InlineCapacity]));
        return std::string_view(OutOfLineData(), OutOfLineLength());
    }
    size_t size() const { return View().size(); }
    bool empty() const { return size() == 0; }
    void Assign(std::string_view bytes);
    void Truncate(size_t length);

    wxString ToWx() const;
    void Assign(const wxString& text);

private:
    static constexpr size_t InlineCapacity = 11;
    static constexpr uint8_t OutOfLineTag = 0xFF;
    // Out of line: the address in bytes 0-7, the length in bytes 8-10 (low
    // byte first), the tag in byte 11. A length of LengthKeptBefore or more
    // is kept in a size_t just before the bytes instead.
    static constexpr uint32_t LengthKeptBefore = 0xFFFFFF;

    bool IsOutOfLine() const { return static_cast<uint8_t>(m_Bytes[InlineCapacity]) == OutOfLineTag; }
    void SetInlineLength(size_t length) { m_Bytes[InlineCapacity] = static_cast<char>(InlineCapacity - length); }
    char* OutOfLineData() const
    {
        char* data;
        std::memcpy(&data, m_Bytes, sizeof data);
        return data;
    }
    uint32_t StoredLength() const
    {
        return static_cast<uint8_t>(m_Bytes[8]) | static_cast<uint32_t>(static_cast<uint8_t>(m_Bytes[9])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(m_Bytes[10])) << 16;
    }
    size_t OutOfLineLength() const
    {
        const uint32_t stored = StoredLength();
        if (stored != LengthKeptBefore)
            return stored;
        size_t length;
        std::memcpy(&length, OutOfLineData() - sizeof length, sizeof length);
        return length;
    }
    // Memory for the bytes of a text of length bytes kept out of line (in
    // an arena, a heap block, or a heap block with the length before it),
    // and giving it back.
    static char* AllocateOutOfLine(size_t length);
    static void FreeOutOfLine(char* data, size_t length);
    void SetOutOfLine(char* data, size_t length);
    void Release();

    char m_Bytes[InlineCapacity + 1];
};
static_assert(sizeof(bxText) == 12 && alignof(bxText) == 1, "bxText must stay compact");

// Conversions between the toolkit's strings and UTF-8 bytes. Invalid UTF-8
// maps to private-use characters and back, so the round trip is lossless.
wxString bxFromUtf8(std::string_view bytes);
std::string bxToUtf8(const wxString& text);

#endif
