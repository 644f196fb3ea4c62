#include "log/qvPieceReader.h"

#include <algorithm>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "log/qvEntry.h"
#include "log/qvLogBytes.h"

namespace {

// A large log is read in pieces of about this size.
constexpr size_t PieceBytes = 1 << 20;

// Where the line that holds position at (or the one after it) starts.
size_t LineStartNear(std::string_view bytes, size_t at)
{
    const size_t lineFeed = bytes.find('\n', at);
    return lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
}

// Where bytes are cut into pieces, from from on, up to their end.
std::vector<size_t> CutsOf(std::string_view bytes, size_t from)
{
    std::vector<size_t> cuts{std::min(from, bytes.size())};
    while (cuts.back() < bytes.size())
        cuts.push_back(LineStartNear(bytes, std::min(bytes.size(), cuts.back() + PieceBytes)));
    return cuts;
}

// A helper in the background gives way to the threads of the program
// that are not (a window being built and drawn comes first).
void MoveThisThreadToTheBackground()
{
    constexpr int Nicer = 4;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), Nicer);
}

} // namespace

struct qvPieceReader::Piece {
    size_t Begin = 0, End = 0;
    size_t Reached = 0; // where the record after the piece's last one starts
    bool QuoteNeverCloses = false;
    std::vector<qvEntry*> Notes;
    std::atomic<bool> Made{false};
};

qvPieceReader::qvPieceReader(std::string_view bytes, size_t from, Bytes whole, unsigned helpers, Helpers priority)
    : m_Bytes(bytes), m_MayGrow(whole == Bytes::MayGrow)
{
    const std::vector<size_t> cuts = CutsOf(bytes, from);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        auto piece = std::make_unique<Piece>();
        piece->Begin = cuts[i];
        piece->End = cuts[i + 1];
        m_Pieces.push_back(std::move(piece));
    }
    for (unsigned i = 0; i < helpers; ++i)
        m_Helpers.emplace_back([this, priority] {
            if (priority == Helpers::InTheBackground)
                MoveThisThreadToTheBackground();
            while (MakeNext()) {
            }
        });
}

qvPieceReader::~qvPieceReader()
{
    StopHelpers();
    for (const auto& piece : m_Pieces)
        for (qvEntry* entry : piece->Notes)
            delete entry;
}

void qvPieceReader::StopHelpers()
{
    m_Stop.store(true);
    for (std::thread& helper : m_Helpers)
        helper.join();
    m_Helpers.clear();
}

bool qvPieceReader::MakeNext()
{
    const size_t i = m_NextToMake.fetch_add(1);
    if (i >= m_Pieces.size() || m_Stop.load())
        return false;
    Piece& piece = *m_Pieces[i];
    // A piece is read up to its end in the whole view: a record the cut
    // fell into shows as one that runs past the end.
    piece.Reached = qvForEachRecordBefore(m_Bytes, piece.Begin, piece.End, [&](const std::vector<std::string>& fields) {
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        piece.Notes.push_back(entry);
    }, &piece.QuoteNeverCloses);
    {
        const std::lock_guard<std::mutex> hold(m_MadeMutex);
        piece.Made.store(true, std::memory_order_release);
    }
    m_PieceMade.notify_all();
    return true;
}

// While a piece is not made yet this thread makes the next one, unless the
// helpers keep every core busy already: it would then only hold back the
// notes it files.
void qvPieceReader::WaitUntilMade(const Piece& piece)
{
    const bool helpersTakeEveryCore = !m_Helpers.empty() && m_Helpers.size() >= std::thread::hardware_concurrency();
    while (!piece.Made.load(std::memory_order_acquire)) {
        if (!helpersTakeEveryCore && MakeNext())
            continue;
        std::unique_lock<std::mutex> hold(m_MadeMutex);
        m_PieceMade.wait(hold, [&] { return piece.Made.load(std::memory_order_acquire); });
    }
}

size_t qvPieceReader::HandOver(const std::function<void(qvEntry*)>& take)
{
    for (const auto& owned : m_Pieces) {
        Piece& piece = *owned;
        WaitUntilMade(piece);
        if (piece.Reached != piece.End || (m_MayGrow && piece.QuoteNeverCloses)) {
            StopHelpers();
            return piece.Begin;
        }
        for (qvEntry* entry : piece.Notes)
            take(entry);
        piece.Notes.clear();
    }
    StopHelpers();
    return m_Bytes.size();
}
