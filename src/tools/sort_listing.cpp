// Tools > Sort FMS Dir.
//
// Ordinary memory: the parse fills the store's sort work fields of every
// entry (marker, the numbers of its extended lines, the DATED key) and an
// extended-line table in memory; a key table of line numbers is sorted.
// Expanded memory: the lines stay in their pages; the extended lines and
// each entry's numbers go to the work files "ExtWork2.$$$" and
// "SrtWork1.$$$", so that ordinary memory holds only the key table (the
// ALPHA key there is the base name of eight characters).
//
// The listing itself is not changed: the sort reads it and writes
// "SORTED.FMS" through a ResultFile. When that fails the listing stays
// loaded, so that nothing is lost.
#include "tools/sort_listing.h"

#include "console/app_state.h"
#include "console/free_memory.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "tools/sort_parse.h"
#include "tools/sort_work_file.h"
#include "tools/tool_boxes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int BoxRow = 10;
constexpr int DialogueWidth = 42, NoticeWidth = 40;
constexpr int SpinnerRow = 25, SpinnerCol = 47;
constexpr int PresentEvery = 256;
constexpr size_t SortBlock = 1 << 16;
constexpr size_t ExtRecordLength = 79;
constexpr size_t RefsRecordLength = 20;
const char* const SortedName = "SORTED.FMS";

// The spinner moves with the line number; the screen reaches the terminal
// every few hundred lines.
void Working(int64_t n) {
    ProgressSpinner(n, SpinnerRow, SpinnerCol);
    if (n % PresentEvery == 0) PresentWhileWorking();
}

// A stable sort that lets the screen reach the terminal while it runs:
// blocks are sorted one by one, then merged in pairs.
template <class T, class Less> void SortSeen(std::vector<T>& items, Less less) {
    const size_t n = items.size();
    for (size_t i = 0; i < n; i += SortBlock) {
        std::stable_sort(items.begin() + i, items.begin() + std::min(n, i + SortBlock), less);
        PresentWhileWorking();
    }
    if (n <= SortBlock) return;
    std::vector<T> merged(n);
    for (size_t width = SortBlock; width < n; width *= 2) {
        for (size_t i = 0; i < n; i += 2 * width) {
            auto first = items.begin() + i, mid = items.begin() + std::min(n, i + width),
                 last = items.begin() + std::min(n, i + 2 * width);
            std::merge(first, mid, mid, last, merged.begin() + i, less);
            PresentWhileWorking();
        }
        items.swap(merged);
    }
}

// One of the two forms of the sort: collects the parse, sorts, writes.
// Each step returns 0 or the file services' error number.
class SortForm : public SortParseSink {
  public:
    SortForm(SortOrder order, int descLength) : order_(order), d_(descLength) {}
    virtual int Begin() { return 0; }
    virtual int Sort() = 0;
    virtual int WriteEntries(ResultFile& out) = 0;

    void Header(int32_t, std::string_view text) override {
        headers_.push_back(SortedEntryLine(text));
    }
    int WriteHeaders(ResultFile& out) {
        for (const std::string& h : headers_)
            out.Write(h);
        return out.Error();
    }

  protected:
    SortOrder order_;
    int d_;
    std::vector<std::string> headers_;
};

// ---- Ordinary memory ----

struct KeyedLine {
    uint64_t k0, k1; // DATED: the date key; ALPHA: columns 1-8 and 9-16
    int32_t line;
};

class OrdinarySort : public SortForm {
  public:
    using SortForm::SortForm;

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
        KeyedLine item{0, 0, line};
        if (order_ == SortOrder::Dated) {
            DateKey(text, w.text);
            item.k0 = PackKey(std::string_view(w.text, 6));
        } else {
            std::fill(std::begin(w.text), std::end(w.text), ' ');
            item.k0 = AlphaPrefix(text, mark, 1);
            item.k1 = AlphaPrefix(text, mark, 9);
        }
        items_.push_back(item);
    }

    int Sort() override {
        if (order_ == SortOrder::Dated) {
            SortSeen(items_, [](const KeyedLine& a, const KeyedLine& b) { return a.k0 < b.k0; });
            return 0;
        }
        SortSeen(items_, [](const KeyedLine& a, const KeyedLine& b) {
            return a.k0 != b.k0 ? a.k0 > b.k0 : a.k1 > b.k1;
        });
        // Lines alike in their first 16 columns: ordered by the rest.
        for (size_t i = 0, j; i < items_.size(); i = j) {
            for (j = i + 1;
                 j < items_.size() && items_[j].k0 == items_[i].k0 && items_[j].k1 == items_[i].k1;
                 ++j) {
            }
            if (j - i > 1) SortRun(i, j);
        }
        return 0;
    }

    int WriteEntries(ResultFile& out) override {
        const size_t width = static_cast<size_t>(d_) + 33;
        const std::string_view table(table_);
        for (size_t k = 0; k < items_.size() && out.Error() == 0; ++k) {
            const FmsSortWork& w = FmsStore.SortWork(items_[k].line);
            for (int32_t r : w.numbers)
                if (r > 0) out.Write(SortedExtendedLine(table.substr((r - 1) * width, width), d_));
            out.Write(SortedEntryLine(FmsStore.LineAt(items_[k].line)));
            Working(static_cast<int64_t>(k) + 1);
        }
        return out.Error();
    }

  private:
    // Items first .. last - 1 share their first 16 columns: sorted (stably,
    // descending) by all 80.
    void SortRun(size_t first, size_t last) {
        struct Full {
            std::string text;
            char mark;
            int32_t line;
        };
        std::vector<Full> run;
        for (size_t k = first; k < last; ++k) {
            int32_t line = items_[k].line;
            run.push_back({FmsStore.LineAt(line), FmsStore.SortWork(line).mark, line});
        }
        std::stable_sort(run.begin(), run.end(), [](const Full& a, const Full& b) {
            return CompareAlpha(a.text, a.mark, b.text, b.mark) > 0;
        });
        for (size_t k = first; k < last; ++k)
            items_[k].line = run[k - first].line;
    }

    std::string table_;
    int32_t tableCount_ = 0;
    std::vector<KeyedLine> items_;
};

// ---- Expanded memory ----

struct KeyElement {
    uint64_t key;      // DATED: the date key; ALPHA: the base name
    int32_t refRecord; // record in "SrtWork1.$$$", 0 = no extended lines
    int32_t line;
};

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
        KeyElement e{0, 0, line};
        if (refCount > 0)
            e.refRecord = static_cast<int32_t>(refs_.Append(RefsRecord(refs, refCount)));
        if (order_ == SortOrder::Dated) {
            char key[6];
            DateKey(text, key);
            e.key = PackKey(std::string_view(key, 6));
        } else {
            e.key = BaseNameKey(text, mark);
        }
        keys_.push_back(e);
    }

    int Sort() override {
        if (int error = FileError()) return error;
        if (order_ == SortOrder::Dated)
            SortSeen(keys_, [](const KeyElement& a, const KeyElement& b) { return a.key < b.key; });
        else
            SortSeen(keys_, [](const KeyElement& a, const KeyElement& b) { return a.key > b.key; });
        return 0;
    }

    int WriteEntries(ResultFile& out) override {
        std::string record, lines;
        for (size_t k = 0; k < keys_.size() && out.Error() == 0; ++k) {
            const KeyElement& e = keys_[k];
            if (e.refRecord > 0) {
                if (!refs_.Read(e.refRecord, 1, record)) return refs_.Error();
                int32_t refs[MaxExtendedLines];
                ReadRefsRecord(record, refs);
                if (int error = WriteExtended(out, refs, lines)) return error;
            }
            out.Write(SortedEntryLine(EmsReadLine(e.line)));
            Working(static_cast<int64_t>(k) + 1);
        }
        return out.Error();
    }

  private:
    int FileError() const { return refs_.Error() ? refs_.Error() : ext_.Error(); }

    // The extended lines of one entry; numbers that follow each other are
    // read from the work file in one piece.
    int WriteExtended(ResultFile& out, const int32_t* refs, std::string& lines) {
        for (int i = 0; i < MaxExtendedLines && refs[i] > 0;) {
            int n = 1;
            while (i + n < MaxExtendedLines && refs[i + n] == refs[i] + n)
                ++n;
            if (!ext_.Read(refs[i], n, lines)) return ext_.Error();
            for (int j = 0; j < n; ++j)
                out.Write(SortedExtendedLine(
                    std::string_view(lines).substr(j * ExtRecordLength, ExtRecordLength), d_));
            i += n;
        }
        return 0;
    }

    SortWorkFile refs_{"SrtWork1.$$$", RefsRecordLength};
    SortWorkFile ext_{"ExtWork2.$$$", ExtRecordLength};
    std::vector<KeyElement> keys_;
};

// ---- The command ----

std::string StoredLine(int32_t line) {
    return Flag(EmsStoreInUse) ? EmsReadLine(line) : FmsStore.LineAt(line);
}

// The dialogue: true when the sort is to run.
bool AskToSort(SortOrder order) {
    PutText(PadRight(CurFile, 25), 25, 10, Attr.Normal);
    ShowFreeMemory();
    ToolBox(Msg(272), BoxRow, DialogueWidth);
    PutText(SortOrderWord(order), 13, 29, Attr.Frame);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "Proceed with Sort?  ", key, Attr.Normal, Attr.InputField, 13, 40);
    bool go = key == 'Y' || key == Key::Enter;
    if (go) PutText("Y", 13, 60, Attr.Normal);
    CloseToolBox();
    return go;
}

struct SortResult {
    int error = 0;
    int64_t dropped = 0;
};

// Parse, sort and write, each in its box. Returns the first error.
SortResult RunSort(SortForm& form) {
    SortResult result;
    ToolBox(Msg(250), BoxRow);
    result.error = form.Begin();
    SortParser parser(ManagerConfig.DescLength, form);
    const int32_t count = FmsStore.Count();
    for (int32_t i = 1; i <= count && result.error == 0; ++i) {
        parser.Line(i, StoredLine(i));
        Working(i);
    }
    parser.End();
    result.dropped = parser.Dropped();
    CloseToolBox();
    ShowFreeMemory();
    if (result.error != 0) return result;

    ToolBox(Msg(273), BoxRow);
    PresentWhileWorking();
    result.error = form.Sort();
    CloseToolBox();
    ShowFreeMemory();
    if (result.error != 0) return result;

    ToolBox(Msg(274), BoxRow);
    ResultFile out;
    if (!out.Begin(SortedName)) {
        result.error = out.Error();
    } else {
        result.error = form.WriteHeaders(out);
        if (result.error == 0) result.error = form.WriteEntries(out);
        if (result.error == 0 && !out.Finish()) result.error = out.Error();
    }
    ShowFreeMemory();
    CloseToolBox();
    return result;
}

std::string DroppedNote(int64_t dropped) {
    if (dropped == 0) return {};
    return "  " + std::to_string(dropped) + (dropped == 1 ? " extended line" : " extended lines") +
           " left out: above no entry, or more than five above one.";
}

} // namespace

void SortListing() {
    if (!Flag(FmsLoaded)) {
        ToolNotice(Msg(8), BoxRow);
        return;
    }
    const SortOrder order = SortOrderFor(ManagerConfig.InsertMode);
    if (!AskToSort(order) || !ConfirmUnloadChanges()) return;

    std::unique_ptr<SortForm> form;
    if (Flag(EmsStoreInUse))
        form = std::make_unique<ExpandedSort>(order, ManagerConfig.DescLength);
    else
        form = std::make_unique<OrdinarySort>(order, ManagerConfig.DescLength);
    SortResult result = RunSort(*form);
    form.reset(); // the work files go before anything is shown
    if (result.error != 0) {
        ToolNotice(ErrorNotice(result.error) + ".  " + SortedName + " Not Written", BoxRow,
                   NoticeWidth);
        return;
    }
    ToolBox(Msg(275) + DroppedNote(result.dropped), BoxRow, NoticeWidth);
    UnloadListing();
    SetFlag(FmsWritten, false);
    WaitKey();
    CloseToolBox();
}
