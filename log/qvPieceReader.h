#ifndef QV_PIECE_READER_H
#define QV_PIECE_READER_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

class qvEntry;

// Makes the notes of a large log in pieces of about a megabyte, cut at line
// starts, on helper threads: whichever thread is free makes the next piece
// not yet made. HandOver then gives the notes away in file order; while it
// waits for the next piece it makes one itself, unless the helpers keep
// every core busy.
class qvPieceReader
{
public:
    // What the bytes are: the whole file, or the lines a file held when it
    // was read without the lock, after which more may have been appended.
    enum class Bytes { Whole, MayGrow };
    // Helpers in the background give way to the program's other threads.
    enum class Helpers { AsBusyAsTheRest, InTheBackground };
    // The pieces cover bytes from from on; the bytes must stay readable
    // while the reader lives.
    qvPieceReader(std::string_view bytes, size_t from, Bytes whole, unsigned helpers, Helpers priority);
    qvPieceReader(const qvPieceReader&) = delete;
    qvPieceReader& operator=(const qvPieceReader&) = delete;
    // Stops the helpers; notes not handed over are deleted.
    ~qvPieceReader();

    // Gives take every note of the pieces, in file order. Returns where
    // reading must go on: the end of the bytes, or the start of a piece
    // whose notes might be wrong, which is dropped with the ones after it
    // to be read again, record by record. They might be wrong when the
    // piece's last record ran past its end (a quoted line break where the
    // cut fell), or when the bytes may grow and a quote in the piece found
    // no closing one: it may close in what was appended (a note with line
    // breaks written while the bytes were mapped).
    size_t HandOver(const std::function<void(qvEntry*)>& take);

private:
    struct Piece;
    bool MakeNext();
    void WaitUntilMade(const Piece& piece);
    void StopHelpers();

    std::string_view m_Bytes;
    bool m_MayGrow;
    std::vector<std::unique_ptr<Piece>> m_Pieces;
    std::atomic<size_t> m_NextToMake{0};
    std::atomic<bool> m_Stop{false};
    std::vector<std::thread> m_Helpers;
    std::mutex m_MadeMutex;
    std::condition_variable m_PieceMade;
};

#endif
