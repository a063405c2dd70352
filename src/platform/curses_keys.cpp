/*
 * Turns bursts of terminal input into key texts: one character for a typed key, or a zero and a
 * scan code for an extended one. DecodeBurst walks the events in order, sending function codes
 * through the fixed table and then the codes bound at start-up, and typed characters through code
 * page 437. Bindings live in one shared map, so they must be made before the keys that need them
 * are decoded.
 */
#include "platform/curses_keys.h"

#include "platform/cp437.h"

#include <curses.h>

#include <map>

namespace {

// The leading zero keeps scan 72 (Up) apart from a typed 'H', which is also 72.
KeyText Ext(int scan) { return KeyText{'\0', char(scan)}; }

struct FunctionKey {
    int code;
    int scan;
};

const FunctionKey FunctionKeys[] = {
    {KEY_UP, 72},    {KEY_DOWN, 80},   {KEY_LEFT, 75},   {KEY_RIGHT, 77},  {KEY_HOME, 71},
    {KEY_END, 79},   {KEY_PPAGE, 73},  {KEY_NPAGE, 81},  {KEY_IC, 82},     {KEY_DC, 83},
    {KEY_BTAB, 15},  {KEY_A1, 71},     {KEY_A3, 73},     {KEY_B2, 76},     {KEY_C1, 79},
    {KEY_C3, 81},    {KEY_FIND, 71},   {KEY_SELECT, 79}, {KEY_F(1), 59},   {KEY_F(2), 60},   {KEY_F(3), 61},   {KEY_F(4), 62},
    {KEY_F(5), 63},  {KEY_F(6), 64},   {KEY_F(7), 65},   {KEY_F(8), 66},   {KEY_F(9), 67},
    {KEY_F(10), 68}, {KEY_F(11), 133}, {KEY_F(12), 134},
};

std::map<int, int>& Bound() {
    static std::map<int, int> m;
    return m;
}

KeyText FunctionKeyText(int code) {
    if (code == KEY_BACKSPACE) return "\b";
    if (code == KEY_ENTER) return "\r";
    for (const auto& k : FunctionKeys)
        if (k.code == code) return Ext(k.scan);
    auto it = Bound().find(code);
    // Bound key codes are negative scan codes: -72 becomes scan 72, the same text as KEY_UP. The
    // fixed table is searched first, so binding a code it already holds has no effect.
    if (it != Bound().end()) return Ext(-it->second);
    return {};
}

KeyText TypedCharText(int c) {
    if (c == 127) return "\b"; // the Backspace key of most terminals
    // Control characters pass unchanged, Esc (27) included; UnicodeToCp437 would answer -1 for
    // them and the key would be lost.
    if (c >= 1 && c < 0x20) return KeyText(1, char(c));
    int code = UnicodeToCp437(char32_t(c));
    return code < 0 ? KeyText{} : KeyText(1, char(code));
}

KeyText AltCharText(int c) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    int code = 0;
    if (c >= 'A' && c <= 'Z') {
        constexpr int scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        code = scan[c - 'A'];
    } else if (c >= '1' && c <= '9') {
        // Alt+1 to Alt+9 give 120 to 128, and Alt+0 follows as 129.
        code = 120 + c - '1';
    } else if (c == '0') {
        code = 129;
    }
    return code ? Ext(code) : KeyText{};
}

void Push(std::deque<KeyText>& out, KeyText k) {
    if (!k.empty()) out.push_back(std::move(k));
}

} // namespace

void BindFunctionKey(int code, int keyCode) { Bound()[code] = keyCode; }

bool FunctionKeyHasMeaning(int code) { return !FunctionKeyText(code).empty(); }

void DecodeBurst(const std::vector<InputEvent>& burst, std::deque<KeyText>& out) {
    for (size_t i = 0; i < burst.size(); ++i) {
        const InputEvent& e = burst[i];
        if (e.function) {
            Push(out, FunctionKeyText(e.value));
            continue;
        }
        if (e.value != 27 || i + 1 == burst.size()) {
            Push(out, TypedCharText(e.value));
            continue;
        }
        // Esc then a letter or digit is Alt+that key. Anything else, a
        // function key included, is the Esc key and then the next key on its
        // own: keys typed ahead arrive in one burst, and an Esc typed before
        // an arrow key must not be lost.
        KeyText alt = burst[i + 1].function ? KeyText{} : AltCharText(burst[i + 1].value);
        if (alt.empty()) {
            // Only the Esc is consumed; the next event gets its own pass. Esc, Esc, 'a' thus gives
            // Esc and then Alt+A.
            out.push_back("\x1b");
            continue;
        }
        out.push_back(alt);
        ++i;
    }
}
