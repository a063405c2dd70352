#include "shell/batch_help.h"

#include <cstring>

namespace {

struct HelpWords {
    const char* name;
    const char* synopsis;
    const char* text;
};

// Kept word for word the same as the COMMANDS section of man/tarn-mgr.1.
const HelpWords CommandWords[] = {
    {"reconcile", "tarn-mgr reconcile [--chained] [--no-report] [--no-cross-check]",
     "Compares the names in the listing with the files in the download\n"
     "directories: duplicate entries, listed files missing from the disk and\n"
     "files on the disk that no listing names. --chained also reads up to three\n"
     "listings chained to it. --no-cross-check leaves out the check of each\n"
     "download directory against the listing names. The findings are written to\n"
     "FILECOMP.DAT unless --no-report is given.\n"},
    {"sort", "tarn-mgr sort [--by date|name]",
     "Sorts the listing into SORTED.FMS, by date or by name as InsertMode of the\n"
     "configuration says, or as --by says. The listing itself is not changed.\n"},
    {"format", "tarn-mgr format [--length-only]",
     "Checks the format and structure of every line and writes the mended\n"
     "listing to NewForm.Fms. --length-only checks the line lengths only instead\n"
     "of every field. A changed line is a finding.\n"},
    {"tagged", "tarn-mgr tagged",
     "Writes the list of the off-line tagged files of the listing to Tagged.Lst.\n"},
    {"download", "tarn-mgr download [--single]",
     "Writes the downloadable listing: one DOWNLOAD. file per category code, or\n"
     "one DOWNLOAD.FMS with --single. The menu item offers Single first; the\n"
     "command keeps a file per code as its default because the nightly\n"
     "crontabs written for it expect those files to be renewed, and a changed\n"
     "default would leave them stale without a word.\n"},
    {"datesize", "tarn-mgr datesize [--apply]",
     "Compares the size and date of every entry with the file on the disk and\n"
     "lists each difference with the listing line and what is on the disk.\n"
     "Nothing is changed unless --apply is given: then the sizes in the listing\n"
     "and the dates of the files on the disk are corrected, as the answer Change\n"
     "All of the menu item does; the corrected listing replaces the old one\n"
     "whole, with its backup when AutoBackup is on. A difference is a finding.\n"},
    {"codes", "tarn-mgr codes",
     "Checks the category codes of the listing against the category file and\n"
     "writes the result to CHCKCODE.DAT. A code missing from the category file is\n"
     "a finding.\n"},
    {"import", "tarn-mgr import DIR [--code CODE]",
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
     "archive whose directory is encrypted or whose 7z header would unpack to\n"
     "more than 2 MiB, a name that no longer holds the file that was opened, or\n"
     "an entry the listing has no place for.\n"},
};

const char* CommonWords =
    "Common options:\n"
    "  --config FILE     the configuration (default TARN-MGR.CFG)\n"
    "  --listing NAME    the listing, a DOS name (default: the configuration's)\n"
    "  --json            one JSON object on standard output instead of the lines\n"
    "  --quiet           no summary lines on standard output\n"
    "  --wait SECONDS    retry that long while another program holds or writes the listing\n"
    "  --help            this command's description\n"
    "\n"
    "Exit status: 0 done, nothing to report; 1 done, with findings; 2 usage\n"
    "error; 3 failed and nothing changed; 4 failed after changing files, which\n"
    "the summary and the JSON's \"written\" and \"changed\" name.\n";

const HelpWords* WordsOf(const char* name) {
    for (const HelpWords& w : CommandWords)
        if (std::strcmp(w.name, name) == 0) return &w;
    return nullptr;
}

} // namespace

std::string BatchCommonHelp() { return CommonWords; }

std::string BatchCommandHelp(const BatchCommand& command) {
    const HelpWords* words = WordsOf(command.name);
    std::string text;
    if (words) {
        text = std::string("Usage: ") + words->synopsis + " [common options]\n\n" + words->text;
    } else {
        text = std::string("Usage: tarn-mgr ") + command.name;
        if (command.options && *command.options) text += std::string(" ") + command.options;
        text += std::string(" [common options]\n\n") + command.summary + "\n";
    }
    return text + "\n" + CommonWords;
}

std::string BatchHelpList(const std::vector<BatchCommand>& commands) {
    std::string text = "Usage: tarn-mgr COMMAND [options]\n"
                       "       tarn-mgr help COMMAND\n"
                       "\n"
                       "Commands:\n";
    for (const BatchCommand& c : commands) {
        std::string name = c.name;
        if (name.size() < 12) name.resize(12, ' ');
        text += "  " + name + c.summary + "\n";
    }
    return text + "\n" + CommonWords;
}
