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
// "SrtWork1.$$$", so that ordinary memory holds only small tables of the
// entries (the ALPHA key there is the base name of eight characters).
// Once sorted, the key table gives every entry its place in "SORTED.FMS"
// and is freed; the result is then made one window (a quarter of it) at a
// time: the entries that start in the window are read in listing order,
// from the pages (each mapped once, its records read where they stand)
// and the work files (read forward), and copied to their places in it.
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
#include "platform/fault_seam.h"
#include "tools/sort_parse.h"
#include "tools/sort_work_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <sys/mman.h>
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

// Gives memory freed by the tables back to the system: the allocator may
// keep large blocks freed late for reuse.
void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The expanded form's window of the result: in large pages where the host
// offers them, as its entries are put in it in random order (on small
// pages nearly every one would miss the address cache).
class WindowMemory {
  public:
    explicit WindowMemory(size_t bytes) {
        if (FaultAllocationFails()) return;
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        ::madvise(p, bytes, MADV_HUGEPAGE);
        data_ = static_cast<char*>(p);
        bytes_ = bytes;
    }
    ~WindowMemory() {
        if (data_) ::munmap(data_, bytes_);
    }
    WindowMemory(const WindowMemory&) = delete;
    WindowMemory& operator=(const WindowMemory&) = delete;
    char* get() const { return data_; }

  private:
    char* data_ = nullptr;
    size_t bytes_ = 0;
};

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
        uint64_t k0;      // DATED: the date key; ALPHA: columns 1-8, inverted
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
// files; ordinary memory holds per entry its line (with a mark for a
// record of numbers) in listing order, and the key table: its key (the
// ALPHA key is the base name), its number in listing order and the bytes
// it is written in. Once sorted, the table gives each entry its place in
// the window of the result it starts in, the entries grouped by window,
// and goes; the pages and the work files are then read in their own
// order, one window of the result at a time.
class ExpandedSort : public SortForm {
  public:
    using SortForm::SortForm;

    int Begin() override {
        if (!refs_.Create()) return refs_.Error();
        if (!ext_.Create()) return ext_.Error();
        return 0;
    }

    void Reserve(int32_t lines) override {
        keys_.reserve(static_cast<size_t>(lines));
        lines_.reserve(static_cast<size_t>(lines));
    }

    int32_t Extended(std::string_view stored) override {
        return static_cast<int32_t>(ext_.Append(stored));
    }

    void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
               int refCount) override {
        Key e{0, static_cast<uint32_t>(lines_.size()),
              static_cast<uint32_t>(SortedEntryLineSize(text) + refCount * (d_ + 38))};
        lines_.push_back(static_cast<uint32_t>(line) | (refCount > 0 ? HasRefs : 0));
        if (refCount > 0) {
            char record[RefsRecordLength];
            PutRefsRecord(refs, refCount, record);
            refs_.Append(std::string_view(record, RefsRecordLength));
        }
        if (order_ == SortOrder::Dated) {
            e.k0 = DateKeyNumber(text);
        } else {
            e.k0 = ~BaseNameKey(text, mark); // descending
        }
        keys_.push_back(e);
    }

    int Sort() override {
        if (int error = refs_.Error() ? refs_.Error() : ext_.Error()) return error;
        RadixSort(keys_, [](const Key& e) { return e.k0; }, progress_);
        // Each entry's place in the result, by entry number.
        std::vector<int64_t> places(keys_.size());
        int64_t offset = 0;
        for (const Key& e : keys_) {
            places[e.entry] = offset;
            offset += e.bytes;
        }
        total_ = offset;
        std::vector<Key>().swap(keys_);
        // The entries grouped by the window they start in, in listing
        // order within each: a window of a quarter of the result, at least
        // WindowLeast and at most WindowMost.
        window_ = std::min({total_, WindowMost,
                            std::max(WindowLeast, (total_ + WindowParts - 1) / WindowParts)});
        const size_t windows = window_ > 0 ? static_cast<size_t>((total_ + window_ - 1) / window_) : 0;
        groups_.assign(windows + 1, 0);
        for (int64_t at : places)
            ++groups_[static_cast<size_t>(at / window_) + 1];
        for (size_t w = 1; w <= windows; ++w)
            groups_[w] += groups_[w - 1];
        slots_.resize(places.size());
        std::vector<uint32_t> next(groups_.begin(), groups_.end() - 1);
        for (size_t e = 0; e < places.size(); ++e) {
            const size_t w = static_cast<size_t>(places[e] / window_);
            slots_[next[w]++] = {static_cast<uint32_t>(e),
                                 static_cast<uint32_t>(places[e] - static_cast<int64_t>(w) * window_)};
        }
        // The freed tables go back to the system before the window is
        // taken, so that they and the window are never held at once.
        std::vector<int64_t>().swap(places);
        ReturnFreedMemory();
        return 0;
    }

    int Write(ResultFile& out) override {
        out.Write(headers_);
        // Room for the window and for the entry that starts last in it to
        // run past its end: that part moves to the front for the next one.
        WindowMemory bytes(static_cast<size_t>(window_) + MaxEntryBytes());
        if (!bytes.get()) return 7; // out of memory
        char* const buffer = bytes.get();
        size_t carried = 0; // bytes at the front already put there by the window before
        const size_t windows = groups_.empty() ? 0 : groups_.size() - 1;
        for (size_t w = 0; w < windows && out.Error() == 0; ++w) {
            refs_.Rewind();
            ext_.Rewind();
            size_t reach = carried; // the end of the bytes put in the buffer
            size_t counted = 0;     // entries whose records of numbers are counted
            int64_t refRecord = 0;
            const uint32_t first = groups_[w], last = groups_[w + 1];
            for (uint32_t i = first; i < last; ++i) {
                // The entries a few ahead are asked of the memory before they
                // are read and written.
                if (i + ReadAhead < last) {
                    const Slot& ahead = slots_[i + ReadAhead];
                    AskAhead(static_cast<int32_t>(lines_[ahead.entry] & ~HasRefs),
                             buffer + ahead.at);
                }
                const Slot& slot = slots_[i];
                for (; counted <= slot.entry; ++counted)
                    refRecord += lines_[counted] >> 31;
                const uint32_t mark = lines_[slot.entry];
                const int32_t line = static_cast<int32_t>(mark & ~HasRefs);
                char* to = buffer + slot.at;
                if (int error = PutEntry(line, (mark & HasRefs) ? refRecord : 0, to)) return error;
                reach = std::max(reach, static_cast<size_t>(to - buffer));
                progress_.Tick(line);
            }
            const int64_t start = static_cast<int64_t>(w) * window_;
            const size_t full = static_cast<size_t>(std::min(window_, total_ - start));
            for (size_t at = 0; at < full && out.Error() == 0; at += ChunkBytes)
                out.Write(std::string_view(buffer + at, std::min(ChunkBytes, full - at)));
            carried = reach > full ? reach - full : 0;
            if (carried > 0) std::memmove(buffer, buffer + full, carried);
        }
        return out.Error();
    }

  private:
    static constexpr uint32_t HasRefs = 0x80000000u; // in lines_: a record in "SrtWork1.$$$"
    static constexpr int64_t WindowLeast = 64 << 10;
    static constexpr int64_t WindowMost = 1 << 30; // places in a window fit 32 bits
    static constexpr int64_t WindowParts = 4;

    // Sixteen bytes, so that the table stays small and sorts fast.
    struct Key {
        uint64_t k0;    // the key
        uint32_t entry; // the entry's number in listing order, from 0
        uint32_t bytes; // written, its extended lines included
    };

    // The most bytes one entry is written in: five extended lines and a
    // line of at most a record.
    size_t MaxEntryBytes() const { return static_cast<size_t>(6 * (d_ + 38) + 2); }

    // Asks the memory for an entry's line and the first bytes of its place
    // in the window; a hint only.
    static void AskAhead(int32_t line, const char* place) {
        const std::string_view record = EmsRecordAt(line);
        if (!record.empty()) {
            __builtin_prefetch(record.data());
            __builtin_prefetch(record.data() + record.size() - 1);
        }
        __builtin_prefetch(place, 1);
        __builtin_prefetch(place + 64, 1);
        __builtin_prefetch(place + 128, 1);
    }

    // Puts an entry as written at `to` (its extended lines from record
    // `refRecord` of numbers, 0 = none) and moves `to` past it.
    int PutEntry(int32_t line, int64_t refRecord, char*& to) {
        if (refRecord > 0) {
            std::string_view record;
            if (!refs_.ReadForward(refRecord, record)) return refs_.Error();
            int32_t refs[MaxExtendedLines];
            ReadRefsRecord(record, refs);
            const size_t width = static_cast<size_t>(d_) + 33;
            for (int32_t r : refs) {
                if (r <= 0) continue;
                std::string_view stored;
                if (!ext_.ReadForward(r, stored)) return ext_.Error();
                const size_t keep = std::min(stored.size(), width);
                std::memcpy(to, stored.data(), keep);
                std::memset(to + keep, ' ', width - keep);
                std::memcpy(to + width, "  .\r\n", 5);
                to += width + 5;
            }
        }
        const std::string_view text = EmsRecordAt(line);
        const size_t n = text.size();
        if (n >= 2 && text[0] != ' ' && text[n - 2] == '\r' && text[n - 1] == '\n') {
            std::memcpy(to, text.data(), n); // the usual record, as it stands
            to += n;
            return 0;
        }
        scratch_.clear();
        AppendSortedEntryLine(scratch_, text);
        std::memcpy(to, scratch_.data(), scratch_.size());
        to += scratch_.size();
        return 0;
    }

    // An entry (its number) and its place in the window it starts in.
    struct Slot {
        uint32_t entry, at;
    };

    std::vector<Key> keys_;
    std::vector<uint32_t> lines_;  // by entry number: its line, and HasRefs
    std::vector<Slot> slots_;      // by window, in listing order within each
    std::vector<uint32_t> groups_; // window w has slots groups_[w] .. groups_[w + 1] - 1
    int64_t total_ = 0, window_ = 0;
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

