/*
 * Holds the two tables that drive the batch commands: one row per command, and the options common
 * to them all. A command's row joins its words for the help, its options with their setters, and
 * the function that does the work. The command-line parser looks an option up and calls its
 * setter, which checks the value and stores it in the ToolRequest or the BatchSettings; the row's
 * function runs only after every argument was accepted. The help and the manual page are made from
 * the same rows.
 */
#include "shell/batch_table.h"

#include <cstdlib>

#include "editor/import_batch.h"
#include "tools/category_check.h"
#include "tools/date_size_check.h"
#include "tools/download_listing.h"
#include "tools/format_check.h"
#include "tools/reconcile.h"
#include "tools/sort_listing.h"
#include "tools/tagged_list.h"
#include "web/web_publish.h"

namespace {

constexpr long long LongestWaitSeconds = 86400;

// A category code: one to three printable characters, no blank and no
// comma (the category file separates its codes with commas).
bool SetCode(ToolRequest& r, const std::string& v) {
    // Stored before it is checked, as in the other setters here that keep a text; a refusal ends
    // the parse, so the bad value is not used.
    r.code = v;
    if (v.empty() || v.size() > 3) return false;
    // Bytes above 127 are refused whether char is signed or not: as negative numbers they fall
    // below the blank, as positive ones they lie above '~'.
    for (char c : v)
        if (c <= ' ' || c > '~' || c == ',') return false;
    return true;
}

// The two words are compared exactly, so "Date" is refused.
bool SetSortBy(ToolRequest& r, const std::string& v) {
    r.sortBy = v;
    return v == "date" || v == "name";
}

// A whole number 0 .. `most`, digits only.
bool ReadCount(const std::string& v, int most, int& n) {
    // Six digits reach at most 999999, so the sum below cannot overflow a long. Leading zeros
    // count towards the six: "000030" is 30, "0000030" is refused.
    if (v.empty() || v.size() > 6) return false;
    long value = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > most) return false;
    // Written only once the number is accepted, so a refused one leaves the earlier value in
    // place.
    n = static_cast<int>(value);
    return true;
}

// Only an empty path is refused here; nothing looks at the disk yet.
bool SetSiteDir(ToolRequest& r, const std::string& v) {
    r.siteDir = v;
    return !v.empty();
}

bool SetImportDir(ToolRequest& r, const std::string& v) {
    r.importDir = v;
    return !v.empty();
}

// The manual page's COMMANDS section says these words too (a test keeps
// the two the same).
std::vector<BatchCommand> MakeCommands() {
    // Each row gives name, summary, options, description and function, in that order. An option
    // whose name does not begin with '-' is an operand: operands are filled in the order they
    // stand here, and each is required. A null second field means that no value is taken. A setter
    // returns true to accept, which is why the switches that store false negate the assignment:
    // !(r.crossCheck = false) stores false and returns true. The title's setter stores the text
    // and refuses an empty one in the same expression. --days goes up to 36500 and --level up to
    // 999.
    return {
    {"reconcile",
     "Reconcile the listings with the download directories (FILECOMP.DAT)",
     {{"--chained", nullptr, [](ToolRequest& r, const std::string&) { return r.chained = true; }},
      {"--no-report", nullptr,
       [](ToolRequest& r, const std::string&) { return !(r.writeReport = false); }},
      {"--no-cross-check", nullptr,
       [](ToolRequest& r, const std::string&) { return !(r.crossCheck = false); }}},
     "Compares the names in the listing with the files in the download\n"
     "directories: duplicate entries, listed files missing from the disk and\n"
     "files on the disk that no listing names. --chained also reads up to three\n"
     "listings chained to it. --no-cross-check leaves out the check of each\n"
     "download directory against the listing names. The findings are written to\n"
     "FILECOMP.DAT unless --no-report is given.\n",
     BatchReconcile},
    {"sort",
     "Sort the listing into SORTED.FMS (--by date or --by name)",
     {{"--by", "date|name", SetSortBy}},
     "Sorts the listing into SORTED.FMS, by date or by name as InsertMode of the\n"
     "configuration says, or as --by says. The listing itself is not changed.\n",
     BatchSort},
    {"format",
     "Check and rewrite the listing's format into NewForm.Fms",
     {{"--length-only", nullptr,
       [](ToolRequest& r, const std::string&) { return r.lengthOnly = true; }}},
     "Checks the format and structure of every line and writes the mended\n"
     "listing to NewForm.Fms. --length-only checks the line lengths only instead\n"
     "of every field. A changed line is a finding.\n",
     BatchFormat},
    {"tagged",
     "Write the off-line tagged entries to Tagged.Lst",
     {},
     "Writes the list of the off-line tagged files of the listing to Tagged.Lst.\n",
     BatchTaggedList},
    {"download",
     "Make the downloadable listing: a file per code, or DOWNLOAD.FMS with --single",
     {{"--single", nullptr, [](ToolRequest& r, const std::string&) { return r.single = true; }}},
     "Writes the downloadable listing: one DOWNLOAD. file per category code, or\n"
     "one DOWNLOAD.FMS with --single. The menu item offers Single first; the\n"
     "command keeps a file per code as its default because the nightly\n"
     "crontabs written for it expect those files to be renewed, and a changed\n"
     "default would leave them stale without a word.\n",
     BatchDownload},
    {"datesize",
     "List the date and size differences with the disk (--apply corrects)",
     {{"--apply", nullptr, [](ToolRequest& r, const std::string&) { return r.apply = true; }}},
     "Compares the size and date of every entry with the file on the disk and\n"
     "lists each difference with the listing line and what is on the disk.\n"
     "Nothing is changed unless --apply is given: then the sizes in the listing\n"
     "and the dates of the files on the disk are corrected, as the answer Change\n"
     "All of the menu item does; the corrected listing replaces the old one\n"
     "whole, with its backup when AutoBackup is on. A difference is a finding.\n",
     BatchDateSizeCheck},
    {"codes",
     "Check the category codes: unknown ones listed in CHCKCODE.DAT",
     {},
     "Checks the category codes of the listing against the category file and\n"
     "writes the result to CHCKCODE.DAT. A code missing from the category file is\n"
     "a finding.\n",
     BatchCodes},
    {"import",
     "Import the new files of directory DIR into the listing",
     {{"DIR", nullptr, SetImportDir}, {"--code", "CODE", SetCode}},
     "Every file of the directory DIR (a DOS path) that the listing does not name\n"
     "yet becomes an entry, with its size and date from the file as it is opened,\n"
     "placed by InsertMode as Add File places it; --code gives every entry added\n"
     "the category code CODE (one to three characters, no blank or comma). When\n"
     "the file is an archive holding a FILE_ID.DIZ (or DESC.SDI), its first line\n"
     "gives the description and the next lines, at most five, the extended lines;\n"
     "otherwise the description is empty. The listing is written with its\n"
     "backup, and the summary lists each entry added. A file passed over is a\n"
     "finding: a link (never followed), a directory, a FIFO or device, a name\n"
     "that is not a DOS name, a size that does not fit the size field, a\n"
     "description member that is larger than 64 KiB, encrypted or damaged, an\n"
     "archive whose directory is encrypted or whose 7z header or xar table of\n"
     "contents would unpack to more than 2 MiB, a name that no longer holds the file that was opened, or\n"
     "an entry the listing has no place for.\n",
     BatchImport},
    {"publish",
     "Publish the file areas and the callers statistics as web pages in DIR",
     {{"DIR", nullptr, SetSiteDir},
      {"--title", "TEXT",
       [](ToolRequest& r, const std::string& v) { return !(r.title = v).empty(); }},
      {"--days", "N", [](ToolRequest& r, const std::string& v) { return ReadCount(v, 36500, r.days); }},
      {"--level", "N", [](ToolRequest& r, const std::string& v) { return ReadCount(v, 999, r.level); }}},
     "Writes a static web site into the directory DIR (a path on this machine,\n"
     "not a DOS path): index.html with the file areas, one per category code,\n"
     "and the new files of the last --days N days (default 30) before the newest\n"
     "entry's date; for each area, pages of at most 1,000 entries, linked in\n"
     "order; stats.html with the callers statistics; files.json with every\n"
     "entry published. It reads the listing, the listings chained to it, the category\n"
     "file and the callers log, never the users file. An entry with a security\n"
     "level is published only when --level N is given and its level is N or\n"
     "less. --title TEXT names the board (default the listing's header line).\n"
     "The pages are written into a new directory beside DIR, which then takes\n"
     "DIR's place in one step: DIR always holds a whole site, old or new. DIR\n"
     "must be missing, empty or a site published before; a link there is\n"
     "refused. A callers log or category file that cannot be read is a finding.\n",
     BatchPublish},
};
}

// Catches the value given as empty, as in "--config=": the parser counts the '=' as a value
// present and passes the empty text on. An empty result means accepted, as for every setter of a
// common option.
std::string NeedsValue(const std::string& name, const std::string& value) {
    return value.empty() ? "option " + name + " needs a value" : "";
}

// Seconds as a whole or decimal number, 0 .. a day; -1 when refused.
long long WaitMillis(const std::string& text) {
    if (text.empty() || text.size() > 12) return -1;
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    // The whole text must have been read, so "5s" is refused. The negated comparison also refuses
    // "nan", for which every comparison is false, and "inf" fails the upper limit.
    if (end != text.c_str() + text.size() || !(seconds >= 0) || seconds > LongestWaitSeconds)
        return -1;
    // The half rounds to the nearest millisecond: "1.2346" gives 1234.6 + 0.5, cut to 1235.
    return static_cast<long long>(seconds * 1000.0 + 0.5);
}

std::vector<CommonOption> MakeCommonOptions() {
    // The help and the manual list these rows in this order. The parser searches them before a
    // command's own options, so a command's option with one of these names would not be reached. A
    // setter returns the reason for a refusal, or an empty string.
    return {
    {"--config", "FILE", "the configuration (default TARN-MGR.CFG)",
     [](BatchSettings& s, const std::string& v) {
         s.config = v;
         return NeedsValue("--config", v);
     }},
    {"--listing", "NAME", "the listing, a DOS name (default: the configuration's)",
     [](BatchSettings& s, const std::string& v) {
         s.listing = v;
         return NeedsValue("--listing", v);
     }},
    {"--json", nullptr, "one JSON object on standard output instead of the lines",
     [](BatchSettings& s, const std::string&) {
         s.json = true;
         return std::string();
     }},
    {"--quiet", nullptr, "no summary lines on standard output",
     [](BatchSettings& s, const std::string&) {
         // This also silences the progress line and the notices about waiting, but not the error
         // text of a failed run. With --json the JSON object is still written.
         s.quiet = true;
         return std::string();
     }},
    {"--wait", "SECONDS", "retry that long while another program holds or writes the listing",
     [](BatchSettings& s, const std::string& v) {
         // Tested first, since the message below would end in nothing after "not".
         if (v.empty()) return NeedsValue("--wait", v);
         // A refusal leaves -1 in waitMs, which is not used because the parse stops there.
         if ((s.waitMs = WaitMillis(v)) < 0) return "--wait takes a number of seconds, not " + v;
         return std::string();
     }},
    {"--help", nullptr, "this command's description",
     [](BatchSettings& s, const std::string&) {
         // The parser handles "--help" itself before it searches this table; the row puts the
         // option into the help texts.
         s.help = true;
         return std::string();
     }},
};
}

} // namespace

// Made on first use, so that tables of other files built from them at
// start-up find them made.
const std::vector<BatchCommand>& BatchCommands() {
    static const std::vector<BatchCommand> commands = MakeCommands();
    return commands;
}

const std::vector<CommonOption>& CommonOptions() {
    // The table lives until the program ends and does not change, so the parser may keep pointers
    // to its rows.
    static const std::vector<CommonOption> options = MakeCommonOptions();
    return options;
}
