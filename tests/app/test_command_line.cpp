/*
 * Runs the command line parser inside the test process and looks at what it decided and what it
 * printed. Parse builds an argument array like the one main receives and gives the parser two
 * temporary files in place of standard output and error, which ReadBack then turns into strings.
 * The cases fall into lines that end the program at once with an exit code and lines that let it
 * start with a log path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/qvCommandLine.h"

namespace {

// The stream stands at its end after the parser has written, so it is rewound first. It is closed
// here, which also deletes a tmpfile, so a stream can be read back once.
std::string ReadBack(FILE* stream)
{
    std::rewind(stream);
    std::string text;
    // An int is needed to tell the byte 0xFF from EOF.
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

struct Outcome {
    qvCommandLine Result;
    std::string Out;
    std::string Err;
};

Outcome Parse(std::vector<std::string> arguments)
{
    // The program name takes the first place. It is inserted before any pointer is taken, because
    // inserting moves the strings.
    arguments.insert(arguments.begin(), "QavlonRIQ");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The array ends with a null pointer as in main, and the count passed on leaves it out.
    argv.push_back(nullptr);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    Outcome outcome;
    outcome.Result = qvParseCommandLine(static_cast<int>(arguments.size()), argv.data(), out, err);
    outcome.Out = ReadBack(out);
    outcome.Err = ReadBack(err);
    return outcome;
}

std::string WorkingFolder()
{
    char buffer[4096];
    // Gives an empty string if the folder cannot be read.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(CommandLine, HelpVersionAndWrongLinesAreAnsweredWithoutStarting)
{
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        const char* OnOut; // expected in standard output, or nullptr for nothing there
        const char* OnErr;
    };
    // Answers that were asked for go to standard output with code 0, wrong lines to standard error
    // with code 2, and the other stream must stay empty.
    const Case cases[] = {
        {{"--version"}, 0, "QavlonRIQ " , nullptr},
        {{"--help"}, 0, "Usage: QavlonRIQ", nullptr},
        {{"-h"}, 0, "--log", nullptr},
        {{"--bogus"}, 2, nullptr, "Usage: QavlonRIQ"},
        {{"--log"}, 2, nullptr, "Usage: QavlonRIQ"},
        {{"a.csv", "b.csv"}, 2, nullptr, "Usage: QavlonRIQ"},
        {{"--log", "a.csv", "b.csv"}, 2, nullptr, "not both"},
    };
    for (const Case& c : cases) {
        const std::string line = c.Arguments.front();
        const Outcome outcome = Parse(c.Arguments);
        EXPECT_TRUE(outcome.Result.Exit) << line;
        EXPECT_EQ(outcome.Result.ExitCode, c.ExitCode) << line;
        if (c.OnOut)
            EXPECT_NE(outcome.Out.find(c.OnOut), std::string::npos) << line << ": " << outcome.Out;
        else
            EXPECT_EQ(outcome.Out, "") << line;
        if (c.OnErr)
            EXPECT_NE(outcome.Err.find(c.OnErr), std::string::npos) << line << ": " << outcome.Err;
        else
            EXPECT_EQ(outcome.Err, "") << line;
    }
    EXPECT_NE(Parse({"--bogus"}).Err.find("bogus"), std::string::npos);
}

TEST(CommandLine, ALogGivenEitherWayIsOpenedByItsAbsolutePath)
{
    const std::string here = WorkingFolder();
    // Relative names are completed with the working folder, absolute ones stay as they are, and no
    // argument gives an empty path. The test creates none of these files.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, ""},
        {{"show.csv"}, here + "/show.csv"},
        {{"--log", "show.csv"}, here + "/show.csv"},
        {{"--log=/srv/tour/FixtureNotesLog.csv"}, "/srv/tour/FixtureNotesLog.csv"},
        {{"/srv/tour/Bühne Süd.csv"}, "/srv/tour/Bühne Süd.csv"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Parse(c.first);
        EXPECT_FALSE(outcome.Result.Exit);
        EXPECT_EQ(outcome.Result.LogPath.utf8_string(), c.second);
        EXPECT_EQ(outcome.Out + outcome.Err, "");
    }
}

} // namespace
