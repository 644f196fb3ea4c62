/*
 * Starts helper programs, collects what they print and waits for their exit codes. A test that
 * asks Spawn for a pipe should call ReadToEnd before WaitExit, since a helper blocks once the pipe
 * is full and would then never exit. Lines splits the collected text for comparison.
 */
#ifndef QV_TESTS_PROCESS_SUPPORT_H
#define QV_TESTS_PROCESS_SUPPORT_H

// Helper processes for the tests of a log shared by several programs.

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Returns -1 when the helper can't be started. The first argument must be a path, as PATH isn't
// searched. With stdoutPipe, the caller owns the read end, which ReadToEnd closes.
inline pid_t Spawn(const std::vector<std::string>& arguments, int* stdoutPipe = nullptr,
            const std::vector<std::string>& extraEnvironment = {})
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
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    // Each is a NAME=VALUE string, borrowed only until posix_spawn returns.
    for (const std::string& variable : extraEnvironment)
        environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (stdoutPipe) {
        // While this process kept its own write end open, ReadToEnd would never see the end of the
        // pipe.
        close(fds[1]);
        *stdoutPipe = fds[0];
    }
    return pid;
}

// Everything a helper writes to the pipe, until it closes it.
inline std::string ReadToEnd(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

inline int WaitExit(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    // A helper killed by a signal gives -1, which no exit code can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::string> Lines(const std::string& bytes)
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
    // An unfinished last line fails the test and isn't returned: "a\nb" gives just "a".
    EXPECT_TRUE(current.empty()) << "a line without its line feed: " << current;
    return lines;
}

#endif
