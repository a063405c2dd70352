// The file names that FMS listings name, as Reconcile compares them with
// the download directories: 12-character names, blank-padded, compared by
// byte value (case and trailing blanks count).
//
// A listing may name the next listing of a chain in its first line: a
// header ("\" first) holding "(NAME)". Reconcile follows at most three.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

constexpr int ListedNameWidth = 12;
using ListedName = std::array<char, ListedNameWidth>;

ListedName ToListedName(std::string_view text); // cut or blank-padded to 12

// Byte-value order of two names (as memcmp orders them), compared as two
// big-endian words instead of byte by byte.
inline bool NameBefore(const ListedName& a, const ListedName& b) {
    uint64_t a8, b8;
    uint32_t a4, b4;
    std::memcpy(&a8, a.data(), 8);
    std::memcpy(&b8, b.data(), 8);
    if (a8 != b8) return __builtin_bswap64(a8) < __builtin_bswap64(b8);
    std::memcpy(&a4, a.data() + 8, 4);
    std::memcpy(&b4, b.data() + 8, 4);
    return __builtin_bswap32(a4) < __builtin_bswap32(b4);
}
std::string ListedNameText(const ListedName& name);

enum class NameRules {
    Plain,   // the search without chains: off-line tagged entries left out
    Chained, // the chained search: every entry counts
};

// The name a listing line contributes, or false when it gives none: an
// extended line (columns 1-2 blank), an empty line, a header or a comment
// gives none, and in the plain search an off-line tagged entry ("{" or "}"
// in columns 14-21) neither. A security level's "=" in column 1 is not part
// of the name. Any other name field (columns 1-13) holding "\", "*", "=" or
// "/" loses its first column in the plain search and gives no name in the
// chained search.
bool NameOfLine(std::string_view line, NameRules rules, ListedName& name);

// What the first line of a listing says of the next listing in its chain.
enum class ChainLink {
    None,   // not a header: the chain ends here
    Named,  // a header holding "(NAME)"
    NoName, // a header without "(" or ")"
};
ChainLink NextChainName(std::string_view firstLine, std::string& name);

// A chained listing read from its file: its names (chained-search rules),
// what its first line says of the next listing, and the error number that
// ended the reading (0 at the end of the file).
struct ChainedListing {
    bool opened = false;
    std::vector<ListedName> names;
    ChainLink link = ChainLink::None;
    std::string nextName;
    int error = 0;
    int64_t lines = 0; // lines read
};
// Reads the listing `file` (opened with the configured sharing; lines of
// any length). A file that cannot be opened gives its error and no names;
// nothing is shown.
ChainedListing ReadChainedListing(const std::string& file);
