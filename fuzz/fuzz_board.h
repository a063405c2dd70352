// A small board in the fuzz target's current directory (a fresh scratch
// directory made by scripts/fuzz.sh), and the way a target runs program code
// that may end the program or wait for keys that never come.
//
// Drive C: is mapped to the scratch directory, so no DOS path a fuzzed
// input names can reach a file outside it; Shell To DOS runs /bin/true.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_exit.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"

namespace fuzzboard {

// Thrown by the end-of-program hook and by the hand-over when the input's
// keys are used up: the target's run ends there.
struct RunEnded {
    int status;
};

inline void EndHook(int status) { throw RunEnded{status}; }

inline std::string Cwd() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

inline void WriteFile(const std::string& name, std::string_view bytes) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline std::string ReadFile(const std::string& name) {
    std::string out;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// The configuration of the board; its lines end in CR LF.
inline std::string ConfigText(bool sharing, bool ems, bool backup, int descLength) {
    const char* lines[] = {"TARN-MGR.CFG", "BAK", backup ? "YES" : "NO", "ZIP", "DATE",
                           sharing ? "YES" : "NO", nullptr, ems ? "YES" : "NO", "DIR01.FMS",
                           "DIR.CAT", "BBS\\MESSAGES", "BBS\\CALLERS", "BBS\\COMMENTS",
                           "BBS\\USERS", "D:\\UPLOADS", "D:\\UPLOADS", "D:\\FILES",
                           "<ENDOFPARAMETERS>"};
    std::string text;
    for (const char* l : lines) text += (l ? std::string(l) : std::to_string(descLength)) + "\r\n";
    return text;
}

// Sets up the environment and the board's files once per process.
inline void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string dir = Cwd();
    ::setenv("TARN_DRIVE_C", dir.c_str(), 1);
    ::setenv("TARN_DRIVE_D", (dir + "/drive_d").c_str(), 1);
    ::setenv("SHELL", "/bin/true", 1);
    ::setenv("TARN_FREE_MEMORY", "400000000", 1);
    ::setenv("TARN_EMS_PAGES", "64", 1); // 1 MB: room for the largest inputs
    ::unsetenv("NO_COLOR");
    ::mkdir("BBS", 0755);
    ::mkdir("drive_d", 0755);
    ::mkdir("drive_d/UPLOADS", 0755);
    ::mkdir("drive_d/FILES", 0755);
    for (const char* f : {"DIR.CAT", "BBS/MESSAGES", "BBS/CALLERS", "BBS/COMMENTS", "BBS/USERS"})
        WriteFile(f, "");
    WriteFile("drive_d/UPLOADS/GAME.ZIP", "PK\x05\x06" + std::string(18, '\0'));
    SetEndProgramHook(EndHook);
}

} // namespace fuzzboard

// ---- Running the whole program ----

#include "console/keys.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "shell/startup.h"

#include <vector>

namespace fuzzboard {

// The key a fuzzed byte stands for: the first codes are the keys the menus,
// editor and forms act on; the rest are printable characters.
inline KeyText KeyOfByte(uint8_t b) {
    static const int keys[] = {
        Key::Enter, Key::Esc, Key::Up, Key::Down, Key::Left, Key::Right, Key::PgUp, Key::PgDn,
        Key::Home, Key::End, Key::Tab, Key::ShiftTab, Key::F10, Key::F9, Key::Ins, Key::Del,
        Key::Backspace, Key::CtrlL, Key::CtrlB, Key::CtrlT, Key::CtrlPgUp, Key::CtrlPgDn,
        Key::AltLetter('F'), Key::AltLetter('R'), Key::AltLetter('E'), Key::AltLetter('S'),
        Key::AltLetter('V'), Key::AltLetter('T'), Key::AltLetter('C'), Key::AltLetter('W'),
        Key::AltLetter('X'), Key::AltLetter('A'), Key::AltLetter('D'), Key::AltLetter('N'),
        Key::AltLetter('L'), Key::AltLetter('U'), Key::AltDigit('1'), Key::Enter, Key::Esc,
        Key::Down, Key::Enter, Key::Esc, Key::Down, Key::Up};
    constexpr uint8_t count = sizeof keys / sizeof keys[0];
    const int code = b < count ? keys[b] : 32 + (b - count) % 95;
    if (code > 0) return KeyText(1, static_cast<char>(code));
    return KeyText{'\0', static_cast<char>(-code)};
}

// Runs the program on the board with the keys of `keys`, one handed over
// each time it waits; returns its exit status, or -1 when the keys were
// used up first.
inline int RunProgram(std::string_view keys) {
    OpenConsole(ConsoleKind::Headless);
    size_t at = 0;
    headless::SetHandOver([&] {
        if (at >= keys.size()) throw RunEnded{-1};
        headless::PushKey(KeyOfByte(static_cast<uint8_t>(keys[at++])));
    });
    int status = -1;
    try {
        char arg0[] = "tarn-mgr";
        char* argv[] = {arg0, nullptr};
        status = TarnMain(1, argv);
    } catch (const RunEnded& e) {
        status = e.status;
    }
    headless::SetHandOver(nullptr);
    UnloadListing();
    if (EmsHandle() > 0) EmsRelease();
    return status;
}

} // namespace fuzzboard
