// `tarn-mgr help COMMAND` and the manual page say the same words: the
// page's COMMANDS section and common options are what the batch table
// makes of them, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/batch_help.h"
#include "shell/batch_table.h"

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
std::string ManualSource() {
    const char* source = std::getenv("TARN_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "TARN_SOURCE_DIR names the source tree";
    std::ifstream in(std::string(source ? source : ".") + "/man/tarn-mgr.1", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of the page from the one that starts with `first` up to the
// one before the next line that starts with `next`.
std::string Stretch(const std::string& page, const std::string& first, const std::string& next) {
    size_t from = page.find("\n" + first);
    if (from == std::string::npos) return "";
    size_t to = page.find("\n" + next, ++from);
    return page.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

std::string ManualText() {
    std::istringstream in(ManualSource());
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
    ASSERT_FALSE(manual.empty());
    for (const BatchCommand& row : BatchCommands()) {
        const std::string help = BatchCommandHelp(row);
        const size_t body = help.find("\n\n");
        const size_t common = help.find("Common options:");
        ASSERT_NE(body, std::string::npos);
        ASSERT_NE(common, std::string::npos);
        std::string synopsis = help.substr(7, help.find(" [common options]") - 7);
        EXPECT_NE(manual.find(Words(synopsis)), std::string::npos) << synopsis;
        std::string words = Words(help.substr(body, common - body));
        EXPECT_NE(manual.find(words), std::string::npos) << row.name << ": " << words;
    }
    std::istringstream common(BatchCommonHelp());
    for (std::string line; std::getline(common, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        std::string option = Words(line.substr(0, 20)), meaning = Words(line.substr(20));
        EXPECT_NE(manual.find(option + " " + meaning), std::string::npos) << line;
    }
    const std::string rest = BatchCommonHelp().substr(BatchCommonHelp().find("Exit status"));
    EXPECT_NE(manual.find(Words(rest)), std::string::npos);
}

TEST(ManualPage, CommandsAndCommonOptionsAreTheTable) {
    const std::string page = ManualSource();
    EXPECT_EQ(Stretch(page, ".SH COMMANDS", ".SH "), BatchManualCommands(BatchCommands()));
    EXPECT_EQ(Stretch(page, "Common options:", ".PP"), BatchManualCommonOptions());
}

} // namespace
