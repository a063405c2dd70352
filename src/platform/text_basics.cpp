#include "platform/text_basics.h"

#include <algorithm>

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Upper(c);
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::string_view TrimBlanksLeft(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimBlanksRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimBlanksRight(TrimBlanksLeft(text));
}

std::string PadRight(std::string_view text, int width) {
    if (width <= 0) return {};
    std::string s(
        text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(width))));
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}
