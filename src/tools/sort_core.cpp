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
// Expanded memory: the lines stay in their pages, which are not changed;
// the extended lines and each entry's numbers of them go to the work files
// "ExtWork2.$$$" and "SrtWork1.$$$" as the design has them, so that
// ordinary memory holds only the key table (the ALPHA key there is the
// base name of eight characters). The result is written as in ordinary
// memory, each entry's records read where the pages hold them: the same
// bytes the work files hold, without reading the files back.
//
// Both sorts are stable radix sorts of a table in listing order on a
// 64-bit key, so the listing order breaks ties; ALPHA in ordinary memory
// then orders each run of keys alike by the whole comparison and the line.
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
#include "fms/tool_listing_load.h"
#include "platform/fault_seam.h"
#include "tools/sort_parse.h"
#include "tools/sort_work_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int64_t TickEvery = 1 << 20;    // comparisons between progress reports (ties)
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

// Sorts stably by an unsigned 64-bit key, eleven bits at a time from the
// least significant: each pass counts and scatters into a buffer as large
// as the table, and a digit alike in every key takes no pass. Equal keys
// keep their order, so a table in listing order breaks ties by the listing
// order. Reports once a pass. When the buffer cannot be had, a stable
// merge sort does the same in less memory.
template <class T, class KeyOf>
void RadixSort(std::vector<T>& items, KeyOf keyOf, const SortProgress& progress) {
    const size_t n = items.size();
    if (n < 2) return;
    constexpr int Bits = 11, Digits = (64 + Bits - 1) / Bits;
    constexpr uint64_t Mask = (1u << Bits) - 1;
    std::vector<std::array<uint32_t, 1u << Bits>> counts(Digits);
    for (auto& c : counts)
        c.fill(0);
    for (const T& item : items) {
        const uint64_t key = keyOf(item);
        for (int d = 0; d < Digits; ++d)
            ++counts[d][key >> (Bits * d) & Mask];
    }
    std::unique_ptr<T[]> buffer(FaultAllocationFails() ? nullptr : new (std::nothrow) T[n]);
    if (!buffer) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
        return;
    }
    T* from = items.data();
    T* to = buffer.get();
    for (int d = 0; d < Digits; ++d) {
        std::array<uint32_t, 1u << Bits>& count = counts[d];
        if (count[keyOf(from[0]) >> (Bits * d) & Mask] == n) continue;
        uint32_t at = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = at;
            at += here;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[keyOf(from[i]) >> (Bits * d) & Mask]++] = from[i];
        std::swap(from, to);
        progress.Tick(-1);
    }
    if (from != items.data()) std::copy(from, from + n, items.data());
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
// top of a run of them. The write reads them where the store holds them,
// in either memory, so the expanded form writes through it too.
class OrdinarySort : public SortForm {
  public:
    using SortForm::SortForm;

    void Reserve(int32_t lines) override { keys_.reserve(static_cast<size_t>(lines)); }

    int32_t Extended(std::string_view) override { return at_; }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        Key e{0, line, refCount > 0 ? refs[0] : 0};
        if (order_ == SortOrder::Dated) {
            e.k0 = DateKeyNumber(text);
        } else {
            e.k0 = ~AlphaPrefix(text, mark, 1); // descending
        }
        keys_.push_back(e);
    }

    int Sort() override {
        RadixSort(keys_, [](const Key& e) { return e.k0; }, progress_);
        if (order_ == SortOrder::Dated) return 0;
        // ALPHA compares the first 80 columns: a run of lines alike in
        // columns 1-8 is ordered by the whole comparison, read from the
        // store, and then by line.
        const auto descending = [](const Key& a, const Key& b) {
            const std::string_view la = FmsStore.RecordAt(a.line), lb = FmsStore.RecordAt(b.line);
            const int c = CompareAlpha(la, SortMarker(la), lb, SortMarker(lb));
            return c != 0 ? c > 0 : a.line < b.line;
        };
        int64_t comparisons = 0;
        const auto seen = [&](const Key& a, const Key& b) {
            if (++comparisons % TickEvery == 0) progress_.Tick(-1);
            return descending(a, b);
        };
        for (auto run = keys_.begin(); run != keys_.end();) {
            auto end = run + 1;
            while (end != keys_.end() && end->k0 == run->k0)
                ++end;
            if (end - run > 1) std::sort(run, end, seen);
            run = end;
        }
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
                    const std::string_view ext = StoredRecord(r);
                    if (LineKind(ext) != FmsLineKind::Extended) break;
                    AppendSortedExtendedLine(chunk, ext, d_);
                }
            }
            AppendSortedEntryLine(chunk, StoredRecord(e.line));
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

  protected:
    struct Key {
        uint64_t k0;      // DATED: the date key; ALPHA: columns 1-8 (expanded: the base name), inverted
        int32_t line;     // in the listing
        int32_t extFirst; // the first extended line kept, 0 = none
    };
  private:
    // Asks the memory for an entry's records (the extended lines it may
    // keep and its line) before they are read; a hint only.
    static void AskAhead(const Key& e) {
        auto ask = [](int32_t line) {
            const std::string_view record = StoredRecord(line);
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

  protected:
    std::vector<Key> keys_;
};

// ---- Expanded memory ----

// The extended lines go to "ExtWork2.$$$" and each entry's numbers of them
// to "SrtWork1.$$$"; the key table is the ordinary form's, its ALPHA key
// the base name alone, and the result is written the same way from the
// pages. An entry's extended lines are the lines right above it that the
// parse kept, the first of them the line whose record it numbered first.
class ExpandedSort : public OrdinarySort {
  public:
    using OrdinarySort::OrdinarySort;

    int Begin() override {
        if (!refs_.Create()) return refs_.Error();
        if (!ext_.Create()) return ext_.Error();
        return 0;
    }

    int32_t Extended(std::string_view stored) override {
        const int64_t record = ext_.Append(stored);
        recent_[static_cast<size_t>(record) % recent_.size()] = at_;
        return static_cast<int32_t>(record);
    }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        Key e{0, line, 0};
        if (refCount > 0) {
            e.extFirst = recent_[static_cast<size_t>(refs[0]) % recent_.size()];
            char record[RefsRecordLength];
            PutRefsRecord(refs, refCount, record);
            refs_.Append(std::string_view(record, RefsRecordLength));
        }
        e.k0 = order_ == SortOrder::Dated ? DateKeyNumber(text) : ~BaseNameKey(text, mark); // descending
        keys_.push_back(e);
    }

    int Sort() override {
        if (int error = refs_.Error() ? refs_.Error() : ext_.Error()) return error;
        RadixSort(keys_, [](const Key& e) { return e.k0; }, progress_);
        return 0;
    }

  private:
    // The lines of the last records appended to "ExtWork2.$$$", by record
    // number: an entry's extended lines are among the last five.
    std::array<int32_t, 8> recent_{};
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
        out.errorText = ErrorNotice(error) + ".  " + SortedName + Msg(kNotWritten);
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
    if (!LoadListingForTool(out)) return false;
    SortCore(request, out);
    if (out.status == ToolStatus::Failed) return false;
    UnloadListing();
    SetFlag(FmsWritten, false);
    return true;
}

