#include "platform/key_table.h"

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
    {"kcuu1", -72},  {"kcud1", -80},  {"kcub1", -75},  {"kcuf1", -77},  {"khome", -71},
    {"kend", -79},   {"kpp", -73},    {"knp", -81},    {"kich1", -82},  {"kdch1", -83},
    {"ka1", -71},    {"ka3", -73},    {"kc1", -79},    {"kc3", -81},    {"kfnd", -71},
    {"kslt", -79},   {"kcbt", -15},   {"kent", 13},    {"kf1", -59},    {"kf2", -60},
    {"kf3", -61},    {"kf4", -62},    {"kf5", -63},    {"kf6", -64},    {"kf7", -65},
    {"kf8", -66},    {"kf9", -67},    {"kf10", -68},   {"kf11", -133},  {"kf12", -134},
    {"kPRV5", -132}, {"kNXT5", -118}, {"kLFT5", -115}, {"kRIT5", -116}, {"kHOM5", -119},
    {"kEND5", -117},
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
