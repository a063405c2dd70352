/*
 * Checks which arguments make ReadCommandLine end the program with a text and which let start-up
 * go on, with Read turning each list of strings into argc and argv.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Taking args by value keeps the writable pointers in argv valid until the call returns; argc
// counts the program name, so an empty list gives 1.
CommandLineAnswer Read(std::vector<std::string> args) {
    std::vector<char*> argv;
    static std::string name = "tarn-mgr";
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    CommandLineAnswer help = Read({"--help"});
    EXPECT_TRUE(help.end);
    EXPECT_EQ(help.status, 0);
    EXPECT_FALSE(help.toError);
    for (const char* part : {"/B", "TARN-MGR.CFG", "TARN_DRIVE_A", "TARN_EMS_PAGES", "ESCDELAY", "NO_COLOR",
                             "Alt+letter", "F10", "F1 ", "Esc ", "Exit Save", "TARN_MOUSE",
                             "at least 80 x 24."})
        EXPECT_NE(help.text.find(part), std::string::npos) << part;

    // --version must be found even after /B, which alone does not end the program.
    CommandLineAnswer version = Read({"/B", "--version"});
    EXPECT_TRUE(version.end);
    // rfind from position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(version.text.rfind("tarn-mgr 2.", 0), 0u);

    CommandLineAnswer unknown = Read({"--colour"});
    EXPECT_TRUE(unknown.end);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.toError);
    EXPECT_EQ(unknown.text.rfind("tarn-mgr: unknown option --colour", 0), 0u);
    EXPECT_NE(unknown.text.find("Usage:"), std::string::npos);

    // The old command line keeps its meaning: start-up reads it.
    for (auto args : {std::vector<std::string>{}, {"/B"}, {"/b", "extra"}, {"-x"}})
        EXPECT_FALSE(Read(args).end);
}

} // namespace
