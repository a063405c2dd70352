// The sort without a screen: the core of Tools > Sort FMS Dir and of the
// batch command `tarn-mgr sort`.
//
// Ordinary memory: the parse fills the store's sort work fields of every
// entry (marker, the numbers of its extended lines, the DATED key) and an
// extended-line table in memory. Expanded memory: the lines stay in their
// pages; the extended lines and each entry's numbers go to the work files
// "ExtWork2.$$$" and "SrtWork1.$$$", so that ordinary memory holds only the
// key table (the ALPHA key there is the base name of eight characters).
// Either way a key table of entries is sorted.
//
// Writing: the sorted keys give every entry its place in "SORTED.FMS";
// the listing (and the work files) are then read in their own order and
// each entry is copied to its place in a window of the result, which is
// written when full. Every read is in file order, so that a listing larger
// than the processor's caches is not read one far-apart line at a time.
//
// The listing itself is not changed. When "SORTED.FMS" cannot be written
// nothing else is changed either.
#include "tools/sort_listing.h"

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "tools/sort_parse.h"
#include "tools/sort_work_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t SortBlock = 1 << 16;
constexpr int64_t WindowBytes = 32 << 20; // of the result, filled per pass over the listing
constexpr size_t ExtRecordLength = 79;
constexpr size_t RefsRecordLength = 20;
const char* const SortedName = "SORTED.FMS";

// The core's progress: the step's text (the box the menu shows for it)
// and one call per line worked through, or per block sorted.
class SortProgress {
  public:
    explicit SortProgress(const ToolProgress& progress) : progress_(progress) {}
    void Step(std::string text, int64_t total) {
        step_ = std::move(text);
        total_ = total;
        Tick(0);
    }
    void Tick(int64_t done) const {
        if (progress_)
            progress_(total_ > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / total_)) : -1,
                      step_);
    }

  private:
    const ToolProgress& progress_;
    std::string step_;
    int64_t total_ = 0;
};

// A stable sort that reports while it runs: blocks are sorted one by one,
// then merged in pairs.
template <class T, class Less>
void SortSeen(std::vector<T>& items, Less less, const SortProgress& progress) {
    const size_t n = items.size();
    for (size_t i = 0; i < n; i += SortBlock) {
        std::stable_sort(items.begin() + i, items.begin() + std::min(n, i + SortBlock), less);
        progress.Tick(-1);
    }
    if (n <= SortBlock) return;
    std::vector<T> merged(n);
    for (size_t width = SortBlock; width < n; width *= 2) {
        for (size_t i = 0; i < n; i += 2 * width) {
            auto first = items.begin() + i, mid = items.begin() + std::min(n, i + width),
                 last = items.begin() + std::min(n, i + 2 * width);
            std::merge(first, mid, mid, last, merged.begin() + i, less);
            progress.Tick(-1);
        }
        items.swap(merged);
    }
}

// One element of the key table: an entry or comment-type line.
struct KeyElement {
    uint64_t k0, k1;   // DATED: the date key; ALPHA: columns 1-8 and 9-16 (or the base name)
    int32_t line;      // in the listing
    int32_t refRecord; // expanded memory: record in "SrtWork1.$$$", 0 = no extended lines
    uint32_t bytes;    // written, its extended lines included
};

// Where an entry goes in the result: its place and length, 0 for lines
// that are no entry.
struct Placement {
    int64_t offset = 0;
    uint32_t bytes = 0;
    int32_t refRecord = 0;
};

std::string StoredLine(int32_t line) {
    return Flag(EmsStoreInUse) ? EmsReadLine(line) : FmsStore.LineAt(line);
}

// One of the two forms of the sort: collects the parse, sorts, writes.
// Each step returns 0 or the file services' error number.
class SortForm : public SortParseSink {
  public:
    SortForm(SortOrder order, int descLength, const SortProgress& progress)
        : order_(order), d_(descLength), progress_(progress) {}
    virtual int Begin() { return 0; }
    virtual int Sort() = 0;
    // Room for a listing of `lines` lines, taken once rather than grown.
    virtual void Reserve(int32_t lines) { keys_.reserve(static_cast<size_t>(lines)); }

    void Header(int32_t, std::string_view text) override { AppendSortedEntryLine(headers_, text); }

    // The headers, then every entry with its extended lines in sorted order.
    int Write(ResultFile& out) {
        out.Write(headers_);
        const int32_t count = FmsStore.Count();
        std::vector<Placement> place(static_cast<size_t>(count) + 1);
        int64_t total = 0;
        for (const KeyElement& e : keys_) {
            place[e.line] = {total, e.bytes, e.refRecord};
            total += e.bytes;
        }
        std::string window, entry;
        for (int64_t start = 0; start < total && out.Error() == 0; start += WindowBytes) {
            const int64_t end = std::min(total, start + WindowBytes);
            window.resize(static_cast<size_t>(end - start));
            Rewind();
            for (int32_t i = 1; i <= count; ++i) {
                const Placement& p = place[i];
                if (p.bytes == 0 || p.offset + p.bytes <= start || p.offset >= end) continue;
                entry.clear();
                if (int error = AppendEntry(i, p.refRecord, entry)) return error;
                // An entry at the edge of the window gives the part inside it.
                const int64_t from = std::max(start, p.offset);
                const int64_t to = std::min<int64_t>(end, p.offset + entry.size());
                if (to > from)
                    std::memcpy(window.data() + (from - start), entry.data() + (from - p.offset),
                                static_cast<size_t>(to - from));
                progress_.Tick(i);
            }
            out.Write(window);
        }
        return out.Error();
    }

  protected:
    // The bytes an entry's lines take when written.
    uint32_t EntryBytes(std::string_view text, int extendedLines) {
        scratch_.clear();
        AppendSortedEntryLine(scratch_, text);
        return static_cast<uint32_t>(scratch_.size() + extendedLines * (d_ + 38));
    }
    // Starts a pass over the listing in its own order.
    virtual void Rewind() {}
    // Appends the entry of `line` with its extended lines, as written.
    virtual int AppendEntry(int32_t line, int32_t refRecord, std::string& out) = 0;

    SortOrder order_;
    int d_;
    const SortProgress& progress_;
    std::string headers_, scratch_;
    std::vector<KeyElement> keys_;
};

// ---- Ordinary memory ----

class OrdinarySort : public SortForm {
  public:
    using SortForm::SortForm;

    // The table may hold every line; the memory is only used as it fills.
    void Reserve(int32_t lines) override {
        SortForm::Reserve(lines);
        table_.reserve(static_cast<size_t>(lines) * (d_ + 33));
    }

    int32_t Extended(std::string_view stored) override {
        size_t width = static_cast<size_t>(d_) + 33;
        table_.append(stored.substr(0, std::min(stored.size(), width)));
        table_.append(width - std::min(stored.size(), width), ' ');
        return ++tableCount_;
    }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        FmsSortWork& w = FmsStore.SortWork(line);
        w.mark = mark;
        for (int i = 0; i < MaxExtendedLines; ++i)
            w.numbers[i] = i < refCount ? refs[i] : 0;
        KeyElement e{0, 0, line, 0, EntryBytes(text, refCount)};
        if (order_ == SortOrder::Dated) {
            DateKey(text, w.text);
            e.k0 = PackKey(std::string_view(w.text, 6));
        } else {
            std::fill(std::begin(w.text), std::end(w.text), ' ');
            e.k0 = AlphaPrefix(text, mark, 1);
            e.k1 = AlphaPrefix(text, mark, 9);
        }
        keys_.push_back(e);
    }

    int Sort() override {
        if (order_ == SortOrder::Dated) {
            SortSeen(
                keys_, [](const KeyElement& a, const KeyElement& b) { return a.k0 < b.k0; },
                progress_);
            return 0;
        }
        SortSeen(
            keys_,
            [](const KeyElement& a, const KeyElement& b) {
                return a.k0 != b.k0 ? a.k0 > b.k0 : a.k1 > b.k1;
            },
            progress_);
        // Lines alike in their first 16 columns: ordered by the rest.
        for (size_t i = 0, j; i < keys_.size(); i = j) {
            for (j = i + 1;
                 j < keys_.size() && keys_[j].k0 == keys_[i].k0 && keys_[j].k1 == keys_[i].k1;
                 ++j) {
            }
            if (j - i > 1) SortRun(i, j);
        }
        return 0;
    }

  protected:
    int AppendEntry(int32_t line, int32_t, std::string& out) override {
        const size_t width = static_cast<size_t>(d_) + 33;
        for (int32_t r : FmsStore.SortWork(line).numbers)
            if (r > 0)
                AppendSortedExtendedLine(
                    out, std::string_view(table_).substr((r - 1) * width, width), d_);
        AppendSortedEntryLine(out, FmsStore.LineAt(line));
        return 0;
    }

  private:
    // Elements first .. last - 1 share their first 16 columns: sorted
    // (stably, descending) by all 80.
    void SortRun(size_t first, size_t last) {
        struct Full {
            std::string text;
            char mark;
            KeyElement e;
        };
        std::vector<Full> run;
        for (size_t k = first; k < last; ++k) {
            int32_t line = keys_[k].line;
            run.push_back({FmsStore.LineAt(line), FmsStore.SortWork(line).mark, keys_[k]});
        }
        std::stable_sort(run.begin(), run.end(), [](const Full& a, const Full& b) {
            return CompareAlpha(a.text, a.mark, b.text, b.mark) > 0;
        });
        for (size_t k = first; k < last; ++k)
            keys_[k] = run[k - first].e;
    }

    std::string table_;
    int32_t tableCount_ = 0;
};

// ---- Expanded memory ----

class ExpandedSort : public SortForm {
  public:
    using SortForm::SortForm;

    int Begin() override {
        if (!refs_.Create()) return refs_.Error();
        if (!ext_.Create()) return ext_.Error();
        return 0;
    }

    int32_t Extended(std::string_view stored) override {
        return static_cast<int32_t>(ext_.Append(stored));
    }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        KeyElement e{0, 0, line, 0, EntryBytes(text, refCount)};
        if (refCount > 0)
            e.refRecord = static_cast<int32_t>(refs_.Append(RefsRecord(refs, refCount)));
        if (order_ == SortOrder::Dated) {
            char key[6];
            DateKey(text, key);
            e.k0 = PackKey(std::string_view(key, 6));
        } else {
            e.k0 = BaseNameKey(text, mark);
        }
        keys_.push_back(e);
    }

    int Sort() override {
        if (int error = refs_.Error() ? refs_.Error() : ext_.Error()) return error;
        if (order_ == SortOrder::Dated)
            SortSeen(
                keys_, [](const KeyElement& a, const KeyElement& b) { return a.k0 < b.k0; },
                progress_);
        else
            SortSeen(
                keys_, [](const KeyElement& a, const KeyElement& b) { return a.k0 > b.k0; },
                progress_);
        return 0;
    }

  protected:
    void Rewind() override {
        refs_.Rewind();
        ext_.Rewind();
    }

    int AppendEntry(int32_t line, int32_t refRecord, std::string& out) override {
        if (refRecord > 0) {
            std::string_view record;
            if (!refs_.ReadForward(refRecord, record)) return refs_.Error();
            int32_t refs[MaxExtendedLines];
            ReadRefsRecord(record, refs);
            for (int32_t r : refs) {
                if (r <= 0) continue;
                std::string_view text;
                if (!ext_.ReadForward(r, text)) return ext_.Error();
                AppendSortedExtendedLine(out, text, d_);
            }
        }
        AppendSortedEntryLine(out, EmsReadLine(line));
        return 0;
    }

  private:
    SortWorkFile refs_{"SrtWork1.$$$", RefsRecordLength};
    SortWorkFile ext_{"ExtWork2.$$$", ExtRecordLength};
};

// ---- The core ----

// Parse, sort and write, each a step of its own. Returns the first error.
int RunSort(SortForm& form, SortProgress& progress, int64_t& dropped) {
    const int32_t count = FmsStore.Count();
    progress.Step(Msg(250), count);
    int error = form.Begin();
    SortParser parser(ManagerConfig.DescLength, form);
    form.Reserve(count);
    for (int32_t i = 1; i <= count && error == 0; ++i) {
        parser.Line(i, StoredLine(i));
        progress.Tick(i);
    }
    parser.End();
    dropped = parser.Dropped();
    if (error != 0) return error;

    progress.Step(Msg(273), 0);
    if ((error = form.Sort()) != 0) return error;

    progress.Step(Msg(274), count);
    ResultFile out;
    if (!out.Begin(SortedName)) return out.Error();
    if ((error = form.Write(out)) != 0) return error;
    return out.Finish() ? 0 : out.Error();
}

std::string DroppedNote(int64_t dropped) {
    if (dropped == 0) return {};
    return std::to_string(dropped) + (dropped == 1 ? " extended line" : " extended lines") +
           " left out: above no entry, or more than five above one.";
}

SortOrder RequestedOrder(const ToolRequest& request) {
    if (request.sortBy == "date") return SortOrder::Dated;
    if (request.sortBy == "name") return SortOrder::Alpha;
    return SortOrderFor(ManagerConfig.InsertMode);
}

} // namespace


void SortCore(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    out.lines = FmsStore.Count();
    SortProgress progress(request.progress);
    const SortOrder order = RequestedOrder(request);
    std::unique_ptr<SortForm> form;
    if (Flag(EmsStoreInUse))
        form = std::make_unique<ExpandedSort>(order, ManagerConfig.DescLength, progress);
    else
        form = std::make_unique<OrdinarySort>(order, ManagerConfig.DescLength, progress);
    int64_t dropped = 0;
    const int error = RunSort(*form, progress, dropped);
    form.reset(); // the work files go before the front shows anything
    if (error != 0) {
        out.status = ToolStatus::Failed;
        out.error = error;
        out.errorText = ErrorNotice(error) + ".  " + SortedName + " Not Written";
        return;
    }
    out.written.push_back(SortedName);
    if (dropped > 0) out.findings.push_back(DroppedNote(dropped));
}

bool BatchSort(const ToolRequest& request, ToolOutcome& out) {
    if (!request.sortBy.empty() && request.sortBy != "date" && request.sortBy != "name") {
        out = ToolOutcome{};
        out.status = ToolStatus::Failed;
        out.errorText = "Sort by \"" + request.sortBy + "\": date or name";
        return false;
    }
    if (!request.listing.empty()) CurFile = request.listing;
    if (!Flag(FmsLoaded)) {
        StoreReport load = LoadListingCore();
        if (load.error != 0 || load.refused || !Flag(FmsLoaded)) {
            out = ToolOutcome{};
            out.status = ToolStatus::Failed;
            out.error = load.error;
            out.errorText = load.text.empty() ? load.file + " Not Loaded" : load.text;
            return false;
        }
    }
    SortCore(request, out);
    if (out.status == ToolStatus::Failed) return false;
    UnloadListing();
    SetFlag(FmsWritten, false);
    return true;
}

