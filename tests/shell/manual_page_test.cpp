// `tarn-mgr help COMMAND` and the manual page say the same words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/batch_help.h"

namespace {

// Words separated by single blanks.
std::string Words(const std::string& text) {
    // Extraction with >> skips blanks, tabs and line ends alike, so texts that differ only in
    // wrapping or indentation compare equal.
    std::istringstream in(text);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// The manual page's text as it reads: macro names dropped, escapes
// resolved, quotes of macro arguments removed.
std::string ManualText() {
    const char* source = std::getenv("TARN_SOURCE_DIR");
    // ASSERT_NE cannot be used in a function that returns a value; an unset variable is recorded
    // as a failure and the path falls back to the current directory.
    EXPECT_NE(source, nullptr) << "TARN_SOURCE_DIR names the source tree";
    std::ifstream in(std::string(source ? source : ".") + "/man/tarn-mgr.1");
    std::string line, text;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '.') {
            size_t blank = line.find(' ');
            line = blank == std::string::npos ? "" : line.substr(blank + 1);
            std::string unquoted;
            for (char c : line)
                if (c != '"') unquoted += c;
            line = unquoted;
        }
        std::string resolved;
        for (size_t i = 0; i < line.size(); ++i) {
            // Only \- and \e are resolved: \-\-help becomes --help. Any other backslash is copied
            // as it stands, as is one at the end of a line.
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '-' || line[i + 1] == 'e')) {
                resolved += line[i + 1] == '-' ? '-' : '\\';
                ++i;
            } else {
                resolved += line[i];
            }
        }
        text += resolved + "\n";
    }
    return Words(text);
}

TEST(ManualPage, SaysWhatHelpSays) {
    const std::string manual = ManualText();
    // A page that cannot be opened yields empty text, which stops the test here.
    ASSERT_FALSE(manual.empty());
    for (const char* name : {"reconcile", "sort", "format", "tagged", "download", "datesize", "codes", "import"}) {
        BatchCommand row{name, "", "", nullptr};
        const std::string help = BatchCommandHelp(row);
        const size_t body = help.find("\n\n");
        const size_t common = help.find("Common options:");
        ASSERT_NE(body, std::string::npos);
        ASSERT_NE(common, std::string::npos);
        // The synopsis starts after the first seven characters and stops before the common options
        // mark: with the mark at position 30, 23 characters are taken.
        std::string synopsis = help.substr(7, help.find(" [common options]") - 7);
        EXPECT_NE(manual.find(Words(synopsis)), std::string::npos) << synopsis;
        std::string words = Words(help.substr(body, common - body));
        EXPECT_NE(manual.find(words), std::string::npos) << name << ": " << words;
    }
    std::istringstream common(BatchCommonHelp());
    for (std::string line; std::getline(common, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        // The first 20 columns hold the option and the rest its meaning; Words strips the padding
        // between them. An option line needs at least 20 characters, or substr throws.
        std::string option = Words(line.substr(0, 20)), meaning = Words(line.substr(20));
        EXPECT_NE(manual.find(option + " " + meaning), std::string::npos) << line;
    }
    const std::string rest = BatchCommonHelp().substr(BatchCommonHelp().find("Exit status"));
    EXPECT_NE(manual.find(Words(rest)), std::string::npos);
}

} // namespace
