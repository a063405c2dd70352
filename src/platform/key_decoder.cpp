#include "platform/key_decoder.h"

#include "platform/cp437.h"
#include "platform/key_codes.h"

#include <algorithm>

namespace {

constexpr char32_t Esc = Key::Esc;

// The navigation keys: plain (Shift gives the same), with Ctrl and with Alt.
enum Nav { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, NavCount };
// Rows follow the order of Nav and columns that of Mod, because NavKey indexes with both enum
// values; reordering either enum means reordering this table.
constexpr int NavKeys[NavCount][3] = {
    {Key::Up, Key::CtrlUp, Key::AltUp},       {Key::Down, Key::CtrlDown, Key::AltDown},
    {Key::Left, Key::CtrlLeft, Key::AltLeft}, {Key::Right, Key::CtrlRight, Key::AltRight},
    {Key::Home, Key::CtrlHome, Key::AltHome}, {Key::End, Key::CtrlEnd, Key::AltEnd},
    {Key::PgUp, Key::CtrlPgUp, Key::AltPgUp}, {Key::PgDn, Key::CtrlPgDn, Key::AltPgDn},
    {Key::Ins, Key::CtrlIns, Key::AltIns},    {Key::Del, Key::CtrlDel, Key::AltDel},
};

enum class Mod { None, Ctrl, Alt };

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Mod ModifierOf(int param) {
    if (param < 2) return Mod::None;
    int bits = param - 1;
    // Ctrl wins when Alt is held too: 7 gives bits 6, hence Ctrl. Shift alone (2) ends as None.
    if (bits & 4) return Mod::Ctrl;
    if (bits & (2 | 8)) return Mod::Alt;
    return Mod::None;
}

int NavKey(Nav n, Mod m) {
    return NavKeys[n][static_cast<int>(m)];
}

// F1 .. F12: plain, Shift, Ctrl, Alt.
int FunctionKey(int n, int param) {
    if (n < 1 || n > 12) return 0;
    int bits = param >= 2 ? param - 1 : 0;
    // Ctrl and Alt rank as in ModifierOf, but Shift has a row of its own: 2 gives bits 1 and row
    // 1, while 6 (Ctrl+Shift) gives bits 5 and row 2.
    const int row = (bits & 4) ? 2 : (bits & (2 | 8)) ? 3 : (bits & 1) ? 1 : 0; // Ctrl, Alt, Shift
    return Key::FunctionKeys[row][n - 1];
}

struct Parsed {
    // Set on every path, complete or not, since DecodeKeys advances by it and uses it to see
    // whether the input ran out.
    size_t length = 0;      // characters of the sequence, Esc included
    bool complete = false;  // its final byte arrived
    std::vector<int> params;
    bool privateMarker = false;
    bool intermediates = false;
    char32_t final = 0;
};

int Param(const Parsed& p, size_t i, int fallback) {
    // An omitted parameter is stored as -1, so an empty field and a missing one both give the
    // fallback.
    return i < p.params.size() && p.params[i] >= 0 ? p.params[i] : fallback;
}

// Esc [ parameters intermediates final, from `at` (the Esc).
Parsed ParseCsi(std::u32string_view in, size_t at) {
    Parsed p;
    size_t i = at + 2;
    if (i < in.size() && in[i] == '[') { // the Linux console's F1-F5: Esc [ [ A-E
        // Neither digits nor an empty field can produce -2, so CsiKey knows this form by it. The
        // letter is then read below as the final byte.
        p.params.push_back(-2);
        ++i;
    }
    int current = -1;
    bool any = false;
    for (; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= '0' && c <= '9' && !p.intermediates) {
            current = (current < 0 ? 0 : current) * 10 + int(c - '0');
            // Capped after each digit, so a long run of digits cannot overflow the int.
            if (current > 100000) current = 100000;
            any = true;
        } else if ((c == ';' || c == ':') && !p.intermediates) {
            p.params.push_back(current);
            current = -1;
            any = true;
        } else if (c >= '<' && c <= '?' && !p.intermediates) {
            p.privateMarker = true;
        } else if (c == '$' && any && !p.intermediates) { // rxvt's Shift form: Esc [ 2 $
            // '$' also lies in the intermediates range tested next, so this case has to come
            // first.
            p.final = c;
            break;
        } else if (c >= 0x20 && c <= 0x2F) {
            p.intermediates = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            p.final = c;
            break;
        } else {
            // The stray character is not counted, so DecodeKeys reads it afresh; an Esc here can
            // begin the next sequence.
            p.length = i - at; // not part of a sequence: what came before is dropped
            if (any || current >= 0) p.params.push_back(current);
            return p;
        }
    }
    // `any` keeps a trailing empty field: "5;" gives 5 and -1.
    if (any || current >= 0) p.params.push_back(current);
    if (i < in.size()) {
        p.complete = true;
        p.length = i + 1 - at;
    } else {
        p.length = in.size() - at;
    }
    return p;
}

// Esc O, optional modifier digits, then one final byte.
Parsed ParseSs3(std::u32string_view in, size_t at) {
    Parsed p;
    size_t i = at + 2;
    int current = -1;
    for (; i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';'); ++i) {
        if (in[i] == ';') {
            p.params.push_back(current);
            current = -1;
        } else {
            current = (current < 0 ? 0 : current) * 10 + int(in[i] - '0');
            if (current > 100000) current = 100000;
        }
    }
    if (current >= 0) p.params.push_back(current);
    if (i < in.size() && in[i] >= 0x40 && in[i] <= 0x7E) {
        p.final = in[i];
        p.complete = true;
        p.length = i + 1 - at;
    } else if (i < in.size()) {
        p.length = i - at;
    } else {
        p.length = in.size() - at;
    }
    return p;
}

int TildeKey(int n, int param) {
    Mod m = ModifierOf(param);
    switch (n) {
    case 1: case 7: return NavKey(Home, m);
    case 2: return NavKey(Ins, m);
    case 3: return NavKey(Del, m);
    case 4: case 8: return NavKey(End, m);
    case 5: return NavKey(PgUp, m);
    case 6: return NavKey(PgDn, m);
    default: break;
    }
    // The numbering skips 16 and 22, hence a different offset for each run: 15 is F5, 17 is F6, 21
    // is F10 and 23 is F11.
    if (n >= 11 && n <= 15) return FunctionKey(n - 10, param);
    if (n >= 17 && n <= 21) return FunctionKey(n - 11, param);
    if (n == 23 || n == 24) return FunctionKey(n - 12, param);
    return 0;
}

int LetterKey(char32_t f, int param, bool ss3) {
    Mod m = ModifierOf(param);
    switch (f) {
    case 'A': return NavKey(Up, m);
    case 'B': return NavKey(Down, m);
    case 'C': return NavKey(Right, m);
    case 'D': return NavKey(Left, m);
    case 'H': return NavKey(Home, m);
    case 'F': return NavKey(End, m);
    case 'P': case 'Q': case 'R': case 'S': return FunctionKey(int(f - 'P') + 1, param);
    case 'Z': return Key::ShiftTab;
    default: break;
    }
    // rxvt: Shift+arrows as Esc [ a-d, Ctrl+arrows as Esc O a-d.
    if (f >= 'a' && f <= 'd') {
        // Right comes before Left here, unlike in Nav, so the letter cannot be cast to Nav
        // directly.
        constexpr Nav arrows[] = {Up, Down, Right, Left};
        return NavKey(arrows[f - 'a'], ss3 ? Mod::Ctrl : Mod::None);
    }
    if (ss3) { // the keypad in application mode
        if (f == 'M') return Key::Enter;
        // 'p' is keypad 0, so 's' gives '3'.
        if (f >= 'p' && f <= 'y') return '0' + int(f - 'p');
        constexpr struct {
            char32_t f;
            char c;
        } pad[] = {{'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='}};
        for (const auto& k : pad)
            if (k.f == f) return k.c;
    }
    return 0;
}

int CsiKey(const Parsed& p) {
    if (p.privateMarker || p.intermediates) return 0; // replies and mouse reports
    if (!p.params.empty() && p.params[0] == -2) {      // Esc [ [ A-E
        return p.final >= 'A' && p.final <= 'E' ? FunctionKey(int(p.final - 'A') + 1, 1) : 0;
    }
    switch (p.final) {
    // Esc [ 3 ; 5 ~ gives Del with Ctrl; without a second parameter, 1 stands for no modifier.
    case '~': return TildeKey(Param(p, 0, 0), Param(p, 1, 1));
    case '^': return TildeKey(Param(p, 0, 0), 5);   // rxvt Ctrl
    case '$': return TildeKey(Param(p, 0, 0), 2);   // rxvt Shift
    case '@': return TildeKey(Param(p, 0, 0), 6);   // rxvt Ctrl+Shift
    default: break;
    }
    // Esc [ 1 ; m X carries the modifier second; Esc [ m X (older forms) first.
    int param = p.params.size() >= 2 ? Param(p, 1, 1) : Param(p, 0, 1);
    // Esc [ 1 ; 5 A and Esc [ 5 A both arrive here with 5 and give Ctrl-Up.
    return LetterKey(p.final, param, false);
}

int Ss3Key(const Parsed& p) {
    int param = p.params.empty() ? 1 : p.params.size() >= 2 ? Param(p, 1, 1) : Param(p, 0, 1);
    return LetterKey(p.final, param, true);
}

// An SGR mouse report: Esc [ < button ; column ; row, then M (press) or m
// (release). Only whole reports with three numbers count.
bool IsSgrMouse(std::u32string_view in, size_t at, const Parsed& p) {
    return at + 2 < in.size() && in[at + 2] == '<' && (p.final == 'M' || p.final == 'm') &&
           !p.intermediates;
}

void PushMouse(const Parsed& p, std::deque<KeyText>& out) {
    if (p.params.size() != 3) return;
    for (int v : p.params)
        if (v < 0) return;
    const int button = p.params[0], col = p.params[1], row = p.params[2];
    if (p.final != 'M' || (button & 32)) return; // releases and motion
    if (button & 64) { // the wheel: 64 up, 65 down, 66 and 67 sideways
        int low = button & 3;
        if (low > 1) return;
        for (int i = 0; i < WheelLines; ++i)
            out.push_back(WheelKeyText(low == 0 ? Key::Up : Key::Down, i));
        return;
    }
    if ((button & 3) != 0 || row < 1 || col < 1) return; // not the left button
    out.push_back(MouseClickText(row, col));
}

KeyText TypedCharText(char32_t c) {
    if (c == 127) return "\b"; // the Backspace key of most terminals
    if (c >= 1 && c < 0x20) return KeyText(1, char(c));
    int code = UnicodeToCp437(c);
    // An empty text makes DecodeKeys use up the character without adding a key.
    return code <= 0 ? KeyText{} : KeyText(1, char(code));
}

int AltCharKey(char32_t c) {
    // Folded to capitals because Key::AltLetter knows only those.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'Z') return Key::AltLetter(char(c));
    if (c >= '0' && c <= '9') return Key::AltDigit(char(c));
    return 0;
}

void Push(std::deque<KeyText>& out, int key) {
    if (key != 0) out.push_back(KeyTextOf(key));
}

// The longest table sequence at `at`: its length and key; 0 when none. When
// the input ends inside one, `partial` is set.
size_t TableMatch(std::u32string_view in, size_t at, const KeyTable& table, int& key,
                  bool& partial) {
    size_t best = 0;
    partial = false;
    std::u32string_view rest = in.substr(at);
    for (const KeySequence& k : table) {
        // An entry that is just Esc would match at every sequence and cut short those left to the
        // parsers.
        if (k.seq.size() < 2) continue;
        if (rest.size() >= k.seq.size()) {
            // The longest match wins whatever the order of the table.
            if (rest.compare(0, k.seq.size(), k.seq) == 0 && k.seq.size() > best) {
                best = k.seq.size();
                key = k.key;
            }
        } else if (k.seq.compare(0, rest.size(), rest) == 0) {
            partial = true;
        }
    }
    return best;
}

} // namespace

KeyText MouseClickText(int row, int col) {
    KeyText k = KeyTextOf(Key::MouseClick);
    k.push_back(char(std::clamp(row, 1, 255)));
    k.push_back(char(std::clamp(col, 1, 255)));
    return k;
}

bool MouseClickOf(std::string_view key, int& row, int& col) {
    if (key.size() != 4 || key[0] != '\0' || key[1] != char(-Key::MouseClick)) return false;
    row = static_cast<unsigned char>(key[2]);
    col = static_cast<unsigned char>(key[3]);
    return true;
}

// A wheel key: the key's text, 'W' and the key's place in its step, from 1.
KeyText WheelKeyText(int key, int k) {
    KeyText t = KeyTextOf(key);
    t.push_back('W');
    t.push_back(char(std::clamp(k + 1, 1, 255)));
    return t;
}

bool WheelKeyOf(std::string_view key, bool& first) {
    if (key.size() != 4 || key[0] != '\0' || key[2] != 'W') return false;
    if (key[1] != char(-Key::Up) && key[1] != char(-Key::Down)) return false;
    first = key[3] == 1;
    return true;
}

KeyText KeyTextOf(int key) {
    if (key > 0) return KeyText(1, char(key));
    // The scan code follows a zero byte as a positive number: Key::Up, -72, becomes 0 and 72.
    return KeyText{'\0', char(-key)};
}

size_t DecodeKeys(std::u32string_view in, const KeyTable& table, bool final,
                  std::deque<KeyText>& out) {
    size_t i = 0;
    while (i < in.size()) {
        char32_t c = in[i];
        if (c != Esc) {
            KeyText k = TypedCharText(c);
            if (!k.empty()) out.push_back(k);
            ++i;
            continue;
        }
        if (i + 1 == in.size()) {
            if (!final) break;
            out.push_back("\x1b");
            ++i;
            continue;
        }
        int key = 0;
        bool partial = false;
        size_t matched = TableMatch(in, i, table, key, partial);
        if (partial && !final && matched == 0) break;
        if (matched > 0) {
            Push(out, key);
            i += matched;
            continue;
        }
        char32_t next = in[i + 1];
        if (next == '[' || (next == 'O' && i + 2 < in.size())) {
            Parsed p = next == '[' ? ParseCsi(in, i) : ParseSs3(in, i);
            bool atEnd = i + p.length == in.size();
            if (!p.complete && atEnd && !final) break; // the rest may be on its way
            if (p.complete && next == '[' && IsSgrMouse(in, i, p)) {
                PushMouse(p, out);
            } else if (p.complete && next == '[' && p.final == 'M' && p.length == 3) {
                // X10 mouse report: Esc [ M and three bytes of button, column, row.
                if (i + 6 > in.size() && !final) break;
                i += std::min<size_t>(6, in.size() - i);
                continue;
            } else if (p.complete) {
                Push(out, next == '[' ? CsiKey(p) : Ss3Key(p));
            }
            i += std::max<size_t>(p.length, 2);
            continue;
        }
        if (next == 'O' && !final) break; // Esc O: Alt-O, or a sequence arriving
        int alt = AltCharKey(next);
        if (alt != 0) {
            Push(out, alt);
            i += 2;
        } else {
            out.push_back("\x1b");
            ++i;
        }
    }
    return i;
}
