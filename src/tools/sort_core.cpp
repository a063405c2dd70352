// The sort without a screen: the core of Tools > Sort FMS Dir and of the
// batch command `tarn-mgr sort`.
//
// Ordinary memory: the lines stay where the store holds them; a key table
// of the entries (their keys and line numbers, and the line number of
// their first extended line) is sorted, and the result is written in its
// order, each entry's records read where the store holds them (no copy),
// those of the entries a little further on asked of the memory ahead, so
// that the reads in random order overlap instead of waiting one by one.
//
// Expanded memory: the lines stay in their pages; the extended lines and
// each entry's numbers of them go to the work files "ExtWork2.$$$" and
// "SrtWork1.$$$", so that ordinary memory holds only the key table (the
// ALPHA key there is the base name of eight characters). Once sorted, the
// table gives every entry its place in "SORTED.FMS"; the pages (each
// mapped once, its records read where they stand) and the work files are
// then read in their own order and each entry is copied to its place in a
// window of the result, which is written when full.
//
// Both sorts order every two entries (the listing order breaks ties), so
// the result does not depend on how the sort itself runs.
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

constexpr int64_t WindowBytes = 16 << 20; // of the result, filled per pass over the listing
constexpr int64_t TickEvery = 1 << 20;    // comparisons between progress reports
constexpr size_t ChunkBytes = 1 << 20;    // of the result, handed on at once
constexpr size_t ReadAhead = 16;          // entries whose records are asked for ahead
constexpr size_t ExtRecordLength = 79;
constexpr size_t RefsRecordLength = 20;
const char* const SortedName = "SORTED.FMS";

// The core's progress: the step's text (the box the menu shows for it)
// and one call per line worked through, or every so many comparisons.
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

// Sorts in place by `less`, which must order every two elements (the
// listing order breaking ties), so that the result is that of a stable
// sort without its buffer. Reports every TickEvery comparisons.
template <class T, class Less>
void SortSeen(std::vector<T>& items, Less less, const SortProgress& progress) {
    int64_t comparisons = 0;
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        if (++comparisons % TickEvery == 0) progress.Tick(-1);
        return less(a, b);
    });
}

// A line's record of R bytes where the store holds it; valid until the
// next read of the store.
std::string_view StoredRecord(int32_t line) {
    return Flag(EmsStoreInUse) ? EmsRecordAt(line) : FmsStore.RecordAt(line);
}

// One of the two forms of the sort: collects the parse, sorts, writes.
// Each step returns 0 or the file services' error number.
class SortForm : public SortParseSink {
  public:
    SortForm(SortOrder order, int descLength, const SortProgress& progress)
        : order_(order), d_(descLength), progress_(progress) {}
    virtual int Begin() { return 0; }
    // The line the parse is given next.
    void At(int32_t line) { at_ = line; }
    virtual void Reserve(int32_t lines) = 0;
    virtual int Sort() = 0;
    // Every entry with its extended lines in sorted order, after the headers.
    virtual int Write(ResultFile& out) = 0;

    void Header(int32_t, std::string_view text) override { AppendSortedEntryLine(headers_, text); }

  protected:
    SortOrder order_;
    int d_;
    const SortProgress& progress_;
    int32_t at_ = 0;
    std::string headers_;
};

// ---- Ordinary memory ----

// The lines stay where the store holds them; the key table holds, per
// entry, its keys and the numbers of its line and of its first extended
// line. The extended lines kept are that line and those right below it,
// at most five, as long as they are extended lines: the parse keeps the
// top of a run of them.
class OrdinarySort : public SortForm {
  public:
    using SortForm::SortForm;

    void Reserve(int32_t lines) override { keys_.reserve(static_cast<size_t>(lines)); }

    int32_t Extended(std::string_view) override { return at_; }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        Key e{0, 0, line, refCount > 0 ? refs[0] : 0};
        if (order_ == SortOrder::Dated) {
            char key[6];
            DateKey(text, key);
            e.k0 = PackKey(std::string_view(key, 6));
        } else {
            e.k0 = AlphaPrefix(text, mark, 1);
            e.k1 = AlphaPrefix(text, mark, 9);
        }
        keys_.push_back(e);
    }

    int Sort() override {
        if (order_ == SortOrder::Dated) {
            SortSeen(
                keys_,
                [](const Key& a, const Key& b) {
                    return a.k0 != b.k0 ? a.k0 < b.k0 : a.line < b.line;
                },
                progress_);
            return 0;
        }
        // Descending by the first 80 columns; lines alike in the first 16
        // are told apart by the rest, read from the store.
        SortSeen(
            keys_,
            [](const Key& a, const Key& b) {
                if (a.k0 != b.k0) return a.k0 > b.k0;
                if (a.k1 != b.k1) return a.k1 > b.k1;
                const std::string_view la = FmsStore.RecordAt(a.line),
                                       lb = FmsStore.RecordAt(b.line);
                const int c = CompareAlpha(la, SortMarker(la), lb, SortMarker(lb));
                return c != 0 ? c > 0 : a.line < b.line;
            },
            progress_);
        return 0;
    }

    int Write(ResultFile& out) override {
        out.Write(headers_);
        std::string chunk;
        chunk.reserve(ChunkBytes + 8 * FmsTextWidth);
        const size_t count = keys_.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + ReadAhead < count) AskAhead(keys_[i + ReadAhead]);
            const Key& e = keys_[i];
            if (e.extFirst > 0) {
                const int32_t last = std::min(e.line - 1, e.extFirst + MaxExtendedLines - 1);
                for (int32_t r = e.extFirst; r <= last; ++r) {
                    const std::string_view ext = FmsStore.RecordAt(r);
                    if (LineKind(ext) != FmsLineKind::Extended) break;
                    AppendSortedExtendedLine(chunk, ext, d_);
                }
            }
            AppendSortedEntryLine(chunk, FmsStore.RecordAt(e.line));
            if (chunk.size() >= ChunkBytes) {
                out.Write(chunk);
                chunk.clear();
                if (out.Error() != 0) break;
            }
            progress_.Tick(static_cast<int64_t>(i) + 1);
        }
        out.Write(chunk);
        return out.Error();
    }

  private:
    struct Key {
        uint64_t k0, k1;  // DATED: the date key; ALPHA: columns 1-8 and 9-16
        int32_t line;     // in the listing
        int32_t extFirst; // the first extended line kept, 0 = none
    };
    // Asks the memory for an entry's records (the extended lines it may
    // keep and its line) before they are read; a hint only.
    static void AskAhead(const Key& e) {
        auto ask = [](int32_t line) {
            const std::string_view record = FmsStore.RecordAt(line);
            if (record.empty()) return;
            __builtin_prefetch(record.data());
            __builtin_prefetch(record.data() + record.size() - 1);
        };
        if (e.extFirst > 0) {
            const int32_t last = std::min(e.line - 1, e.extFirst + MaxExtendedLines - 1);
            for (int32_t r = e.extFirst; r <= last; ++r)
                ask(r);
        }
        ask(e.line);
    }

    std::vector<Key> keys_;
};

// ---- Expanded memory ----

// The extended lines and each entry's numbers of them go to the work
// files; the key table holds per entry its key (the ALPHA key is the base
// name), its line and its record of numbers. Once sorted, each entry's
// key gives way to its place in the result and the table goes back to
// listing order, so that the pages and the work files are read in their
// own order, one window of the result at a time.
class ExpandedSort : public SortForm {
  public:
    using SortForm::SortForm;

    int Begin() override {
        if (!refs_.Create()) return refs_.Error();
        if (!ext_.Create()) return ext_.Error();
        return 0;
    }

    void Reserve(int32_t lines) override { keys_.reserve(static_cast<size_t>(lines)); }

    int32_t Extended(std::string_view stored) override {
        return static_cast<int32_t>(ext_.Append(stored));
    }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        scratch_.clear();
        AppendSortedEntryLine(scratch_, text);
        Key e{0, line, static_cast<uint16_t>(scratch_.size() + refCount * (d_ + 38)), refCount > 0};
        if (refCount > 0) refs_.Append(RefsRecord(refs, refCount));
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
                keys_,
                [](const Key& a, const Key& b) {
                    return a.k0 != b.k0 ? a.k0 < b.k0 : a.line < b.line;
                },
                progress_);
        else
            SortSeen(
                keys_,
                [](const Key& a, const Key& b) {
                    return a.k0 != b.k0 ? a.k0 > b.k0 : a.line < b.line;
                },
                progress_);
        int64_t offset = 0;
        for (Key& e : keys_) {
            e.k0 = static_cast<uint64_t>(offset);
            offset += e.bytes;
        }
        total_ = offset;
        std::sort(keys_.begin(), keys_.end(),
                  [](const Key& a, const Key& b) { return a.line < b.line; });
        return 0;
    }

    int Write(ResultFile& out) override {
        out.Write(headers_);
        std::string window, entry;
        for (int64_t start = 0; start < total_ && out.Error() == 0; start += WindowBytes) {
            const int64_t end = std::min(total_, start + WindowBytes);
            window.resize(static_cast<size_t>(end - start));
            refs_.Rewind();
            ext_.Rewind();
            const size_t count = keys_.size();
            int64_t refRecord = 0;
            for (size_t i = 0; i < count; ++i) {
                const Key& e = keys_[i];
                if (e.refs) ++refRecord;
                if (i + ReadAhead < count && Within(keys_[i + ReadAhead], start, end)) {
                    const std::string_view ahead = EmsRecordAt(keys_[i + ReadAhead].line);
                    if (!ahead.empty()) {
                        __builtin_prefetch(ahead.data());
                        __builtin_prefetch(ahead.data() + ahead.size() - 1);
                    }
                }
                if (!Within(e, start, end)) continue;
                const int64_t at = static_cast<int64_t>(e.k0);
                entry.clear();
                if (int error = AppendEntry(e, refRecord, entry)) return error;
                // An entry at the edge of the window gives the part inside it.
                const int64_t from = std::max(start, at);
                const int64_t to = std::min<int64_t>(end, at + static_cast<int64_t>(entry.size()));
                if (to > from)
                    std::memcpy(window.data() + (from - start), entry.data() + (from - at),
                                static_cast<size_t>(to - from));
                progress_.Tick(e.line);
            }
            for (size_t at = 0; at < window.size() && out.Error() == 0; at += ChunkBytes)
                out.Write(std::string_view(window).substr(at, ChunkBytes));
        }
        return out.Error();
    }

  private:
    // Sixteen bytes, so that the table stays small and sorts fast. The
    // entries with extended lines have their records in "SrtWork1.$$$" in
    // listing order: the k-th such entry, record k.
    struct Key {
        uint64_t k0;    // the key; once sorted, the place in the result
        int32_t line;   // in the listing
        uint16_t bytes; // written, its extended lines included (at most 6 lines of 84)
        bool refs;      // has a record of extended lines
    };

    // True when part of the entry falls in the window [start, end).
    static bool Within(const Key& e, int64_t start, int64_t end) {
        const int64_t at = static_cast<int64_t>(e.k0);
        return at + e.bytes > start && at < end;
    }

    int AppendEntry(const Key& e, int64_t refRecord, std::string& out) {
        if (e.refs) {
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
        AppendSortedEntryLine(out, EmsRecordAt(e.line));
        return 0;
    }

    std::vector<Key> keys_;
    int64_t total_ = 0;
    std::string scratch_;
    SortWorkFile refs_{"SrtWork1.$$$", RefsRecordLength};
    SortWorkFile ext_{"ExtWork2.$$$", ExtRecordLength};
};

// ---- The core ----

// Parse, sort and write, each a step of its own. Returns the first error.
int RunSort(SortForm& form, SortProgress& progress, int64_t& dropped) {
    const int32_t count = FmsStore.Count();
    progress.Step(Msg(kReadingParsingLinesFMS), count);
    int error = form.Begin();
    SortParser parser(ManagerConfig.DescLength, form);
    form.Reserve(count);
    for (int32_t i = 1; i <= count && error == 0; ++i) {
        form.At(i);
        parser.Line(i, StoredRecord(i));
        progress.Tick(i);
    }
    parser.End();
    dropped = parser.Dropped();
    if (error != 0) return error;

    progress.Step(Msg(kDoingActualSort), 0);
    if ((error = form.Sort()) != 0) return error;

    progress.Step(Msg(kWritingSORTEDFMSDisk), count);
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

