// The format and structure check without a screen: the core of Tools >
// Format/Structure FMS... and of the batch command `tarn-mgr format`.
//
// The lines come from the loaded listing, or else from the current listing
// file read line by line; each is rewritten (format_line.h) into
// "NewForm.Fms", written whole and then put in place. A line counts as
// changed when its record differs from the line as it stood.
#include "tools/format_check.h"
#include "console/line_reading.h"
#include "platform/dos_fs.h"
#include "platform/text_basics.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "tools/format_line.h"

namespace {

constexpr int ShowEvery = 256;
constexpr size_t PassBytes = 256 * 1024;
// Read at a time; the check keeps no more than the first D + 36
// characters of a line, and the rest of a longer one is skipped.
constexpr int ReadWidth = 256;
const char* const ResultName = "NewForm.Fms";

struct CheckRun {
    const ToolRequest& request;
    ResultFile out;
    std::string records;
    int64_t changed = 0;
    int64_t lines = 0; // read from the file

    // The counter of the lines checked, every few hundred lines and for
    // the last one.
    void Progress(int64_t line, int64_t total, bool last) const {
        if (!request.progress || (line % ShowEvery != 0 && !last)) return;
        const int percent = total > 0 ? static_cast<int>(line * 100 / total) : -1;
        request.progress(percent, Msg(kCheckingFormatStructure) + " " + std::to_string(line));
    }
    // Hands the records made so far to the result file once enough have
    // gathered, or at the end.
    void PassOn(bool end) {
        if (records.size() < PassBytes && !end) return;
        out.Write(records);
        records.clear();
    }
    // Appends the record of `line`; `was` is what the record replaces.
    void Format(std::string_view line, std::string_view was, bool full) {
        const size_t at = records.size();
        FormatLine(line, ManagerConfig.DescLength, full, records);
        if (std::string_view(records).substr(at) != was) ++changed;
    }
};

// A loaded line as its record stood in the file: its text up to its line
// end, with the line end; the blanks the store pads it with are not part
// of it.
std::string_view AsStored(std::string_view line) {
    size_t end = line.find("\r\n");
    if (end != std::string_view::npos) return line.substr(0, end + 2);
    return TrimBlanksRight(line);
}

// The loaded listing's lines; a record that is wholly blank is no line
// and is left out. Returns the error number or 0.
int CheckLoaded(CheckRun& run, bool full) {
    const int32_t count = FmsStore.Count();
    for (int32_t i = 1; i <= count && run.out.Error() == 0; ++i) {
        const std::string_view line = Flag(EmsStoreInUse) ? EmsReadLine(i) : FmsStore.LineAt(i);
        if (line.find_first_not_of(' ') != std::string::npos) run.Format(line, AsStored(line), full);
        run.PassOn(i == count);
        run.Progress(i, count, i == count);
    }
    return run.out.Error();
}

// The next line of the file, cut to ReadWidth characters. False at its end
// or on an error (kept in `error`).
bool NextLine(int handle, std::string_view& line, std::string& spill, int& error) {
    if (ReadLineView(handle, ReadWidth, line, spill)) return true;
    if (LastError() != DosErrInputPastEnd) error = LastError();
    return false;
}

// The lines of the open listing file. Returns the error or 0.
int CheckFile(CheckRun& run, int handle, bool full) {
    std::string spill, was;
    std::string_view line; // valid until the next line is read
    int error = 0;
    int64_t i = 0;
    long long at = FilePosition(handle);
    while (run.out.Error() == 0 && NextLine(handle, line, spill, error)) {
        // What the line stood as: its text and its line end. Only CR LF is
        // kept as it was; a line ended by LF or CR alone, or by the end of
        // the file, is rewritten with CR LF and so is changed.
        const long long next = FilePosition(handle);
        was = line;
        was += next - at == static_cast<long long>(line.size()) + 2 ? "\r\n" : "\n";
        at = next;
        run.Format(line, was, full);
        run.PassOn(false);
        run.Progress(++i, -1, false);
    }
    run.PassOn(true);
    run.Progress(i, -1, true);
    run.lines = i;
    return error != 0 ? error : run.out.Error();
}

void Fail(ToolOutcome& out, int error, std::string text) {
    out.status = ToolStatus::Failed;
    out.error = error;
    out.errorText = std::move(text);
}

} // namespace

void FormatCore(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    const bool full = !request.lengthOnly;
    CheckRun run{request, {}, {}, 0, 0};
    int error = 0;
    // The first step names the work ("Check/Reformat"), once the lines
    // can be read.
    auto begin = [&request] {
        if (request.progress) request.progress(0, Msg(kCheckReformat));
    };
    if (Flag(FmsLoaded)) {
        begin();
        error = run.out.Begin(ResultName) ? CheckLoaded(run, full) : run.out.Error();
        out.lines = FmsStore.Count();
    } else {
        const int handle = ManagerConfig.FileSharing ? OpenShared(CurFile) : OpenFile(CurFile);
        if (handle <= 0) {
            Fail(out, LastError() != 0 ? LastError() : 2, CurFile + Msg(kCanNotOpened));
            return;
        }
        begin();
        error = run.out.Begin(ResultName) ? CheckFile(run, handle, full) : run.out.Error();
        CloseFile(handle);
        out.lines = run.lines;
    }
    if (error == 0 && !run.out.Finish()) error = run.out.Error();
    if (error != 0) {
        run.out.Abandon(); // the work file goes before the front tells anything
        Fail(out, error, ErrorNotice(error) + ".  " + ResultName + Msg(kNotWritten));
        return;
    }
    out.written.push_back(ResultName);
    if (run.changed > 0) {
        out.status = ToolStatus::Findings;
        out.findings.push_back(std::to_string(run.changed) +
                               (run.changed == 1 ? " line changed" : " lines changed"));
    }
}

bool BatchFormat(const ToolRequest& request, ToolOutcome& out) {
    if (!request.listing.empty()) CurFile = request.listing;
    if (CurFile.empty()) {
        out = ToolOutcome{};
        Fail(out, 0, Msg(kNoDirectorySpecifiedUse));
        return false;
    }
    FormatCore(request, out);
    if (out.status == ToolStatus::Failed) return false;
    if (Flag(FmsLoaded)) UnloadListing();
    SetFlag(FmsWritten, false);
    return true;
}
