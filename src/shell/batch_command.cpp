#include "shell/batch_command.h"

#include <cstdio>
#include <cstring>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "fms/ems_store.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "shell/batch_help.h"
#include "shell/program_run.h"
#include "web/web_escape.h"

namespace {

constexpr long long RetryPauseMs = 200;
constexpr long long ProgressPaceMs = 250;
constexpr int SharingConflict = DosErrSharingConflict;

// Everything the command line said.
struct BatchArgs {
    BatchSettings settings;
    // Filled by the apply functions below; RunBatch adds the listing and the progress callback to
    // its own copy.
    ToolRequest request;
};

const CommonOption* FindCommon(const std::string& name) {
    for (const CommonOption& o : CommonOptions())
        if (name == o.name) return &o;
    return nullptr;
}

const BatchOption* FindOption(const BatchCommand& row, const std::string& name) {
    for (const BatchOption& o : row.options)
        if (o.name[0] == '-' && name == o.name) return &o;
    return nullptr;
}

// Reads the arguments after the command word; empty when they are good,
// else what was wrong with them.
std::string ParseArgs(const BatchCommand& row, const std::vector<std::string>& args, BatchArgs& a) {
    std::vector<const BatchOption*> operands;
    for (const BatchOption& o : row.options)
        if (o.name[0] != '-') operands.push_back(&o);
    size_t nextOperand = 0;

    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.erase(eq);
                hasValue = true;
            }
        }
        auto takeValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        if (arg == "--help") { // a value after it is not looked at
            a.settings.help = true;
        } else if (const CommonOption* c = FindCommon(arg)) {
            if (c->value && !takeValue()) return "option " + arg + " needs a value";
            if (!c->value && hasValue) return "option " + arg + " takes no value";
            std::string refused = c->set(a.settings, value);
            if (!refused.empty()) return refused;
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            const BatchOption* o = FindOption(row, arg);
            if (!o) return "unknown option " + args[i];
            if (o->value && !takeValue()) return "option " + arg + " needs a value";
            if (!o->value && hasValue) return "option " + arg + " takes no value";
            if (!o->set(a.request, value)) return "option " + arg + " does not take " + value;
        } else {
            if (nextOperand >= operands.size()) return "unexpected argument " + arg;
            const BatchOption* o = operands[nextOperand];
            if (!o->set(a.request, arg)) return std::string("bad ") + o->name + " " + arg;
            ++nextOperand;
        }
    }
    if (!a.settings.help && nextOperand < operands.size())
        return std::string(operands[nextOperand]->name) + " is missing";
    return "";
}

// The progress line on a terminal: at most every 250 ms, overwritten in place.
struct ProgressLine {
    const BatchStreams* io = nullptr;
    // One full pace before zero, so the first call is shown even when the clock starts at 0.
    long long lastMs = -ProgressPaceMs;
    bool shown = false;

    void Show(int percent, std::string_view step) {
        long long now = io->nowMs();
        if (now - lastMs < ProgressPaceMs) return;
        lastMs = now;
        // A negative percent means the step has no known share, and only its text is shown.
        std::string line = percent >= 0 ? std::to_string(percent) + "% " : std::string();
        line += Cp437TextToUtf8(step);
        if (line.size() > 78) line.resize(78);
        // The carriage return goes back to the first column and the escape sequence erases what a
        // longer earlier line left behind. There is no line feed, so the next call writes over
        // this one.
        io->err("\r" + line + "\x1b[K");
        shown = true;
    }
    void Clear() {
        if (shown) io->err("\r\x1b[K");
        shown = false;
    }
};

const char* StatusWord(ToolStatus s) {
    switch (s) {
    case ToolStatus::Ok: return "ok";
    case ToolStatus::Findings: return "findings";
    case ToolStatus::Failed: return "failed";
    case ToolStatus::FailedAfterChange: return "failed after changing";
    }
    return "failed";
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + JsonString(items[i]);
    return text + "]";
}

// The one JSON object of a run; `status` is a StatusWord, or "usage error".
std::string JsonSummary(const std::string& command, const char* status, const std::string& listing,
                        const ToolOutcome& out, const std::string& error, long long ms) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(ms) / 1000.0);
    return "{\"command\": " + JsonString(command) + ", \"status\": \"" + status +
           "\", \"listing\": " + JsonString(listing) + ", \"written\": " + JsonList(out.written) +
           ", \"changed\": " + JsonList(out.changed) +
           ", \"findings\": " + JsonList(out.findings) + ", \"lines\": " + std::to_string(out.lines) +
           ", \"error\": " + JsonString(error) + ", \"seconds\": " + seconds +
           ", \"added\": " + JsonList(out.added) + "}\n";
}

std::string TextSummary(const ToolOutcome& out) {
    std::string text;
    for (const std::string& f : out.findings) text += Cp437TextToUtf8(f) + "\n";
    for (const std::string& e : out.added) text += "Added " + Cp437TextToUtf8(e) + "\n";
    for (const std::string& w : out.written)
        text += Cp437TextToUtf8(w) + " " + Msg(kNowDisk) + "\n";
    for (const std::string& c : out.changed) text += Cp437TextToUtf8(c) + " changed\n";
    return text;
}

int ExitOf(ToolStatus s) {
    switch (s) {
    case ToolStatus::Ok: return BatchOk;
    case ToolStatus::Findings: return BatchFindings;
    case ToolStatus::Failed: return BatchFailed;
    case ToolStatus::FailedAfterChange: return BatchFailedAfterChange;
    }
    return BatchFailed;
}

// True when the words after the command word ask for JSON: a usage error
// then gives its JSON object too.
bool JsonAsked(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--json") return true;
    return false;
}

int UsageError(const BatchStreams& io, const std::vector<std::string>& args, const std::string& why,
               const std::string& usage) {
    io.err("tarn-mgr: " + why + "\n\n" + usage);
    if (JsonAsked(args))
        io.out(JsonSummary(args.empty() ? "" : args[0], "usage error", "", ToolOutcome{}, why, 0));
    return BatchUsage;
}

// What one attempt came to, with the listing it worked on and why
// expanded memory was not used although configured.
struct Attempt {
    ToolOutcome out;
    std::string listing;
    std::string notice;
};

// The status that the outcome's lists bear out: findings are never "ok",
// and a failure after files were written or changed is not "nothing
// changed".
void MakeStatusAgree(ToolOutcome& out) {
    if (out.status == ToolStatus::Ok && !out.findings.empty()) out.status = ToolStatus::Findings;
    if (out.status == ToolStatus::Failed && (!out.written.empty() || !out.changed.empty()))
        out.status = ToolStatus::FailedAfterChange;
}

// One attempt in a run of its own: the configuration read, the row run,
// and everything it held given back before it returns.
Attempt RunAttempt(const BatchCommand& row, const ToolRequest& request, const BatchArgs& a) {
    Attempt at;
    ProgramRun run;
    std::string fault = run.PrepareQuietly(a.settings.config, a.settings.listing);
    if (!fault.empty()) {
        at.listing = CurFile;
        at.out.status = ToolStatus::Failed;
        at.out.errorText = fault;
        return at;
    }
    at.notice = run.Notice();
    bool worked = row.run(request, at.out);
    at.listing = CurFile;
    if (!worked && at.out.status != ToolStatus::Failed && at.out.status != ToolStatus::FailedAfterChange)
        at.out.status = ToolStatus::Failed;
    // Expanded memory that failed under the row (the pages given back) is
    // a failure whatever the row made of the lines it then read.
    if (EmsFailedFatally() && at.out.status != ToolStatus::Failed &&
        at.out.status != ToolStatus::FailedAfterChange) {
        at.out.status = ToolStatus::Failed;
        at.out.errorText = EmsLastFailure();
    }
    if (at.out.changedOnDisk && at.out.status == ToolStatus::Failed)
        at.out.errorText = at.listing + " changed on disk since it was loaded: " + at.out.errorText;
    MakeStatusAgree(at.out);
    return at;
}

// True when another attempt may go where this one could not, and this one
// changed nothing: the listing held by another program, or written by it
// after this one loaded it.
bool WorthAnotherAttempt(const ToolOutcome& out) {
    return out.status == ToolStatus::Failed && (out.error == SharingConflict || out.changedOnDisk);
}

std::string SecondsText(long long ms) {
    if (ms % 1000 == 0) return std::to_string(ms / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
    return text;
}

// Runs the row, again while another program holds the listing or wrote it
// meanwhile and the wait is not over; each attempt a run of its own. The
// waiting is told at once on a terminal; elsewhere (a cron mail) only when
// the wait ends in failure.
Attempt RunWithWait(const BatchCommand& row, const ToolRequest& request, const BatchArgs& a,
                    const BatchStreams& io) {
    const long long deadline = io.nowMs() + a.settings.waitMs;
    std::string firstReason;
    bool told = false, noticeTold = false;
    for (;;) {
        Attempt at = RunAttempt(row, request, a);
        if (!at.notice.empty() && !noticeTold && !a.settings.quiet) {
            io.err(Cp437TextToUtf8(at.notice) + "\n");
            noticeTold = true;
        }
        if (!WorthAnotherAttempt(at.out)) return at;
        long long now = io.nowMs();
        if (now >= deadline) {
            if (!firstReason.empty() && !told && !a.settings.quiet)
                io.err(Cp437TextToUtf8(firstReason) + "; waited " + SecondsText(a.settings.waitMs) + " s\n");
            return at;
        }
        if (firstReason.empty()) {
            firstReason = at.out.errorText;
            if (io.errIsTerminal && !a.settings.quiet) {
                io.err(Cp437TextToUtf8(firstReason) + "; waiting up to " + SecondsText(a.settings.waitMs) + " s\n");
                told = true;
            }
        }
        io.sleepMs(std::min(RetryPauseMs, deadline - now));
    }
}

} // namespace

bool IsBatchCommandLine(int argc, char** argv) {
    // argc is tested first, since argv[1] is a null pointer when there are no arguments.
    return argc > 1 && argv[1][0] != '\0' && argv[1][0] != '/' && argv[1][0] != '-';
}

std::string JsonString(std::string_view text) {
    std::string json;
    AppendJson(json, text);
    return json;
}

int RunBatch(const std::vector<BatchCommand>& table, const std::vector<std::string>& args,
             const BatchStreams& io) {
    auto find = [&](const std::string& name) -> const BatchCommand* {
        for (const BatchCommand& c : table)
            if (name == c.name) return &c;
        return nullptr;
    };
    if (args.empty()) return UsageError(io, args, "no command", BatchHelpList(table));
    if (args[0] == "help") {
        if (args.size() == 1) {
            io.out(BatchHelpList(table));
            return BatchOk;
        }
        const BatchCommand* row = args.size() == 2 ? find(args[1]) : nullptr;
        if (!row) return UsageError(io, args, "no command " + args.back(), BatchHelpList(table));
        io.out(BatchCommandHelp(*row));
        return BatchOk;
    }
    const BatchCommand* row = find(args[0]);
    if (!row) return UsageError(io, args, "unknown command " + args[0], BatchHelpList(table));

    BatchArgs a;
    std::string wrong = ParseArgs(*row, args, a);
    if (a.settings.help && wrong.empty()) {
        io.out(BatchCommandHelp(*row));
        return BatchOk;
    }
    if (!wrong.empty()) return UsageError(io, args, wrong, BatchCommandHelp(*row));

    const long long started = io.nowMs();
    ProgressLine progress{&io};
    ToolRequest request = a.request;
    request.listing = a.settings.listing;
    if (io.errIsTerminal && !a.settings.quiet)
        request.progress = [&](int percent, std::string_view step) { progress.Show(percent, step); };
    Attempt at = RunWithWait(*row, request, a, io);
    progress.Clear();
    const ToolOutcome& out = at.out;
    const bool failed = out.status == ToolStatus::Failed || out.status == ToolStatus::FailedAfterChange;
    std::string error;
    if (failed)
        error = out.errorText.empty() ? "tarn-mgr: " + std::string(row->name) + " failed" : out.errorText;
    if (failed) io.err(Cp437TextToUtf8(error) + "\n");
    if (a.settings.json)
        io.out(JsonSummary(row->name, StatusWord(out.status), at.listing, out, error, io.nowMs() - started));
    else if (!a.settings.quiet)
        io.out(TextSummary(out));
    return ExitOf(out.status);
}
