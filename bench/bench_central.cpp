// The central store on a real PostgreSQL server with its own settings
// (durable commits), started for the run in a temporary folder and
// stopped after (run it in a private network namespace: the server has
// no TCP port anyway):
//   unshare -rn sh -c 'ip link set lo up; build/bench/bench_central [upload]'
// Prints: a 1,000,000-note log uploaded; a fixture's history over
// 10,000,000 stored notes, at the server and read back; a note on disk
// until a listener of the store has read it, with and without the
// uploader told of the write.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <libpq-fe.h>
#include <random>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "central/qvCentralStore.h"
#include "central/qvCentralSync.h"
#include "central/qvCentralUploader.h"
#include "log/qvLogBytes.h"
#include "log/qvNoteLine.h"

namespace {

// Holds the server's data and the show's log. main deletes the whole folder before a run and after
// a complete one, so nothing else may be kept there.
const std::string Folder = "/tmp/qv-bench-central";

// Runs the server script through the shell with a command such as "start" and the server's folder.
// True only when the script exits with 0.
bool Server(const std::string& command)
{
    return std::system(("QV_PG_DURABLE=1 sh " QV_PG_SERVER " " + command + " " + Folder + "/server").c_str()) == 0;
}

// libpq takes a host that begins with a slash as the folder of a Unix socket, so the connection
// needs no network.
std::string Target()
{
    return "host=" + Folder + "/server user=qv dbname=postgres";
}

// Accepts statements with and without result rows. A failure is printed and the run goes on, so
// figures that follow such a line may rest on missing data.
void Exec(qvCentralStore& store, const std::string& sql)
{
    PGresult* result = PQexec(store.Connection(), sql.c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
        std::printf("failed: %s: %s\n", sql.c_str(), PQerrorMessage(store.Connection()));
    PQclear(result);
}

// A tour's log: about 2,000 fixtures, a message of 10 to 80 characters.
void WriteLog(const std::string& path, size_t count)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    // A fixed seed gives the same random sequence in each run, which keeps runs comparable.
    std::mt19937 random(5);
    long long seconds = 1600000000;
    for (size_t i = 0; i < count; ++i) {
        const std::string line = MakeNoteLine(random, seconds) + "\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
}

void MeasureUpload(qvCentralStore& store)
{
    const std::string log = Folder + "/show/FixtureNotesLog.csv";
    WriteLog(log, 1000000);
    qvCentralSync sync(log, "Summer Tour", "bench");
    qvCentralSync::Pass pass;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // std::clock counts the processor time of this process. The server is a process of its own, so
    // its work shows up in the elapsed time but not here.
    const std::clock_t cpu = std::clock();
    const bool sent = sync.Run(store, pass, error);
    std::printf("1,000,000-note log uploaded: %.2f s (%.2f s of it this program's processor time), %zu notes "
                "sent%s (target <= 15 s)\n",
                SecondsSince(start), static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC, pass.NotesSent,
                sent ? "" : (", failed: " + error).c_str());
    // The same sync runs again over an unchanged log, so this is the cost of finding out that
    // there is nothing to send.
    const auto again = std::chrono::steady_clock::now();
    sync.Run(store, pass, error);
    std::printf("a pass with nothing new: %.3f s\n", SecondsSince(again));
}

// Ten million notes in all (the log's million and nine made at the server),
// over 50 shows and 20,000 fixtures.
void MeasureHistory(qvCentralStore& store)
{
    auto start = std::chrono::steady_clock::now();
    // Zero means no limit. It holds for this connection, where the inserts of a million rows each
    // may take long.
    Exec(store, "SET statement_timeout = 0");
    // Nine batches: 1 to 1,000,000, then 1,000,001 to 2,000,000, up to 9,000,000. The ranges don't
    // overlap, so each g, and with it each note_key, is made once.
    for (long long from = 1; from <= 9000000; from += 1000000)
        Exec(store, "INSERT INTO qv_notes (source, host, note_key, epoch_time, iso_date, iso_time, uid, note,"
                    " showname, fixture_id, username, at_ms, fault_mark)"
                    " SELECT 'show ' || (g % 50), 'bench', sha256(int8send(g)), (1500000000000 + g * 1000)::text,"
                    " '2026-01-01', '12:00:00', '7B70-' || lpad(upper(to_hex(g % 20000)), 8, '0'),"
                    " 'lamp flickers on channel ' || (g % 512), 'show ' || (g % 50), (g % 500)::text, 'tech',"
                    " 1500000000000 + g * 1000, (g % 3)::smallint FROM generate_series(" +
                        std::to_string(from) + "::bigint, " + std::to_string(from + 999999) + "::bigint) g");
    // Refreshes the planner's statistics after the bulk insert; with old ones it could pick a poor
    // plan for the query measured below.
    Exec(store, "ANALYZE qv_notes");
    long long all = 0;
    store.CountAll(all);
    std::printf("%lld notes stored (made at the server in %.0f s)\n", all, SecondsSince(start));
    // Hex 1234 is 4660, so this UID gets the rows where g % 20000 is 4660: 9,000,000 / 20,000 =
    // 450 of the notes made at the server.
    const std::string uid = "7B70-00001234";
    // Start values that the first measurement will undercut. The units differ: the server's time
    // is in milliseconds, the read in seconds, which is why just the latter is multiplied by 1000
    // when printed.
    double fastestServer = 1e9, fastestRead = 1e9;
    size_t notes = 0;
    for (int i = 0; i < 5; ++i) {
        // EXPLAIN with ANALYZE really runs the query and reports the server's own time, without
        // sending the rows to the client.
        PGresult* plan = PQexec(store.Connection(),
                                ("EXPLAIN (ANALYZE, FORMAT JSON) SELECT id, source, host, epoch_time, iso_date,"
                                 " iso_time, uid, note, showname, fixture_id, username, removed_at IS NOT NULL"
                                 " FROM qv_notes WHERE uid = '" + uid + "' AND removed_at IS NULL ORDER BY at_ms, id")
                                    .c_str());
        const std::string json = PQresultStatus(plan) == PGRES_TUPLES_OK ? PQgetvalue(plan, 0, 0) : "";
        PQclear(plan);
        // The searched text is 18 characters long, which is the 18 skipped below; atof then reads
        // up to the first character that is not part of the number. If the query failed, json is
        // empty and the best time stays as it was.
        const size_t at = json.find("\"Execution Time\": ");
        if (at != std::string::npos)
            fastestServer = std::min(fastestServer, std::atof(json.c_str() + at + 18));
        std::vector<qvStoredNote> history;
        // The clock starts anew here, so this time covers the whole way: the query, the transfer
        // and the filling of history.
        start = std::chrono::steady_clock::now();
        store.FetchHistory(uid, history);
        fastestRead = std::min(fastestRead, SecondsSince(start));
        notes = history.size();
        qvCentralCounts counts;
        store.CountHistory(uid, counts);
    }
    std::printf("a fixture's history (%zu notes of %lld): %.2f ms at the server (target <= 20 ms), %.1f ms read "
                "into the program (best of 5)\n",
                notes, all, fastestServer, fastestRead * 1000);
}

void MeasureArrival(const std::string& target)
{
    const std::string log = Folder + "/show/FixtureNotesLog.csv";
    // A connection of its own, listening before the first note is written, so that no notice of a
    // measured note comes too early to be heard.
    qvCentralStore listener;
    listener.Open(target, "bench-listener");
    listener.Listen();
    // Uses the log, show and host names of MeasureUpload, whose million notes are already stored
    // when this runs.
    qvCentralUploader uploader(target, log, "Summer Tour", "bench");
    uploader.Start();
    // Gives the uploader time to settle, so that its first work does not fall into the time of the
    // first note.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (bool told : {true, false}) {
        double worst = 0, total = 0;
        const int notes = 10;
        for (int i = 0; i < notes; ++i) {
            // The highest id before the write, or 0 in an empty table. A row above it is taken for
            // the new note, which holds as long as nobody else writes to the store.
            long long last = 0;
            PGresult* max = PQexec(listener.Connection(), "SELECT coalesce(max(id), 0) FROM qv_notes");
            last = std::atoll(PQgetvalue(max, 0, 0));
            PQclear(max);
            qvNoteFields note;
            // Keeps the two rounds apart: note 3 gets 1800000003 when told and 1800000103 when
            // found, so no two of the twenty share a moment.
            qvSetNoteMoment(note, 1800000000 + i + (told ? 0 : 100));
            note[qvNOTE_UID] = "7A70-FFFFFF00";
            note[qvNOTE_MESSAGE] = "arrival " + std::to_string(i) + (told ? " told" : " found");
            const std::string line = qvNoteLine(note);
            const auto start = std::chrono::steady_clock::now();
            FILE* out = std::fopen(log.c_str(), "ab");
            std::fwrite(line.data(), 1, line.size(), out);
            // Closing flushes the line to the file. It has to come before Poke, or the uploader
            // could look and find nothing new.
            std::fclose(out);
            if (told)
                uploader.Poke();
            std::vector<qvStoredNote> arrived;
            // A notice alone does not end the wait; a fetched row does. A wait that runs out, or a
            // notice before the row can be read, leads to another turn.
            while (arrived.empty()) {
                listener.WaitForNotice(5000);
                listener.FetchSince(last, 10, arrived);
            }
            const double took = SecondsSince(start);
            total += took;
            worst = std::max(worst, took);
            // A pause between notes that is not part of the figures, as took is already set.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        std::printf("a note on disk until a listener has read it, %s: mean %.3f s, worst %.3f s over %d "
                    "(target <= 2 s)\n",
                    told ? "the uploader told of the write (the logger)" : "found by the uploader's own look",
                    total / notes, worst, notes);
    }
    // Stopped while the server is still up; main shuts the server down after this returns.
    uploader.Stop();
}

} // namespace

// With "upload", only the upload is measured.
int main(int argc, char** argv)
{
    const bool uploadOnly = argc > 1 && std::string(argv[1]) == "upload";
    // Line buffering shows each result as soon as its line is complete, also when the output goes
    // to a file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Clears what an interrupted run may have left, so the server starts without old notes.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder + "/show");
    if (!Server("start")) {
        std::printf("the server did not start\n");
        return 1;
    }
    {
        // The block ends this connection before the arrival test opens its own and before the
        // server is stopped.
        qvCentralStore store;
        if (!store.Open(Target(), "bench")) {
            std::printf("%s\n", store.GetError().c_str());
            // The server is a separate process and would go on running after this program's exit,
            // so it is stopped on this path too.
            Server("stop");
            return 1;
        }
        MeasureUpload(store);
        if (!uploadOnly)
            MeasureHistory(store);
    }
    if (!uploadOnly)
        MeasureArrival(Target());
    Server("stop");
    std::filesystem::remove_all(Folder);
    return 0;
}
