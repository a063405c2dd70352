// The file names that FMS listings name, as Reconcile compares them with
// the download directories: 12-character names, blank-padded, compared by
// byte value (case and trailing blanks count).
//
// A listing may name the next listing of a chain in its first line: a
// header ("\" first) holding "(NAME)". Reconcile follows at most three.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

constexpr int ListedNameWidth = 12;
using ListedName = std::array<char, ListedNameWidth>;

ListedName ToListedName(std::string_view text); // cut or blank-padded to 12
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
};
// Reads the listing `file` (opened with the configured sharing; lines of
// any length). A file that cannot be opened gives its error and no names;
// nothing is shown.
ChainedListing ReadChainedListing(const std::string& file);
