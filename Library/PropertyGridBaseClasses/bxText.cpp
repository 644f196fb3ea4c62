#include "Library/PropertyGridBaseClasses/bxText.h"

#include "Library/Object/bxLargeBuffer.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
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

// Long texts of a log by the million: most are a few dozen bytes, and one
// heap block each would cost a header and rounding on top. Texts up to
// ArenaLargest bytes are packed into 2 MB chunks instead (one huge page
// each where the system allows), filled in the order they are made (so a
// log's texts lie in file order), and a chunk
// goes back to the system when its last text is released. Each thread
// fills a chunk of its own; releasing may happen on any thread. Sanitizer
// builds give every text its own block so that misuse is still caught.
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t ArenaLargest = 0;
#else
constexpr size_t ArenaLargest = 1024;
#endif
constexpr size_t ArenaChunkSize = size_t(2) << 20;

struct ArenaChunk {
    // Texts in the chunk, plus one while a thread is filling it.
    std::atomic<uint32_t> Live;
    uint32_t Used;
};

ArenaChunk* NewArenaChunk()
{
    // Aligned on its own size, so that a text finds its chunk from its address.
    void* mapped = bxMapLarge(ArenaChunkSize);
    if (!mapped)
        throw std::bad_alloc();
    auto* chunk = new (mapped) ArenaChunk;
    chunk->Live.store(1, std::memory_order_relaxed);
    chunk->Used = sizeof(ArenaChunk);
    return chunk;
}

void ReleaseFromChunk(ArenaChunk* chunk)
{
    if (chunk->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~ArenaChunk();
        bxUnmapLarge(chunk, ArenaChunkSize);
    }
}

struct FillingChunk {
    ArenaChunk* Chunk = nullptr;
    ~FillingChunk()
    {
        if (Chunk)
            ReleaseFromChunk(Chunk);
    }
};

char* ArenaAllocate(size_t length)
{
    thread_local FillingChunk filling;
    ArenaChunk*& chunk = filling.Chunk;
    if (!chunk || chunk->Used + length > ArenaChunkSize) {
        if (chunk)
            ReleaseFromChunk(chunk);
        chunk = NewArenaChunk();
    }
    char* text = reinterpret_cast<char*>(chunk) + chunk->Used;
    chunk->Used += static_cast<uint32_t>(length);
    chunk->Live.fetch_add(1, std::memory_order_relaxed);
    return text;
}

void ArenaRelease(const char* text)
{
    ReleaseFromChunk(reinterpret_cast<ArenaChunk*>(reinterpret_cast<uintptr_t>(text) & ~(ArenaChunkSize - 1)));
}

} // namespace

void bxText::SetOutOfLine(char* data, size_t length)
{
    std::memcpy(m_Bytes, &data, sizeof data);
    const uint32_t stored = length < LengthKeptBefore ? static_cast<uint32_t>(length) : LengthKeptBefore;
    m_Bytes[8] = static_cast<char>(stored & 0xFF);
    m_Bytes[9] = static_cast<char>((stored >> 8) & 0xFF);
    m_Bytes[10] = static_cast<char>((stored >> 16) & 0xFF);
    m_Bytes[InlineCapacity] = static_cast<char>(OutOfLineTag);
}

char* bxText::AllocateOutOfLine(size_t length)
{
    if (length <= ArenaLargest)
        return ArenaAllocate(length);
    if (length < LengthKeptBefore)
        return new char[length];
    char* block = new char[sizeof length + length];
    std::memcpy(block, &length, sizeof length);
    return block + sizeof length;
}

void bxText::FreeOutOfLine(char* data, size_t length)
{
    if (length <= ArenaLargest)
        ArenaRelease(data);
    else if (length < LengthKeptBefore)
        delete[] data;
    else
        delete[] (data - sizeof length);
}

void bxText::Release()
{
    if (IsOutOfLine())
        FreeOutOfLine(OutOfLineData(), OutOfLineLength());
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
            std::memcpy(m_Bytes, copy, bytes.size());
        SetInlineLength(bytes.size());
        return;
    }
    char* data = AllocateOutOfLine(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    Release();
    SetOutOfLine(data, bytes.size());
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
