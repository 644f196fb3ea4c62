#ifndef QV_CENTRAL_STORE_H
#define QV_CENTRAL_STORE_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "log/qvNoteLine.h"

typedef struct pg_conn PGconn;

// A note's identity in the central store: SHA-256 over its eight fields
// (each with its length before it, so that no two different notes read
// alike). Two notes of one log with every field equal are one note, as the
// log's own duplicate rule has it.
using qvNoteKey = std::array<unsigned char, 32>;
qvNoteKey qvNoteKeyOf(const qvNoteFields& note);
// For sets of keys: a key's first bytes are as good as any hash.
struct qvNoteKeyHash {
    size_t operator()(const qvNoteKey& key) const
    {
        size_t hash = 0;
        for (size_t i = 0; i < sizeof hash; ++i)
            hash = hash << 8 | key[i];
        return hash;
    }
};

// A note as the central store keeps it.
struct qvStoredNote {
    long long Id = 0;
    std::string Source;
    std::string Host;
    qvNoteFields Fields;
    bool Removed = false;
};

// A fixture's history across the shows: how many notes, from how many
// sources (shows or venues).
struct qvCentralCounts {
    size_t Notes = 0;
    size_t Sources = 0;
};

// One connection to the central store on PostgreSQL, through libpq. The
// program owns its tables: Open creates or upgrades them (numbered
// migrations, one transaction each, one copy at a time). Every query is
// parameterised; notes travel by COPY into a temporary table.
//
// target: a service name of the service file (pg_service.conf), or a
// connection string or URI ("host=... dbname=...", "postgresql://...").
// Passwords come from ~/.pgpass (or PGPASSFILE) or the service file, as
// libpq reads them; none is ever written by the program.
class qvCentralStore
{
public:
    // The schema this program knows; Open refuses a store made newer.
    static constexpr int SchemaVersion = 1;
    // How long a connection attempt and a query may take at most.
    static constexpr int TimeoutSeconds = 10;

    qvCentralStore() = default;
    qvCentralStore(const qvCentralStore&) = delete;
    qvCentralStore& operator=(const qvCentralStore&) = delete;
    ~qvCentralStore();

    // The connection parameters target stands for, as libpq takes them.
    static std::string ConnectionString(const std::string& target);
    // What a message may name of target: the service, or the host and
    // database of a connection string (never a password).
    static std::string Describe(const std::string& target);
    // Whether target carries a password itself: such a target is refused
    // where it would be kept or seen (settings, a command line).
    static bool HasPassword(const std::string& target);

    bool Open(const std::string& target, const std::string& applicationName);
    void Close();
    bool IsOpen() const { return m_Connection != nullptr; }
    // Why the last operation failed, in plain words.
    const std::string& GetError() const { return m_Error; }
    int GetSchemaVersion() const { return m_SchemaVersion; }
    // Made with the store, different for every store.
    const std::string& GetStoreId() const { return m_StoreId; }

    // Stores the notes of a source, each once (a note stored already stays
    // as it is, and is no longer marked removed); true once committed. The
    // listeners of the store's channel hear of them at the commit.
    bool Upload(const std::string& source, const std::string& host, const std::vector<qvNoteFields>& notes);
    // Marks the notes of a source with these keys removed (they stay).
    bool MarkRemoved(const std::string& source, const std::vector<qvNoteKey>& keys);

    bool CountHistory(const std::string& uid, qvCentralCounts& counts);
    // A fixture's notes from every source in time order, removed ones left
    // out.
    bool FetchHistory(const std::string& uid, std::vector<qvStoredNote>& notes);
    // Notes stored after afterId, in the order stored, at most limit.
    bool FetchSince(long long afterId, size_t limit, std::vector<qvStoredNote>& notes);
    // The channel LISTEN/NOTIFY uses for new notes.
    static const char* const Channel;
    bool Listen();
    // Waits up to timeoutMs for a notice on the channel; true when one came
    // (all waiting ones are taken).
    bool WaitForNotice(int timeoutMs);
    // The number of notes stored (removed ones too).
    bool CountAll(long long& notes);

    PGconn* Connection() { return m_Connection; }

private:
    bool Migrate();
    bool ReadStoreId();
    bool Execute(const std::string& sql);
    bool ExecuteParams(const std::string& sql, const std::vector<std::string>& values);
    bool CopyIn(const std::string& table, const std::string& rows);
    bool FetchNotes(const std::string& where, const std::vector<std::string>& values, std::vector<qvStoredNote>& notes,
                    const char* what);
    bool Fail(const std::string& what);

    PGconn* m_Connection = nullptr;
    std::string m_Error;
    int m_SchemaVersion = 0;
    std::string m_StoreId;
};

#endif
