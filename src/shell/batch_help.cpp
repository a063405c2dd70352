/*
 * Turns the rows of the batch table into two kinds of text: plain help for the terminal and roff
 * for the manual page. Both take the synopsis from BatchSynopsis and the shared options from
 * CommonOptions(), so a changed row changes both. Only the manual's text passes through Roff,
 * which has to see a text before the macros are put around it, or it would escape them too.
 */
#include "shell/batch_help.h"

namespace {

constexpr size_t OptionColumn = 18; // the meanings of the common options start here, after "  "

const char* ExitWords =
    "Exit status: 0 done, nothing to report; 1 done, with findings; 2 usage\n"
    "error; 3 failed and nothing changed; 4 failed after changing files, which\n"
    "the summary and the JSON's \"written\" and \"changed\" name.\n";

// What follows the command descriptions in the COMMANDS section.
const char* ManualHelpEntry =
    ".TP\n"
    ".B tarn-mgr help [COMMAND]\n"
    "Lists the commands, or prints the description of one; COMMAND \\-\\-help\n"
    "prints the same.\n";

bool IsOperand(const BatchOption& o) { return o.name[0] != '-'; }

// A text as roff reads it: the dashes of an option ("--no-report")
// escaped so that they print as typed, a backslash escaped, and a line
// that starts with '.' or '\'' kept from being read as a request.
std::string Roff(const std::string& text) {
    // The flags carry the place in the text from one character to the next. A word that begins
    // with '-' has all its dashes escaped, so "[--no-report]" becomes "[\-\-no\-report]", while
    // "off-line" keeps its plain hyphen.
    std::string out;
    bool lineStart = true, wordStart = true, inOption = false;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (wordStart) inOption = c == '-';
        if (c == '-' && inOption) out += "\\-";
        else if (c == '\\') out += "\\e";
        else out += c;
        lineStart = c == '\n';
        // The brackets count as word starts because the synopsis writes options as "[--by
        // date|name]".
        wordStart = c == ' ' || c == '\n' || c == '[' || c == '(';
    }
    return out;
}

} // namespace

std::string BatchSynopsis(const BatchCommand& command) {
    // Operands are gathered in a first pass, so they stand before the options whatever their order
    // in the row.
    std::string text = std::string("tarn-mgr ") + command.name;
    for (const BatchOption& o : command.options)
        if (IsOperand(o)) text += std::string(" ") + o.name;
    for (const BatchOption& o : command.options) {
        if (IsOperand(o)) continue;
        text += std::string(" [") + o.name;
        if (o.value) text += std::string(" ") + o.value;
        text += "]";
    }
    return text;
}

std::string BatchCommonHelp() {
    std::string text = "Common options:\n";
    for (const CommonOption& o : CommonOptions()) {
        std::string left = o.name;
        if (o.value) left += std::string(" ") + o.value;
        // "--config FILE" has 13 characters and gets 5 blanks. A left part of 18 or more is not
        // cut, and its meaning follows without a gap.
        if (left.size() < OptionColumn) left.resize(OptionColumn, ' ');
        text += "  " + left + o.help + "\n";
    }
    return text + "\n" + ExitWords;
}

std::string BatchCommandHelp(const BatchCommand& command) {
    // Descriptions carry their own final newline and summaries do not, so one is added here.
    const std::string body =
        command.description ? command.description : std::string(command.summary) + "\n";
    return "Usage: " + BatchSynopsis(command) + " [common options]\n\n" + body + "\n" +
           BatchCommonHelp();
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
    return text + "\n" + BatchCommonHelp();
}

std::string BatchManualCommands(const std::vector<BatchCommand>& commands) {
    // Hyphenation is off from here until the ".hy" at the end, so that commands and file names are
    // not split.
    std::string text = ".SH COMMANDS\n.nh\n";
    for (const BatchCommand& c : commands) {
        text += ".TP\n.B " + Roff(BatchSynopsis(c)) + "\n";
        text += Roff(c.description ? c.description : std::string(c.summary) + "\n");
    }
    return text + ManualHelpEntry + ".hy\n";
}

std::string BatchManualCommonOptions() {
    std::string text = "Common options:\n";
    for (const CommonOption& o : CommonOptions()) {
        text += ".TP\n";
        // .BI sets its arguments in bold and italic by turns and joins them without a space, so
        // the blank before the value's name is put inside the quotes.
        if (o.value)
            text += ".BI " + Roff(o.name) + " \" " + o.value + "\"\n";
        else
            text += ".B " + Roff(o.name) + "\n";
        text += Roff(o.help) + "\n";
    }
    return text;
}
