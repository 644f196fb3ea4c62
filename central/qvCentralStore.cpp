/*
 * Keeps the notes of many sources in a PostgreSQL database through libpq. Open connects, brings
 * the schema up to date and reads the store's id; the later calls share that one connection.
 * Writes go in bulk: rows are copied into a temporary table, then applied to qv_notes in one
 * transaction that also notifies listeners. A removal only sets removed_at, so sending the same
 * note again brings it back. A failing command goes through Fail, which keeps the reason in
 * m_Error and closes a broken connection, after which the store has to be opened again.
 */
#include "central/qvCentralStore.h"

#include <charconv>
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <poll.h>
#include <unordered_set>

#include "log/qvFaultState.h"

// Used unquoted in LISTEN, which folds it to lower case, and as a plain value in pg_notify, which
// does not: a name with capitals would listen on one channel and notify another.
const char* const qvCentralStore::Channel = "qv_notes";

namespace {

// Each migration brings the schema from the version before it to its own;
// the store records the ones applied in qv_schema.
const char* const Migrations[] = {
    // 1: the notes, each once per source. A note's moment leads its key, so
    // that a log's notes (in time order, mostly) are added at the end of
    // that index rather than all over it; the history index also answers
    // which fixtures have open faults (the latest note with a mark, per
    // fixture) from the index alone.
    "CREATE TABLE qv_notes ("
    " id bigserial PRIMARY KEY,"
    " source text NOT NULL,"
    " host text NOT NULL,"
    " note_key bytea NOT NULL,"
    " epoch_time text NOT NULL,"
    " iso_date text NOT NULL,"
    " iso_time text NOT NULL,"
    " uid text NOT NULL,"
    " note text NOT NULL,"
    " showname text NOT NULL,"
    " fixture_id text NOT NULL,"
    " username text NOT NULL,"
    " at_ms bigint NOT NULL,"
    " fault_mark smallint NOT NULL DEFAULT 0,"
    " uploaded_at timestamptz NOT NULL DEFAULT now(),"
    " removed_at timestamptz,"
    " CONSTRAINT qv_notes_once UNIQUE (source, at_ms, note_key));"
    "CREATE INDEX qv_notes_history ON qv_notes (uid, at_ms) INCLUDE (fault_mark, removed_at);"
    // Which store this is: a log's marker names the store it was sent to,
    // so that a new or another store gets every note.
    "CREATE TABLE qv_store (id text NOT NULL);"
    "INSERT INTO qv_store (id) VALUES (gen_random_uuid()::text);",
};
// The entry at index n - 1 brings the schema to version n, so a new migration goes at the end,
// together with a higher SchemaVersion.
static_assert(sizeof(Migrations) / sizeof(Migrations[0]) == qvCentralStore::SchemaVersion,
              "one migration per schema version");

// Taken for the length of a migration, so that two copies starting at once
// do not both apply it.
const char* const MigrationLock = "SELECT pg_advisory_xact_lock(7170225001)";

// The order matters in three places: it has to match the order of qvNoteFields, which Upload
// writes out field by field, the columns of qv_incoming, and the positions NoteOfRow reads.
const char* const NoteColumns =
    "epoch_time, iso_date, iso_time, uid, note, showname, fixture_id, username";

// libpq ends its messages with a newline, which would break the one-line errors built here. A null
// message gives an empty text.
std::string Trimmed(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// An equals sign anywhere makes the target a connection string: "host=a" is one, "tour" is a
// service name.
bool HasConnectionSyntax(const std::string& target)
{
    return target.find('=') != std::string::npos || target.rfind("postgresql://", 0) == 0 ||
           target.rfind("postgres://", 0) == 0;
}

// A value in a connection string: quoted, with quotes and backslashes
// escaped.
std::string QuotedValue(const std::string& value)
{
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// A field as COPY's text format reads it.
void AppendCopyField(std::string& out, std::string_view text)
{
    for (char c : text) {
        // An unescaped tab would start a new column and a newline a new row. Doubling the
        // backslash also keeps a field holding \N as text, since COPY reads a bare \N as NULL.
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// The bytes 0A FF are written as \\x0aff: COPY turns the doubled backslash into one, and bytea
// then reads \x0aff as hex.
void AppendCopyKey(std::string& out, const qvNoteKey& key)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\\\x";
    for (unsigned char byte : key) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
}


// A note's moment as a number, for ordering; none when the text is not one.
bool MillisecondsOf(const std::string& text, long long& ms)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text has to be used up: "12a" stops after two characters and is refused, as are a
    // leading space and a number too large for long long.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Owns one libpq result and clears it on every way out of a method. A null result matches no
// status, so Is also covers the case where libpq could not make one.
class Result
{
public:
    explicit Result(PGresult* result) : m_Result(result) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(m_Result); }
    PGresult* get() const { return m_Result; }
    bool Is(ExecStatusType status) const { return m_Result && PQresultStatus(m_Result) == status; }

private:
    PGresult* m_Result;
};

// Reads a row by position, as FetchNotes selects it: id, source and host at 0 to 2, the eight
// NoteColumns at 3 to 10, and the removed flag at 11, which arrives as the text "t" or "f".
qvStoredNote NoteOfRow(PGresult* result, int row)
{
    qvStoredNote note;
    note.Id = std::strtoll(PQgetvalue(result, row, 0), nullptr, 10);
    note.Source = PQgetvalue(result, row, 1);
    note.Host = PQgetvalue(result, row, 2);
    for (int field = 0; field < 8; ++field)
        note.Fields[static_cast<size_t>(field)] = PQgetvalue(result, row, 3 + field);
    note.Removed = PQgetvalue(result, row, 11)[0] == 't';
    return note;
}

} // namespace

// Hashes the fields with SHA-256, each preceded by its length in eight bytes, lowest first.
// Without the lengths, "ab","c" and "a","bc" would both hash "abc" and count as one note. The keys
// are stored, so a change to this framing would make Upload add known notes again and MarkRemoved
// miss them.
qvNoteKey qvNoteKeyOf(const qvNoteFields& note)
{
    std::string framed;
    for (const std::string& field : note) {
        const uint64_t length = field.size();
        for (int i = 0; i < 8; ++i)
            framed += static_cast<char>(length >> (8 * i) & 0xFF);
        framed += field;
    }
    qvNoteKey key{};
    unsigned int size = 0;
    EVP_Digest(framed.data(), framed.size(), key.data(), &size, EVP_sha256(), nullptr);
    return key;
}

qvCentralStore::~qvCentralStore()
{
    Close();
}

std::string qvCentralStore::ConnectionString(const std::string& target)
{
    return HasConnectionSyntax(target) ? target : "service=" + QuotedValue(target);
}

// Takes only service, dbname and host from a connection string, so a password option is not
// repeated in messages. "host=a dbname=b" gives "database b on a"; a service name, when present,
// is used alone.
std::string qvCentralStore::Describe(const std::string& target)
{
    if (!HasConnectionSyntax(target))
        return "service " + target;
    PQconninfoOption* options = PQconninfoParse(target.c_str(), nullptr);
    if (!options)
        return "the central store";
    std::string host, database, service;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        const std::string value = option->val ? option->val : "";
        if (std::string(option->keyword) == "host")
            host = value;
        else if (std::string(option->keyword) == "dbname")
            database = value;
        else if (std::string(option->keyword) == "service")
            service = value;
    }
    PQconninfoFree(options);
    if (!service.empty())
        return "service " + service;
    return "database " + (database.empty() ? std::string("(default)") : database) +
           (host.empty() ? std::string() : " on " + host);
}

// Looks only at the target's own text: a bare service name gives false whatever its service entry
// holds, and so does an empty password or a string that does not parse.
bool qvCentralStore::HasPassword(const std::string& target)
{
    if (!HasConnectionSyntax(target))
        return false;
    PQconninfoOption* options = PQconninfoParse(target.c_str(), nullptr);
    if (!options)
        return false;
    bool password = false;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        password |= std::string(option->keyword) == "password" && option->val && option->val[0];
    PQconninfoFree(options);
    return password;
}

// Drops any earlier connection first. The statement timeout is set before Migrate runs, so waiting
// for another copy's migration lock is bounded too. If any step after connecting fails, the
// connection is closed again, so a half-prepared store is never left open.
bool qvCentralStore::Open(const std::string& target, const std::string& applicationName)
{
    Close();
    const std::string timeout = std::to_string(TimeoutSeconds);
    const std::string connection = ConnectionString(target);
    // The target's own settings come last and win.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {timeout.c_str(), applicationName.c_str(), connection.c_str(), nullptr};
    // The final 1 tells libpq to expand dbname as a whole connection string; with 0 the text would
    // be taken for the name of a database.
    m_Connection = PQconnectdbParams(keywords, values, 1);
    if (!m_Connection || PQstatus(m_Connection) != CONNECTION_OK) {
        m_Error = "cannot reach the central store (" + Describe(target) + "): " +
                  Trimmed(m_Connection ? PQerrorMessage(m_Connection) : "out of memory");
        Close();
        return false;
    }
    // A commit the store reports is on its disk, whatever the server's own
    // setting: the marker moves on once it is.
    if (!Execute("SET statement_timeout = '" + timeout + "s'") || !Execute("SET synchronous_commit = on") ||
        !Execute("SET client_min_messages = warning") || !Migrate() || !ReadStoreId()) {
        const std::string why = m_Error;
        Close();
        m_Error = why;
        return false;
    }
    return true;
}

void qvCentralStore::Close()
{
    if (m_Connection)
        PQfinish(m_Connection);
    m_Connection = nullptr;
}

// Returns false so that callers can return it directly. The message is built before Close, because
// libpq's error text belongs to the connection. A refused command leaves the connection open; a
// lost one sets it to null, which is why callers check m_Connection before rolling back.
bool qvCentralStore::Fail(const std::string& what)
{
    m_Error = what + ": " + Trimmed(m_Connection ? PQerrorMessage(m_Connection) : "not connected");
    if (m_Connection && PQstatus(m_Connection) != CONNECTION_OK)
        Close();
    return false;
}

bool qvCentralStore::Execute(const std::string& sql)
{
    if (!m_Connection)
        return Fail("the central store");
    Result result(PQexec(m_Connection, sql.c_str()));
    if (!result.Is(PGRES_COMMAND_OK) && !result.Is(PGRES_TUPLES_OK))
        return Fail("the central store refused a command");
    return true;
}

bool qvCentralStore::ExecuteParams(const std::string& sql, const std::vector<std::string>& values)
{
    if (!m_Connection)
        return Fail("the central store");
    // These point into values, which has to stay unchanged until the call returns. The values
    // travel apart from the SQL and need no quoting.
    std::vector<const char*> pointers;
    for (const std::string& value : values)
        pointers.push_back(value.c_str());
    Result result(PQexecParams(m_Connection, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
    if (!result.Is(PGRES_COMMAND_OK) && !result.Is(PGRES_TUPLES_OK))
        return Fail("the central store refused a command");
    return true;
}

// Applies one migration per transaction until the store is at SchemaVersion. The lock comes before
// the version is read, and lasts until commit or rollback, so a second copy waits and then sees
// the first one's work. A new store reads 0, runs Migrations[0] and records 1; the next round
// reads 1 and commits with nothing left to do.
bool qvCentralStore::Migrate()
{
    for (;;) {
        if (!Execute("BEGIN") || !Execute(MigrationLock) ||
            !Execute("CREATE TABLE IF NOT EXISTS qv_schema (version integer PRIMARY KEY,"
                     " applied_at timestamptz NOT NULL DEFAULT now())"))
            return false;
        Result version(PQexec(m_Connection, "SELECT coalesce(max(version), 0) FROM qv_schema"));
        if (!version.Is(PGRES_TUPLES_OK))
            return Fail("the central store's schema cannot be read");
        m_SchemaVersion = std::atoi(PQgetvalue(version.get(), 0, 0));
        if (m_SchemaVersion > SchemaVersion) {
            Execute("ROLLBACK");
            m_Error = "the central store was made by a newer version of the program (schema " +
                      std::to_string(m_SchemaVersion) + ", this one knows " + std::to_string(SchemaVersion) + ")";
            return false;
        }
        if (m_SchemaVersion == SchemaVersion)
            return Execute("COMMIT");
        const int next = m_SchemaVersion + 1;
        if (!Execute(Migrations[next - 1]) ||
            !ExecuteParams("INSERT INTO qv_schema (version) VALUES ($1)", {std::to_string(next)}) ||
            !Execute("COMMIT")) {
            // Kept aside because a failing ROLLBACK would overwrite m_Error. Fail may also have
            // closed the connection by now, hence the check below.
            const std::string why = m_Error;
            if (m_Connection)
                Execute("ROLLBACK");
            m_Error = "the central store's schema could not be brought to version " + std::to_string(next) + ": " + why;
            return false;
        }
    }
}

bool qvCentralStore::ReadStoreId()
{
    Result result(PQexec(m_Connection, "SELECT id FROM qv_store LIMIT 1"));
    if (!result.Is(PGRES_TUPLES_OK) || PQntuples(result.get()) != 1)
        return Fail("the central store does not say which store it is");
    m_StoreId = PQgetvalue(result.get(), 0, 0);
    return true;
}

// Expects a live connection and rows already in COPY's text format, in the table's own column
// order. The server's verdict on the data comes only after PQputCopyEnd, and results are read
// until null because libpq keeps the connection busy with the COPY until then.
bool qvCentralStore::CopyIn(const std::string& table, const std::string& rows)
{
    Result started(PQexec(m_Connection, ("COPY " + table + " FROM STDIN").c_str()));
    if (!started.Is(PGRES_COPY_IN))
        return Fail("the central store refused the notes");
    if (PQputCopyData(m_Connection, rows.data(), static_cast<int>(rows.size())) != 1 ||
        PQputCopyEnd(m_Connection, nullptr) != 1)
        return Fail("the notes did not reach the central store");
    for (PGresult* result; (result = PQgetResult(m_Connection)) != nullptr;) {
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            return Fail("the central store refused the notes");
    }
    return true;
}

bool qvCentralStore::Upload(const std::string& source, const std::string& host, const std::vector<qvNoteFields>& notes)
{
    if (notes.empty())
        return true;
    // One row per key: a batch may hold a note twice.
    std::unordered_set<qvNoteKey, qvNoteKeyHash> seen;
    std::string rows;
    rows.reserve(notes.size() * 160);
    for (const qvNoteFields& note : notes) {
        const qvNoteKey key = qvNoteKeyOf(note);
        // ON CONFLICT DO UPDATE refuses to change the same row twice in one statement, so a
        // repeated key could fail the whole batch.
        if (!seen.insert(key).second)
            continue;
        AppendCopyKey(rows, key);
        for (const std::string& field : note) {
            rows += '\t';
            AppendCopyField(rows, field);
        }
        // 0 for a moment that is not a number, as the Fixtures view has it.
        long long ms = 0;
        rows += '\t';
        rows += MillisecondsOf(note[qvNOTE_TIMESTAMP], ms) ? std::to_string(ms) : "0";
        // Stored as 1 when the message opens a fault, 2 when it closes one, and 0 otherwise.
        const qvFaultMark mark = qvFaultMarkOf(note[qvNOTE_MESSAGE]);
        rows += mark == qvFaultMark::Opens ? "\t1\n" : mark == qvFaultMark::Closes ? "\t2\n" : "\t0\n";
    }
    // Each row settles its own conflict through the key's index: the cost
    // of a batch does not depend on how the planner would join it with the
    // stored notes (a join, planned without statistics of the growing
    // table, scanned it whole for each batch).
    const bool stored =
        Execute("BEGIN") &&
        Execute("CREATE TEMP TABLE IF NOT EXISTS qv_incoming (note_key bytea, epoch_time text, iso_date text,"
                " iso_time text, uid text, note text, showname text, fixture_id text, username text, at_ms bigint,"
                " fault_mark smallint) ON COMMIT DELETE ROWS") &&
        CopyIn("qv_incoming", rows) &&
        // A note sent again is in the log again: no longer removed.
        ExecuteParams(std::string("INSERT INTO qv_notes (source, host, note_key, ") + NoteColumns +
                          ", at_ms, fault_mark) SELECT $1, $2, note_key, " + NoteColumns +
                          ", at_ms, fault_mark FROM qv_incoming ON CONFLICT ON CONSTRAINT qv_notes_once"
                          " DO UPDATE SET removed_at = NULL WHERE qv_notes.removed_at IS NOT NULL",
                      {source, host}) &&
        ExecuteParams("SELECT pg_notify($1, $2)", {Channel, source}) && Execute("COMMIT");
    // Sent without Execute, so that m_Error still says why the upload failed and not how the
    // rollback went.
    if (!stored && m_Connection)
        PQclear(PQexec(m_Connection, "ROLLBACK"));
    return stored;
}

// Marks the source's notes with these keys and keeps the rows. Notes already removed keep their
// first removed_at, and keys the store does not have are passed over. The notice is part of the
// transaction, so listeners hear of it only once the change is committed.
bool qvCentralStore::MarkRemoved(const std::string& source, const std::vector<qvNoteKey>& keys)
{
    if (keys.empty())
        return true;
    std::string rows;
    for (const qvNoteKey& key : keys) {
        AppendCopyKey(rows, key);
        rows += '\n';
    }
    const bool marked =
        Execute("BEGIN") &&
        Execute("CREATE TEMP TABLE IF NOT EXISTS qv_gone (note_key bytea) ON COMMIT DELETE ROWS") &&
        CopyIn("qv_gone", rows) &&
        ExecuteParams("UPDATE qv_notes n SET removed_at = now() FROM qv_gone g"
                      " WHERE n.source = $1 AND n.note_key = g.note_key AND n.removed_at IS NULL",
                      {source}) &&
        ExecuteParams("SELECT pg_notify($1, $2)", {Channel, source}) && Execute("COMMIT");
    if (!marked && m_Connection)
        PQclear(PQexec(m_Connection, "ROLLBACK"));
    return marked;
}

bool qvCentralStore::CountHistory(const std::string& uid, qvCentralCounts& counts)
{
    if (!m_Connection)
        return Fail("the central store");
    const char* values[] = {uid.c_str()};
    Result result(PQexecParams(m_Connection,
                               "SELECT count(*), count(DISTINCT source) FROM qv_notes"
                               " WHERE uid = $1 AND removed_at IS NULL",
                               1, nullptr, values, nullptr, nullptr, 0));
    if (!result.Is(PGRES_TUPLES_OK))
        return Fail("the fixture's history could not be counted");
    counts.Notes = std::strtoull(PQgetvalue(result.get(), 0, 0), nullptr, 10);
    counts.Sources = std::strtoull(PQgetvalue(result.get(), 0, 1), nullptr, 10);
    return true;
}

// The where text goes into the SQL as it is, so it should hold only fixed text, with anything
// variable passed in values as $1, $2 and so on. On failure notes is left as it was; on success
// its old content is replaced.
bool qvCentralStore::FetchNotes(const std::string& where, const std::vector<std::string>& values,
                                std::vector<qvStoredNote>& notes, const char* what)
{
    if (!m_Connection)
        return Fail("the central store");
    std::vector<const char*> pointers;
    for (const std::string& value : values)
        pointers.push_back(value.c_str());
    const std::string sql =
        std::string("SELECT id, source, host, ") + NoteColumns + ", removed_at IS NOT NULL FROM qv_notes " + where;
    Result result(PQexecParams(m_Connection, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
    if (!result.Is(PGRES_TUPLES_OK))
        return Fail(what);
    notes.clear();
    for (int row = 0; row < PQntuples(result.get()); ++row)
        notes.push_back(NoteOfRow(result.get(), row));
    return true;
}

bool qvCentralStore::FetchHistory(const std::string& uid, std::vector<qvStoredNote>& notes)
{
    return FetchNotes("WHERE uid = $1 AND removed_at IS NULL ORDER BY at_ms, id", {uid}, notes,
                      "the fixture's history could not be read");
}

// Pages through the store by id: pass the last id received to get the next notes, at most limit of
// them. Removed notes come too, with their flag set. A note removed or brought back later keeps
// its id, so a reader already past it does not get it again here.
bool qvCentralStore::FetchSince(long long afterId, size_t limit, std::vector<qvStoredNote>& notes)
{
    return FetchNotes("WHERE id > $1 ORDER BY id LIMIT $2", {std::to_string(afterId), std::to_string(limit)}, notes,
                      "the central store's notes could not be read");
}

// Removed notes are counted as well, unlike in CountHistory.
bool qvCentralStore::CountAll(long long& notes)
{
    if (!m_Connection)
        return Fail("the central store");
    Result result(PQexec(m_Connection, "SELECT count(*) FROM qv_notes"));
    if (!result.Is(PGRES_TUPLES_OK))
        return Fail("the central store's notes could not be counted");
    notes = std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
    return true;
}

// The server ties LISTEN to the session, so it has to be repeated after each Open.
bool qvCentralStore::Listen()
{
    return Execute(std::string("LISTEN ") + Channel);
}

bool qvCentralStore::WaitForNotice(int timeoutMs)
{
    if (!m_Connection)
        return false;
    // Takes every queued notice at once, so a burst of uploads wakes the caller a single time.
    // Each notice is memory from libpq that has to be freed.
    const auto taken = [this] {
        bool any = false;
        while (PGnotify* notice = PQnotifies(m_Connection)) {
            any = true;
            PQfreemem(notice);
        }
        return any;
    };
    // Notices may have been read in along with an earlier command's reply. The socket would not
    // show those, and poll could wait the full time with one already here.
    if (taken())
        return true;
    pollfd socket{PQsocket(m_Connection), POLLIN, 0};
    if (socket.fd < 0 || poll(&socket, 1, timeoutMs) <= 0)
        return false;
    if (!PQconsumeInput(m_Connection)) {
        Fail("the central store's connection broke");
        return false;
    }
    // Readable data need not be a notice, so this can be false before the time is up.
    return taken();
}
