// A small board in a scratch directory for whole-program scenarios: the
// configuration, empty board files and two download directories.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "support/scenario.h"

// Owns one temporary directory, filled by the constructor and deleted with everything in it by the
// destructor.
class ScratchBoard {
public:
    ScratchBoard() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-shell.XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        for (const char* f : {"DIR01.FMS", "DIR.CAT", "MESSAGES.DAT", "CALLERS.DAT", "COMMENTS.TXT",
                              "USERS.DAT"})
            Write(f, "");
        std::filesystem::create_directory(dir_ + "/UPLOADS");
        std::filesystem::create_directory(dir_ + "/FILES");
        WriteConfig("TARN-MGR.CFG", ConfigLines());
    }
    ~ScratchBoard() {
        std::error_code ec;
        // The error_code form reports failure without throwing, which matters in a destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would delete the same directory a second time, while the other object was still using
    // it.
    ScratchBoard(const ScratchBoard&) = delete;
    ScratchBoard& operator=(const ScratchBoard&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The lines of a valid configuration named `name` (line 0).
    static std::vector<std::string> ConfigLines(const std::string& name = "TARN-MGR.CFG") {
        // The comment line is entry 0 of the vector and the name entry 1, so tests that alter a
        // setting by index count from there.
        return {"; tarn-mgr test board", name, "BAK", "YES ; keep a copy", "ZIP", "DATE", "NO", "44",
                "NO", "DIR01.FMS", "DIR.CAT", "MESSAGES.DAT", "CALLERS.DAT", "COMMENTS.TXT",
                "USERS.DAT", "FILES", "UPLOADS", "FILES", "<ENDOFPARAMETERS>"};
    }

    void Write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps CR LF pairs and other bytes exactly as given. An existing file is
        // replaced.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    void WriteConfig(const std::string& name, const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        Write(name, text);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string; Exists tells the two apart.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ScenarioOptions Options(std::vector<std::string> args = {},
                            std::vector<std::pair<std::string, std::string>> env = {}) const {
        ScenarioOptions o;
        o.dir = dir_;
        o.args = std::move(args);
        o.env = std::move(env);
        // A fixed figure keeps the program's output independent of the host's memory, unless the
        // caller has chosen one.
        if (!HasEnv(o.env, "TARN_FREE_MEMORY")) o.env.emplace_back("TARN_FREE_MEMORY", "654321");
        return o;
    }

private:
    static bool HasEnv(const std::vector<std::pair<std::string, std::string>>& env, const char* name) {
        for (const auto& e : env)
            if (e.first == name) return true;
        return false;
    }
    std::string dir_;
};

// A listing of `count` entry lines of the board's width (80 characters).
inline std::string Listing(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        // Adding 10000 and dropping the first digit pads the number with zeros: 3 gives 10003,
        // then 0003, so FILE0003.ZIP. Names stay distinct for counts up to 9999.
        std::string line = "FILE" + std::to_string(10000 + i).substr(1) + ".ZIP";
        line.resize(80, ' ');
        text += line + "\r\n";
    }
    return text;
}

// The whole program on the board.
inline int RunTarn(int argc, char** argv) { return TarnMain(argc, argv); }
