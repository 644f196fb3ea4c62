#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "log/qvLogFile.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& arguments, int* stdoutPipe = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (stdoutPipe) {
        if (pipe(fds) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (stdoutPipe) {
        close(fds[1]);
        *stdoutPipe = fds[0];
    }
    return pid;
}

int WaitExit(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string current;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    EXPECT_TRUE(current.empty()) << "a line without its line feed: " << current;
    return lines;
}

TEST(LogProcesses, ConcurrentAppendsWriteEveryNoteExactlyOnce)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    const int perProcess = 1500;
    std::vector<pid_t> writers;
    for (const char* tag : {"alpha", "beta", "gamma"})
        writers.push_back(Spawn({QV_LOG_WRITER, "append", path, std::to_string(perProcess), tag}));
    for (pid_t pid : writers) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitExit(pid), 0);
    }
    std::map<std::string, int> seen;
    for (const std::string& line : Lines(ReadBytes(path))) {
        // Timestamp,,,TAG,"note N of TAG, with a comma",,,
        ++seen[line];
        const size_t uidStart = line.find(",,,") + 3;
        const std::string tag = line.substr(uidStart, line.find(',', uidStart) - uidStart);
        EXPECT_NE(line.find("\"note "), std::string::npos) << line;
        EXPECT_NE(line.find(" of " + tag + ", with a comma\",,,"), std::string::npos) << line;
    }
    EXPECT_EQ(seen.size(), 3u * perProcess);
    for (const auto& [line, count] : seen)
        EXPECT_EQ(count, 1) << line;
    EXPECT_FALSE(std::filesystem::exists(folder.File("FixtureNotesLog.lck")));
}

TEST(LogProcesses, AKilledRewriteLeavesTheOldOrTheNewFileWhole)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    std::mt19937 random(5);
    std::set<size_t> sizes;
    for (int round = 0; round < 12; ++round) {
        int out = -1;
        const pid_t pid = Spawn({QV_LOG_WRITER, "rewrite", path}, &out);
        ASSERT_GT(pid, 0);
        char ready[8] = {};
        ASSERT_GT(read(out, ready, sizeof ready), 0);
        close(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        kill(pid, SIGKILL);
        WaitExit(pid);
        const std::vector<std::string> lines = Lines(ReadBytes(path));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], qvLOG_HEADER);
        const size_t notes = lines.size() - 1;
        EXPECT_TRUE(notes == 50 || notes == 4000) << notes << " notes in round " << round;
        const std::string tag = notes == 50 ? "small" : "large";
        for (size_t i = 1; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], std::to_string(1000 + i - 1) + ",,," + tag + ",\"note " + std::to_string(i - 1) +
                                    " of " + tag + ", with a comma\",,,")
                << round;
        sizes.insert(notes);
        // The killed writer may leave its lock and a temporary file: the
        // next writer recovers the lock once it is stale; here it is cleared.
        std::filesystem::remove(folder.File("FixtureNotesLog.lck"));
    }
}

} // namespace
