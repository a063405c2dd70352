#include "platform/key_table.h"

#include "platform/key_codes.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct NamedKey {
    const char* capability;
    int key;
};

// The description's key sequences that the program knows. Matched before
// the generic forms, so that a terminal's own oddities (the Linux console's
// Esc Tab for Shift-Tab, the ANSI Esc [ L for Ins, vt100's Esc O x for F10)
// are read as the terminal means them.
const NamedKey DescribedKeys[] = {
    {"kcuu1", Key::Up},        {"kcud1", Key::Down},      {"kcub1", Key::Left},
    {"kcuf1", Key::Right},     {"khome", Key::Home},      {"kend", Key::End},
    {"kpp", Key::PgUp},        {"knp", Key::PgDn},        {"kich1", Key::Ins},
    {"kdch1", Key::Del},       {"ka1", Key::Home},        {"ka3", Key::PgUp},
    {"kc1", Key::End},         {"kc3", Key::PgDn},        {"kfnd", Key::Home},
    {"kslt", Key::End},        {"kcbt", Key::ShiftTab},   {"kent", Key::Enter},
    {"kf1", Key::F1},          {"kf2", Key::F2},          {"kf3", Key::F3},
    {"kf4", Key::F4},          {"kf5", Key::F5},          {"kf6", Key::F6},
    {"kf7", Key::F7},          {"kf8", Key::F8},          {"kf9", Key::F9},
    {"kf10", Key::F10},        {"kf11", Key::F11},        {"kf12", Key::F12},
    {"kPRV5", Key::CtrlPgUp},  {"kNXT5", Key::CtrlPgDn},  {"kLFT5", Key::CtrlLeft},
    {"kRIT5", Key::CtrlRight}, {"kHOM5", Key::CtrlHome},  {"kEND5", Key::CtrlEnd},
};

} // namespace

KeyTable TerminalKeyTable() {
    KeyTable table;
    for (const auto& k : DescribedKeys) {
        char* s = tigetstr(const_cast<char*>(k.capability));
        if (!s || s == reinterpret_cast<char*>(-1) || s[0] != '\033' || s[1] == '\0') continue;
        std::u32string seq;
        for (const char* c = s; *c; ++c) seq.push_back(char32_t(static_cast<unsigned char>(*c)));
        table.push_back({std::move(seq), k.key});
    }
    return table;
}

KeyTable TerminalKeyTableFor(const std::string& term) {
    TERMINAL* previous = cur_term;
    int fd = open("/dev/null", O_WRONLY);
    int err = 0;
    KeyTable table;
    if (setupterm(term.c_str(), fd, &err) == OK) {
        table = TerminalKeyTable();
        del_curterm(cur_term);
    }
    if (fd >= 0) close(fd);
    set_curterm(previous);
    return table;
}
