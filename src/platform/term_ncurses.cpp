// The real terminal through ncursesw.
//
// Output: the grid is kept as CP437 bytes and attributes; each code goes out
// through one table (built at start-up) as its Unicode glyph, or, where the
// locale cannot show that glyph in one cell, as the terminal's line-drawing
// character or a plain ASCII stand-in. Attributes become colour pairs (DOS
// colour order, 16 colours where the terminal has them, bold for bright
// foregrounds on 8-colour terminals) or, on a monochrome terminal, reverse,
// bold and underline.
//
// Input: keys are read a burst at a time without blocking; the waits block
// in poll() on the terminal and a wake-up pipe, so an idle program costs no
// processor time. Signals only set flags and write to the pipe; the screen
// work they ask for (repaint after a resize here; ending the program, or
// asking first, through the console's end-signal routine) happens in the
// key loop. Crash signals restore the terminal with
// async-signal-safe writes and then let the crash go on.
#include "platform/term_ncurses.h"

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/key_table.h"
#include "platform/program_exit.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <algorithm>
#include <vector>
#include <string>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---- signals ---------------------------------------------------------------

volatile sig_atomic_t pendingResize = 0; // SIGWINCH
int wakeFd[2] = {-1, -1};
termios savedTermios;
bool haveSavedTermios = false;
char restoreSeq[256];
size_t restoreLen = 0;

// Ctrl-\ (SIGQUIT) asks for a core dump; it gets one, with the terminal restored.
const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction oldCrash[sizeof CrashSignals / sizeof CrashSignals[0]];

// Async-signal-safe: only write() and tcsetattr().
void EmergencyRestore() {
    if (restoreLen > 0) {
        ssize_t n = write(STDOUT_FILENO, restoreSeq, restoreLen);
        (void)n;
    }
    if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

void Wake() {
    if (wakeFd[1] >= 0) {
        char b = 1;
        ssize_t n = write(wakeFd[1], &b, 1);
        (void)n;
    }
}

void OnResize(int) {
    pendingResize = 1;
    Wake();
}

void OnCrash(int sig) {
    EmergencyRestore();
    for (size_t i = 0; i < std::size(CrashSignals); ++i)
        if (CrashSignals[i] == sig) sigaction(sig, &oldCrash[i], nullptr);
    // Delivered again when the handler returns (blocked until then), now to
    // the old handler: a crash still ends the program the way it would have.
    raise(sig);
}

void InstallSignals() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    SetEndSignalWake(wakeFd[1], EmergencyRestore);
    CatchEndSignals(); // SIGINT, SIGTERM, SIGHUP: events of the key loop (terminal.h)
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = OnCrash;
    for (size_t i = 0; i < std::size(CrashSignals); ++i) sigaction(CrashSignals[i], &sa, &oldCrash[i]);
}

bool HasCap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s && s != reinterpret_cast<char*>(-1) && *s;
}

void AppendCap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    size_t n = std::strlen(s);
    if (restoreLen + n >= sizeof restoreSeq) return;
    std::memcpy(restoreSeq + restoreLen, s, n);
    restoreLen += n;
}

// ---- keys ------------------------------------------------------------------

// DECSCUSR, the cursor shape: from the description's Ss (and Se to put
// the terminal's own shape back), or the plain sequence where the
// description lacks them but the terminal is known to take it.
std::string CursorShapeSeq(int shape) {
    char* ss = tigetstr(const_cast<char*>("Ss"));
    if (ss && ss != reinterpret_cast<char*>(-1)) {
        char* s = tiparm(ss, shape);
        return s ? s : "";
    }
    const char* term = std::getenv("TERM");
    std::string t = term ? term : "";
    bool known = std::getenv("TMUX") || t.rfind("xterm", 0) == 0 || t.rfind("tmux", 0) == 0 ||
                 t.rfind("rxvt", 0) == 0 || t.rfind("alacritty", 0) == 0 || t.rfind("foot", 0) == 0;
    return known ? "\033[" + std::to_string(shape) + " q" : "";
}

// The terminal's own cursor shape, for the shell and the end.
void RestoreCursorShape() {
    char* se = tigetstr(const_cast<char*>("Se"));
    std::string s = se && se != reinterpret_cast<char*>(-1) ? std::string(se) : CursorShapeSeq(0);
    if (s.empty()) return;
    std::fputs(s.c_str(), stdout);
    std::fflush(stdout);
}

void AppendCursorRestore() {
    char* se = tigetstr(const_cast<char*>("Se"));
    if (se && se != reinterpret_cast<char*>(-1)) {
        AppendCap("Se");
        return;
    }
    std::string s = CursorShapeSeq(0);
    if (s.empty() || restoreLen + s.size() >= sizeof restoreSeq) return;
    std::memcpy(restoreSeq + restoreLen, s.data(), s.size());
    restoreLen += s.size();
}

// Milliseconds to wait for the rest of an escape sequence (ESCDELAY, else 25).
int EscDelayMs() {
    const char* v = std::getenv("ESCDELAY");
    if (!v || !*v) return 25;
    int ms = std::atoi(v);
    return ms < 0 ? 0 : ms > 2000 ? 2000 : ms;
}

// ---- mouse -----------------------------------------------------------------

// Button presses and releases (1000) in the SGR form (1006), which reports
// any cell and never sends raw bytes above 127.
constexpr char MouseOnSeq[] = "\033[?1000h\033[?1006h";
constexpr char MouseOffSeq[] = "\033[?1006l\033[?1000l";

// The mouse is asked for where the terminal can report it (its description
// knows mouse reports, or it is one of the kinds that speak xterm's), unless
// TARN_MOUSE=0 keeps the terminal's own use of the mouse.
bool WantMouse() {
    const char* v = std::getenv("TARN_MOUSE");
    if (v && std::strcmp(v, "0") == 0) return false;
    if (HasCap("kmous")) return true;
    const char* term = std::getenv("TERM");
    std::string t = term ? term : "";
    for (const char* kind : {"xterm", "tmux", "screen", "rxvt", "vte", "kitty", "alacritty", "foot"})
        if (t.rfind(kind, 0) == 0) return true;
    return std::getenv("TMUX") != nullptr;
}

void WriteSeq(const char* s) {
    std::fputs(s, stdout);
    std::fflush(stdout);
}

// ---- attributes ------------------------------------------------------------

constexpr short DosToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Palette { Mono, Eight, Sixteen };

struct Look {
    attr_t attrs;
    short pair;
};

Look MonoLook(uint8_t a) {
    int fg = a & 7, bg = (a >> 4) & 7;
    attr_t bold = (a & 8) ? A_BOLD : A_NORMAL;
    if (bg != 0) return {A_REVERSE | bold, 0};
    if (fg == 0) return {bold ? A_NORMAL : A_DIM, 0}; // dark grey, black: shadows
    if (fg == 1) return {A_UNDERLINE | bold, 0};
    return {bold, 0};
}

Look ColourLook(uint8_t a, Palette p) {
    if (p == Palette::Sixteen) return {A_NORMAL, short(a)}; // pair n is background n/16, foreground n%16
    return {(a & 8) ? A_BOLD : A_NORMAL, short(((a >> 4) & 7) * 8 + (a & 7))};
}

void InitPairs(Palette p) {
    if (p == Palette::Sixteen) {
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int n = 1; n < 256; ++n) {
            int fg = n & 15, bg = n >> 4;
            init_pair(short(n), short(DosToAnsi[fg & 7] + (fg & 8)), short(DosToAnsi[bg & 7] + (bg & 8)));
        }
    } else {
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int n = 1; n < 64; ++n) init_pair(short(n), DosToAnsi[n & 7], DosToAnsi[n >> 3]);
    }
}

// ---- glyphs ----------------------------------------------------------------

struct Glyph {
    bool wide;
    wchar_t wc;
    chtype narrow;
};

chtype BoxAcs(uint8_t shape) {
    switch (shape) {
    case BoxLeft | BoxRight: return ACS_HLINE;
    case BoxUp | BoxDown: return ACS_VLINE;
    case BoxDown | BoxRight: return ACS_ULCORNER;
    case BoxDown | BoxLeft: return ACS_URCORNER;
    case BoxUp | BoxRight: return ACS_LLCORNER;
    case BoxUp | BoxLeft: return ACS_LRCORNER;
    case BoxUp | BoxDown | BoxRight: return ACS_LTEE;
    case BoxUp | BoxDown | BoxLeft: return ACS_RTEE;
    case BoxUp | BoxLeft | BoxRight: return ACS_BTEE;
    case BoxDown | BoxLeft | BoxRight: return ACS_TTEE;
    case BoxUp | BoxDown | BoxLeft | BoxRight: return ACS_PLUS;
    case BoxShade: return ACS_CKBOARD;
    case BoxBlock: return ACS_BLOCK;
    default: return 0;
    }
}

chtype OtherAcs(uint8_t code) {
    switch (code) {
    case 7: case 249: case 250: return ACS_BULLET;
    case 24: case 30: return ACS_UARROW;
    case 25: case 31: return ACS_DARROW;
    case 16: case 26: return ACS_RARROW;
    case 17: case 27: return ACS_LARROW;
    case 4: return ACS_DIAMOND;
    case 156: return ACS_STERLING;
    case 227: return ACS_PI;
    case 241: return ACS_PLMINUS;
    case 242: return ACS_GEQUAL;
    case 243: return ACS_LEQUAL;
    case 248: return ACS_DEGREE;
    case 254: return ACS_BLOCK;
    default: return 0;
    }
}

bool LocaleShows(wchar_t wc) {
    char buf[MB_LEN_MAX];
    std::mbstate_t st{};
    return std::wcrtomb(buf, wc, &st) != size_t(-1) && wcwidth(wc) == 1;
}

void BuildGlyphs(Glyph (&g)[256]) {
    for (int c = 0; c < 256; ++c) {
        uint8_t code = uint8_t(c);
        wchar_t wc = wchar_t(Cp437ToUnicode(code));
        if (c >= 0x20 && c < 0x7F) {
            g[c] = {false, 0, chtype(c)};
        } else if (wc != L' ' && LocaleShows(wc)) {
            g[c] = {true, wc, 0};
        } else if (chtype acs = Cp437BoxShape(code) ? BoxAcs(Cp437BoxShape(code)) : OtherAcs(code)) {
            g[c] = {false, 0, acs};
        } else {
            g[c] = {false, 0, chtype(uint8_t(Cp437Ascii(code)))};
        }
    }
}

// ---- the terminal ----------------------------------------------------------

// On the Linux console the keyboard's shift state can be read: 1 while an
// Alt key is down, 0 when not; -1 on any other terminal.
int ConsoleAltState() {
#ifdef TIOCLINUX
    char arg = 6; // TIOCL_GETSHIFTSTATE
    if (ioctl(STDIN_FILENO, TIOCLINUX, &arg) != 0) return -1;
    return (arg & (1 << 3)) ? 1 : 0; // KG_ALT
#else
    return -1;
#endif
}

// How often a wait looks at the Alt key on the Linux console.
constexpr int AltPollMs = 40;

int64_t MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

class CursesTerminal final : public Terminal {
  public:
    bool Init(std::string* error);
    bool Monochrome() override { return palette_ == Palette::Mono; }
    void Present(const TermCell* cells, int rows, int cols, const TermCursor& cursor) override;
    void ReadKeys(std::deque<KeyText>& queue, bool wait) override;
    bool AltHeld() override {
        if (consoleAlt_) lastAlt_ = ConsoleAltState() > 0;
        return consoleAlt_ && lastAlt_;
    }
    void Beep() override {
        if (!suspended_) beep();
    }
    void Size(int& rows, int& cols) override {
        rows = LINES;
        cols = COLS;
    }
    int64_t NowMs() override { return MonotonicMs(); }
    void Sleep(int64_t ms) override;
    void Suspend() override;
    void Resume() override;
    void WriteLine(std::string_view text) override;

  private:
    bool TakeInput();
    void DecodePending(std::deque<KeyText>& queue);
    void DrawCell(int i, const TermCell& c);
    void Draw();
    void DrawNotice();
    void HandleSignals();
    void CheckSize();

    SCREEN* screen_ = nullptr;
    Palette palette_ = Palette::Mono;
    Glyph glyphs_[256];
    std::vector<TermCell> grid_;  // what the program last presented
    std::vector<TermCell> shown_; // what the terminal shows
    int rows_ = TermRows, cols_ = TermCols; // the size of both
    bool shownValid_ = false;
    TermCursor cursor_;
    TermCursor shownCursor_;
    int cursorMode_ = -1; // last curs_set value
    std::string blockSeq_, underlineSeq_;
    bool consoleAlt_ = false; // the Linux console tells the Alt key's state
    bool lastAlt_ = false;
    bool tooSmall_ = false;
    bool suspended_ = false;
    KeyTable keyTable_;
    int escDelayMs_ = 25;
    bool mouse_ = false; // the mouse modes are on while the screen is ours
    std::u32string pending_; // typed characters not yet decoded
};

bool CursesTerminal::Init(std::string* error) {
    auto fail = [&](const std::string& msg) {
        if (error) *error = msg;
        return false;
    };
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return fail("standard input and output must be a terminal.");
    const char* term = std::getenv("TERM");
    if (!term || !*term) return fail("TERM is not set; set it to your terminal's type (for example xterm).");
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK)
        return fail(std::string("the terminal type \"") + term + "\" is not known here.");
    char* cup = tigetstr(const_cast<char*>("cup"));
    bool addressable = cup && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable || std::strcmp(term, "dumb") == 0)
        return fail(std::string("the terminal type \"") + term +
                    "\" cannot place the cursor; a full-screen terminal is needed (set TERM to "
                    "your terminal's type, for example xterm).");

    haveSavedTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
    if (pipe(wakeFd) == 0) {
        for (int fd : wakeFd) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : wakeFd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    InstallSignals(); // SIGWINCH first, so the library leaves resizing to us
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) return fail(std::string("cannot open the terminal \"") + term + "\".");
    restoreLen = 0;
    AppendCap("sgr0");
    AppendCap("cnorm");
    AppendCap("rmkx");
    AppendCap("rmcup");
    AppendCursorRestore();
    if (!HasCap("smcup")) AppendCap("clear"); // no alternate screen: leave no image behind
    mouse_ = WantMouse();
    if (mouse_ && restoreLen + sizeof MouseOffSeq < sizeof restoreSeq) { // off on every way out
        std::memcpy(restoreSeq + restoreLen, MouseOffSeq, sizeof MouseOffSeq - 1);
        restoreLen += sizeof MouseOffSeq - 1;
    }
    blockSeq_ = CursorShapeSeq(2);     // steady block: insert
    underlineSeq_ = CursorShapeSeq(4); // steady underline: overtype

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE); // escape sequences are read whole by the key decoder
    nodelay(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    keyTable_ = TerminalKeyTable();
    escDelayMs_ = EscDelayMs();
    consoleAlt_ = ConsoleAltState() >= 0;

    bool colours = has_colors() && !EnvSet("NO_COLOR");
    if (colours) {
        start_color();
        if (COLORS >= 16 && COLOR_PAIRS >= 256)
            palette_ = Palette::Sixteen;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            palette_ = Palette::Eight;
        if (palette_ != Palette::Mono) InitPairs(palette_);
    }
    BuildGlyphs(glyphs_);

    if (LINES < MinTermRows || COLS < MinTermCols) { // ask an xterm for 80x25
        std::fputs("\033[8;25;80t", stdout);
        std::fflush(stdout);
    }
    tooSmall_ = LINES < MinTermRows || COLS < MinTermCols;
    erase();
    if (mouse_) WriteSeq(MouseOnSeq);
    return true;
}

void CursesTerminal::DrawCell(int i, const TermCell& c) {
    Look l = palette_ == Palette::Mono ? MonoLook(c.attr) : ColourLook(c.attr, palette_);
    const Glyph& g = glyphs_[c.ch];
    int y = i / cols_, x = i % cols_;
    if (y >= LINES || x >= COLS) return;
    if (g.wide) {
        wchar_t s[2] = {g.wc, 0};
        cchar_t cc;
        setcchar(&cc, s, l.attrs, l.pair, nullptr);
        mvadd_wch(y, x, &cc);
    } else {
        mvaddch(y, x, g.narrow | l.attrs | COLOR_PAIR(l.pair));
    }
}

// Words of `text` in lines of at most `width` characters (a longer word is
// cut into pieces).
std::vector<std::string> WrapWords(const std::string& text, int width) {
    std::vector<std::string> rows;
    std::string line;
    size_t i = 0;
    width = std::max(width, 1);
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        while (int(word.size()) > width) {
            if (!line.empty()) rows.push_back(line), line.clear();
            rows.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (word.empty()) continue;
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) rows.push_back(line), line.clear();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) rows.push_back(line);
    return rows;
}

void CursesTerminal::DrawNotice() {
    erase();
    char line[160];
    std::snprintf(line, sizeof line, "TARN-Manager needs a window of %d x %d; this one is %d x %d.",
                  MinTermCols, MinTermRows, COLS, LINES);
    std::vector<std::string> rows = WrapWords(line, COLS);
    for (const std::string& l : WrapWords("Make the window larger, or press Ctrl-C to end.", COLS))
        rows.push_back(l);
    for (int y = 0; y < int(rows.size()) && y < LINES; ++y) mvaddnstr(y, 0, rows[y].c_str(), COLS);
    if (cursorMode_ != 0) curs_set(0);
    cursorMode_ = 0;
    refresh();
}

void CursesTerminal::Draw() {
    if (suspended_) return;
    if (tooSmall_) {
        if (!shownValid_) DrawNotice();
        shownValid_ = true;
        return;
    }
    int changed = 0;
    for (int i = 0; i < int(grid_.size()); ++i) {
        if (shownValid_ && shown_[i] == grid_[i]) continue;
        DrawCell(i, grid_[i]);
        shown_[i] = grid_[i];
        ++changed;
    }
    bool inside = cursor_.row >= 1 && cursor_.row <= std::min(rows_, LINES) && cursor_.col >= 1 &&
                  cursor_.col <= std::min(cols_, COLS);
    int mode = cursor_.visible && inside ? (cursor_.block ? 2 : 1) : 0;
    if (changed == 0 && shownValid_ && mode == cursorMode_ && cursor_ == shownCursor_) return;
    shownValid_ = true;
    shownCursor_ = cursor_;
    if (mode != cursorMode_ && curs_set(mode) == ERR && mode == 2) curs_set(1);
    if (mode != cursorMode_ && mode != 0) {
        const std::string& shape = mode == 2 ? blockSeq_ : underlineSeq_;
        if (!shape.empty()) {
            putp(shape.c_str());
            std::fflush(stdout);
        }
    }
    cursorMode_ = mode;
    if (inside) move(cursor_.row - 1, cursor_.col - 1);
    refresh();
}

void CursesTerminal::Present(const TermCell* cells, int rows, int cols, const TermCursor& cursor) {
    if (rows != rows_ || cols != cols_ || shown_.size() != size_t(rows) * size_t(cols)) {
        rows_ = rows;
        cols_ = cols;
        shown_.assign(size_t(rows) * size_t(cols), TermCell{});
        shownValid_ = false; // everything goes out again
        erase();
    }
    grid_.assign(cells, cells + size_t(rows) * size_t(cols));
    cursor_ = cursor;
    HandleSignals();
    Draw();
}

void CursesTerminal::CheckSize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    tooSmall_ = LINES < MinTermRows || COLS < MinTermCols;
    shownValid_ = false;
    cursorMode_ = -1;
    erase();
    clearok(curscr, TRUE);
    Draw();
}

// The resize only; the end signals are run by the console (terminal.cpp)
// around each present and key read.
void CursesTerminal::HandleSignals() {
    if (pendingResize && !suspended_) {
        pendingResize = 0;
        CheckSize();
    }
}

bool CursesTerminal::TakeInput() {
    bool any = false;
    wint_t wc;
    int r;
    while (!suspended_ && (r = get_wch(&wc)) != ERR) {
        if (r == KEY_CODE_YES) continue; // resizes come through SIGWINCH
        pending_.push_back(char32_t(wc));
        any = true;
    }
    return any;
}

// Decodes what has been typed. A sequence still arriving gets up to the Esc
// delay for its rest; after that a lone Esc is the Esc key.
void CursesTerminal::DecodePending(std::deque<KeyText>& queue) {
    std::deque<KeyText> keys;
    size_t used = DecodeKeys(pending_, keyTable_, false, keys);
    while (used < pending_.size()) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        bool more = poll(&fd, 1, escDelayMs_) > 0 && TakeInput();
        pending_.erase(0, used);
        used = DecodeKeys(pending_, keyTable_, !more, keys);
    }
    pending_.clear();
    if (!tooSmall_) // keys typed blind are dropped
        for (auto& k : keys) queue.push_back(std::move(k));
}

void CursesTerminal::ReadKeys(std::deque<KeyText>& queue, bool wait) {
    Resume(); // reading the keyboard takes the terminal back after a console line
    for (;;) {
        HandleSignals();
        TakeInput();
        size_t before = queue.size();
        DecodePending(queue);
        if (!wait || queue.size() > before) return;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd[0], POLLIN, 0}};
        int n = poll(fds, wakeFd[0] >= 0 ? 2 : 1, consoleAlt_ ? AltPollMs : -1);
        if (n == 0 && consoleAlt_ && (ConsoleAltState() > 0) != lastAlt_) return; // Alt changed
        if (n > 0 && (fds[1].revents & POLLIN)) {
            char buf[64];
            while (read(wakeFd[0], buf, sizeof buf) > 0) {
            }
        }
        if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            NoteEndSignal(SIGHUP); // the terminal went away: as a hangup
            return;
        }
        if (EndSignalPending()) return; // run by the caller, outside the wait
        if (pendingResize) { // a resize is an event of the key loop
            HandleSignals();
            return;
        }
    }
}

void CursesTerminal::Sleep(int64_t ms) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        HandleSignals();
        DispatchEndSignal(); // may ask, or end the program
    }
    HandleSignals();
}

void CursesTerminal::Suspend() {
    if (suspended_) return;
    if (mouse_) WriteSeq(MouseOffSeq); // the shell and the end get the mouse back
    endwin();
    RestoreCursorShape();
    if (!HasCap("smcup")) { // no alternate screen: the shell starts on a clear one
        char* clear = tigetstr(const_cast<char*>("clear"));
        if (clear && clear != reinterpret_cast<char*>(-1)) putp(clear);
        std::fflush(stdout);
    }
    suspended_ = true;
}

void CursesTerminal::Resume() {
    if (!suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    if (mouse_) WriteSeq(MouseOnSeq);
    CheckSize(); // the size may have changed meanwhile; repaints everything
}

void CursesTerminal::WriteLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

std::unique_ptr<Terminal> MakeCursesTerminal(std::string* error) {
    std::setlocale(LC_CTYPE, "");
    auto t = std::make_unique<CursesTerminal>();
    if (!t->Init(error)) return nullptr;
    return t;
}
