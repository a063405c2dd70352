// The two passes of the downloadable listing.
//
// First pass: the listing file is read line by line; every entry that goes
// into the result is kept, as the text it will be written as (its line
// without the code area, then its extended lines), in the work file
// "WorkTxt.$$$". The work file is a run of chunks: each chunk holds the
// texts of consecutive entries of one code, in listing order, and the
// chunks of each code are listed in memory (offset, bytes, entries), so
// memory holds one small buffer per code whatever the listing's size.
//
// Second pass: for each code in list order, its section heading and then
// its chunks, read back from the work file in order, are written to the
// result file; with a file per code, every file of the run is put in
// place together at the end (ResultBatch). The listing is read once and
// the work file once.
//
// Nothing here draws, asks or waits: progress and the question whether to
// stop go through DownloadHooks to the front that runs the passes.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "console/app_state.h"
#include "console/line_reading.h"
#include "platform/text_basics.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "tools/category_file.h"
#include "tools/download_listing.h"

namespace {

const char* const WorkName = "WorkTxt.$$$";
const char* const SingleName = "DOWNLOAD.FMS";
constexpr size_t ChunkBytes = 64 * 1024;
constexpr int ProgressEvery = 512;
constexpr int ErrorBadName = 64;
constexpr int ErrorAccessDenied = 75;
constexpr int ErrorPastEnd = 62;     // ReadLine at the end of the file
const std::string_view LineEnd = "\r\n";
std::string RefusedCode; // the code of the last "Bad filename" failure

// The current directory held for the run (DosHoldDirectory), let go of on
// every path out of it.
class DirectoryHold {
  public:
    DirectoryHold() { DosHoldDirectory("."); }
    ~DirectoryHold() { DosReleaseDirectory(); }
    DirectoryHold(const DirectoryHold&) = delete;
    DirectoryHold& operator=(const DirectoryHold&) = delete;
};

// ---- Reading the listing file line by line ----

// The lines of an open file through the file services' line reader (a
// line ends at CR LF, LF or CR), each cut to `width` characters and
// blank-padded to it.
class ListingReader {
  public:
    ListingReader(int handle, int width) : handle_(handle), width_(width) {}
    // The next line; it stays valid until the next call. False at the end
    // of the file or after a read error (Error()).
    bool Next(std::string_view& line);
    int Error() const { return error_; }

  private:
    int handle_;
    int width_;
    std::string line_, spill_;
    int error_ = 0;
};

bool ListingReader::Next(std::string_view& line) {
    if (error_ != 0) return false;
    // The part of a longer line past the width is read and left out.
    if (!ReadLineView(handle_, width_, line, spill_)) {
        if (LastError() != ErrorPastEnd) error_ = LastError();
        return false;
    }
    // A line of the full width is used where it was read; a shorter one
    // is padded in a copy of its own.
    if (line.size() == static_cast<size_t>(width_)) return true;
    line_.assign(line);
    line_.resize(static_cast<size_t>(width_), ' ');
    line = line_;
    return true;
}

// ---- The work file ----

struct Chunk {
    long long offset = 0;
    size_t bytes = 0;
    long long entries = 0;
};

struct Bucket {
    std::string pending;
    long long pendingEntries = 0;
    std::vector<Chunk> chunks;
};

// "WorkTxt.$$$" with the chunks of every code; closed and removed when it
// goes out of scope.
class WorkStore {
  public:
    explicit WorkStore(size_t codes) : buckets_(codes) {}
    ~WorkStore() {
        if (created_) DeleteFile(WorkName);
        if (handle_ > 0) CloseFile(handle_);
    }
    WorkStore(const WorkStore&) = delete;
    WorkStore& operator=(const WorkStore&) = delete;

    bool Create();
    // The buffer that takes the next entry's text for the code at
    // `position`; Added then counts the entry.
    std::string& Pending(int position) { return buckets_[static_cast<size_t>(position)].pending; }
    void Added(int position);
    // Writes what the buffers still hold; the first pass is then over.
    void Flush();
    // Writes the entries of the code at `position` to `out`.
    void CopyTo(int position, ResultFile& out, const DownloadHooks& hooks);
    int Error() const { return error_; }

  private:
    void WriteChunk(Bucket& b);
    std::vector<Bucket> buckets_;
    int handle_ = 0;
    bool created_ = false;
    long long end_ = 0;
    int error_ = 0;
    std::string readBuf_;
};

bool WorkStore::Create() {
    handle_ = CreateWorkFile(WorkName);
    created_ = handle_ > 0;
    if (handle_ <= 0) {
        error_ = LastError();
        handle_ = 0;
        return false;
    }
    return true;
}

void WorkStore::WriteChunk(Bucket& b) {
    if (b.pending.empty()) return;
    if (error_ == 0) {
        WriteText(handle_, b.pending);
        if (ErrorOccurred()) error_ = LastError();
    }
    b.chunks.push_back({end_, b.pending.size(), b.pendingEntries});
    end_ += static_cast<long long>(b.pending.size());
    b.pending.clear();
    b.pendingEntries = 0;
}

void WorkStore::Added(int position) {
    Bucket& b = buckets_[static_cast<size_t>(position)];
    ++b.pendingEntries;
    if (b.pending.size() >= ChunkBytes) WriteChunk(b);
}

void WorkStore::Flush() {
    for (Bucket& b : buckets_)
        WriteChunk(b);
}

void WorkStore::CopyTo(int position, ResultFile& out, const DownloadHooks& hooks) {
    long long entries = 0;
    for (const Chunk& c : buckets_[static_cast<size_t>(position)].chunks) {
        if (error_ != 0) return;
        readBuf_.resize(c.bytes);
        SeekFile(handle_, c.offset);
        if (!ErrorOccurred()) ReadBlock(handle_, readBuf_.data(), c.bytes);
        if (ErrorOccurred()) {
            error_ = LastError();
            return;
        }
        out.Write(readBuf_);
        entries += c.entries;
        if (hooks.copied) hooks.copied(entries);
    }
}

// ---- First pass: choose the entries ----

unsigned CodeKey(std::string_view three) {
    return static_cast<unsigned char>(three[0]) << 16 | static_cast<unsigned char>(three[1]) << 8 |
           static_cast<unsigned char>(three[2]);
}

// The first position of each 3-character code: an open-addressing table
// with room for every code of the list.
class CodeTable {
  public:
    void Insert(unsigned key, int position) {
        size_t slot = Slot(key);
        while (keys_[slot] != 0 && keys_[slot] != key + 1)
            slot = (slot + 1) % Slots;
        if (keys_[slot] != 0) return; // the first position stays
        keys_[slot] = key + 1;
        positions_[slot] = position;
    }
    int Find(unsigned key) const {
        for (size_t slot = Slot(key); keys_[slot] != 0; slot = (slot + 1) % Slots)
            if (keys_[slot] == key + 1) return positions_[slot];
        return -1;
    }

  private:
    static constexpr size_t Slots = 512; // over 4 slots a code
    static size_t Slot(unsigned key) { return (key * 2654435761u) >> 23 & (Slots - 1); }
    std::array<unsigned, Slots> keys_{};
    std::array<int, Slots> positions_{};
};

// The extended lines directly above the current line, at most five: a
// line that begins with a blank and whose columns 1 to D + 33 are not all
// blank; any other line ends the run.
class ExtendedRun {
  public:
    void Take(std::string_view line, size_t shown) {
        if (line[0] != ' ' || IsBlank(line.substr(0, shown))) {
            count_ = 0;
            return;
        }
        lines_[next_].assign(line.data(), shown);
        next_ = (next_ + 1) % lines_.size();
        count_ = std::min(count_ + 1, lines_.size());
    }
    size_t Count() const { return count_; }
    // The k-th line above (1 = directly above); k <= Count().
    const std::string& Above(size_t k) const {
        return lines_[(next_ + lines_.size() - k) % lines_.size()];
    }

  private:
    std::array<std::string, MaxExtendedLines> lines_;
    size_t next_ = 0, count_ = 0;
};

class EntryChooser {
  public:
    EntryChooser(const std::vector<DownloadCode>& codes, const DownloadOptions& options)
        : codes_(codes), options_(options), d_(ManagerConfig.DescLength) {
        for (size_t k = 0; k < codes.size(); ++k)
            first_.Insert(CodeKey(PadRight(codes[k].code, CodeWidth)), static_cast<int>(k));
    }
    size_t Shown() const { return static_cast<size_t>(d_ + 33); }
    // The code position the line goes into, or -1 when it is left out.
    int PositionOf(std::string_view line) const;
    // Appends the text written for the entry `line`: its line without the
    // code area, then its extended lines upward.
    void AppendEntry(std::string_view line, const ExtendedRun& above, std::string& text) const;

  private:
    const std::vector<DownloadCode>& codes_;
    const DownloadOptions& options_;
    int d_;
    CodeTable first_;
};

int EntryChooser::PositionOf(std::string_view line) const {
    const char c = line[0];
    if (c == '*' || c == '\\' || c == '/') return -1;
    if (c == '=' && TextToInt(line.substr(DescCol - 1, 3)) >= options_.threshold) return -1;
    std::string_view code = line.substr(static_cast<size_t>(CodeCol(d_) - 1), CodeWidth);
    if (code.substr(std::min(code.find_first_not_of(' '), code.size())) == ".") return -1;
    const int found = first_.Find(CodeKey(code));
    if (found < 0 || codes_[static_cast<size_t>(found)].blanked) return -1;
    return found;
}

void EntryChooser::AppendEntry(std::string_view line, const ExtendedRun& above,
                               std::string& text) const {
    text.append(line.substr(0, Shown()));
    text += LineEnd;
    if (!options_.extended) return;
    for (size_t k = 1; k <= above.Count(); ++k) {
        text += above.Above(k);
        text += LineEnd;
    }
}

// Reads the listing file and keeps every chosen entry in the store.
int ChooseEntries(const std::string& listing, const std::vector<DownloadCode>& codes,
                  const DownloadOptions& options, const DownloadHooks& hooks, WorkStore& store,
                  long long& lines) {
    const int handle = OpenFile(listing);
    if (handle <= 0) return LastError();
    ListingReader reader(handle, VisibleWidth());
    const EntryChooser chooser(codes, options);
    ExtendedRun above;
    std::string_view line;
    long long i = 0;
    while ((options.lineLimit < 0 || i < options.lineLimit) && reader.Next(line)) {
        if (++i % ProgressEvery == 0 && hooks.lineRead) hooks.lineRead(i);
        const int position = chooser.PositionOf(line);
        if (position >= 0) {
            chooser.AppendEntry(line, above, store.Pending(position));
            store.Added(position);
        }
        above.Take(line, chooser.Shown());
    }
    if (hooks.lineRead) hooks.lineRead(i);
    lines = i;
    CloseFile(handle);
    store.Flush();
    return reader.Error() != 0 ? reader.Error() : store.Error();
}

// ---- Second pass: write ----

bool StopAsked(const DownloadHooks& hooks) {
    return hooks.stop && hooks.stop();
}

void WriteSection(ResultFile& out, WorkStore& store, const std::vector<DownloadCode>& codes,
                  size_t k, const DownloadHooks& hooks) {
    out.Write(LineEnd);
    out.Write(SectionHeading(codes[k].code));
    out.Write(LineEnd);
    out.Write(LineEnd);
    store.CopyTo(static_cast<int>(k), out, hooks);
    if (hooks.codeDone) hooks.codeDone(k);
}

void WriteIndex(ResultFile& out, const std::vector<DownloadCode>& codes) {
    for (const DownloadCode& c : codes)
        out.Line("Code: " + PadRight(c.code, CodeWidth) + " Description: " + c.description);
    out.Line(Msg(kSearchCategoryCodeQuickly));
    out.Line(std::string(70, '='));
}

// A result that would take the listing's own name is refused, so that the
// listing is never replaced by the text made from it. The listing's host
// path is found once per run.
class ListingGuard {
  public:
    explicit ListingGuard(const std::string& listing) {
        if (DosHostPath(listing, false, host_) != DosOk) host_.clear();
        base_ = Upper(host_.substr(host_.find_last_of('/') + 1));
    }
    bool IsListing(const std::string& target) const {
        if (host_.empty()) return false;
        // Only a name that ends like the listing's can be it: the others
        // need no look at the directory.
        const size_t cut = target.find_last_of("\\:");
        const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
        if (base_ != Upper(name)) return false;
        std::string a;
        return DosHostPath(target, true, a) == DosOk && a == host_;
    }

  private:
    std::string host_, base_;
};

// Begins a result file; 0 or the error number.
int BeginResult(ResultFile& out, const std::string& target, const ListingGuard& listing) {
    if (listing.IsListing(target)) return ErrorAccessDenied;
    return out.Begin(target) ? 0 : out.Error();
}

int Failure(const ResultFile& out, const WorkStore& store) {
    return store.Error() != 0 ? store.Error() : out.Error();
}

int WriteSingleFile(WorkStore& store, const std::vector<DownloadCode>& codes,
                    const ListingGuard& listing, const DownloadHooks& hooks,
                    std::vector<std::string>& written) {
    ResultFile out;
    if (int error = BeginResult(out, SingleName, listing)) return error;
    WriteIndex(out, codes);
    for (size_t k = 0; k < codes.size() && store.Error() == 0; ++k) {
        if (StopAsked(hooks)) break;
        if (!codes[k].blanked) WriteSection(out, store, codes, k, hooks);
    }
    if (store.Error() != 0) return store.Error();
    if (!out.Finish()) return Failure(out, store);
    written.push_back(SingleName);
    return 0;
}

// The file of a code: "DOWNLOAD." and the code without trailing blanks.
// Empty when the code would not make a plain file name here.
std::string CodeFileName(const std::string& code) {
    const std::string ext(TrimBlanksRight(code));
    if (ext.empty() || ext.find_first_of("\\/:.") != std::string::npos) return {};
    std::string name = "DOWNLOAD." + ext;
    return ValidFileName(name) ? name : std::string();
}

// One file per code. Codes that name the same file (a code listed twice,
// or in other capitals) share it, each with its own section, so that no
// file replaces an earlier one. The files are put in place together at
// the end (Esc confirmed: those of the codes done so far); a failure
// changes none of them.
int WriteFilePerCode(WorkStore& store, const std::vector<DownloadCode>& codes,
                     const ListingGuard& listing, const DownloadHooks& hooks,
                     std::vector<std::string>& written) {
    std::vector<bool> done(codes.size(), false);
    ResultBatch batch;
    for (size_t k = 0; k < codes.size(); ++k) {
        if (StopAsked(hooks)) break;
        if (codes[k].blanked || done[k]) continue;
        const std::string name = CodeFileName(codes[k].code);
        if (name.empty()) {
            RefusedCode = TrimBlanksRight(codes[k].code);
            return ErrorBadName;
        }
        if (listing.IsListing(name)) return ErrorAccessDenied;
        ResultFile* out = batch.Add(name);
        if (!out) return batch.Error();
        const std::string capitals = Upper(name);
        for (size_t j = k; j < codes.size(); ++j) {
            if (codes[j].blanked || done[j] || Upper(CodeFileName(codes[j].code)) != capitals)
                continue;
            WriteSection(*out, store, codes, j, hooks);
            done[j] = true;
        }
        if (store.Error() != 0) return store.Error();
        if (out->Error() != 0) return out->Error();
    }
    const bool finished = batch.Finish();
    written = batch.Placed();
    return finished ? 0 : batch.Error();
}

} // namespace

std::string SectionHeading(std::string_view code) {
    std::string heading = Msg(kSectionHeading);
    heading.replace(18, CodeWidth, PadRight(code, CodeWidth));
    return heading;
}

std::string DownloadFailureText(int error) {
    std::string text = ErrorNotice(error);
    if (error == ErrorBadName && !RefusedCode.empty())
        text += ": category code \"" + RefusedCode + "\"";
    return text;
}

DownloadResult WriteDownloadCore(const std::string& listing, const std::vector<DownloadCode>& codes,
                                 const DownloadOptions& options, const DownloadHooks& hooks) {
    DownloadResult result;
    RefusedCode.clear();
    // The work file and the results go into the current directory, which
    // only this run changes meanwhile: it is read once and held.
    const DirectoryHold hold;
    const ListingGuard guard(listing);
    WorkStore store(codes.size());
    if (!store.Create()) {
        result.error = store.Error();
        return result;
    }
    result.error = ChooseEntries(listing, codes, options, hooks, store, result.lines);
    if (result.error != 0) return result;
    if (hooks.writing) hooks.writing();
    result.error = options.perCode ? WriteFilePerCode(store, codes, guard, hooks, result.written)
                                   : WriteSingleFile(store, codes, guard, hooks, result.written);
    return result;
}

bool BatchDownload(const ToolRequest& request, ToolOutcome& out) {
    out = {};
    auto failed = [&](int error, const std::string& text) {
        out.status = ToolStatus::Failed;
        out.error = error;
        out.errorText = text;
        return false;
    };
    std::vector<std::string> records;
    CategoryRead read;
    LoadCategoryRecords(records, read);
    if (read.error != 0) return failed(read.error, CategoryOpenNotice(read.error));
    if (read.cut) out.findings.push_back(Msg(kFirst100CategoriesRead));
    bool cut = false;
    const std::vector<DownloadCode> codes = BuildCodeList(records, &cut);
    if (cut) out.findings.push_back(Msg(kFirst100CodesUsed));
    const std::string listing = request.listing.empty() ? CurFile : request.listing;
    if (listing.empty()) return failed(0, Msg(kNoDirectorySpecifiedUse));
    // The answers that change least: all codes, the layout asked for,
    // extended lines and the threshold as the questions offer them.
    DownloadOptions options;
    options.perCode = !request.single;
    options.lineLimit = Flag(FmsLoaded) && listing == CurFile ? FmsStore.Count() : -1;
    DownloadHooks hooks;
    if (request.progress) {
        hooks.lineRead = [&](long long) { request.progress(-1, "Processing Line"); };
        hooks.codeDone = [&](size_t k) {
            request.progress(static_cast<int>(100 * (k + 1) / codes.size()), Msg(kWritingNewFileS));
        };
    }
    const DownloadResult result = WriteDownloadCore(listing, codes, options, hooks);
    out.lines = result.lines;
    out.written = result.written;
    if (result.error != 0) return failed(result.error, DownloadFailureText(result.error));
    return true;
}
