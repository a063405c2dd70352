#include "tools/tagged_list.h"

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "fms/listing_store.h"
#include "fms/tool_listing_load.h"
#include "tools/category_file.h" // TrimBlanks
#include "tools/work_display.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string ListName = "Tagged.Lst";
constexpr std::size_t TagFrom = 13, TagWidth = 10; // columns 14-23
constexpr int32_t ProgressEvery = 65536;

// A plain loop over the ten columns: a library search costs more than
// the columns it looks at, once for every line of the listing.
bool Tagged(std::string_view line) {
    for (char c : line.substr(std::min(line.size(), TagFrom), TagWidth))
        if (c == '{') return true;
    return false;
}

// Adds to `seen` the numbers of the tagged lines among `n` records of
// `width` bytes, the first of them line `first`. A tag is rare: the search
// runs from one "{" to the next through the whole run, and a record is
// looked at only where one stands, so that the lines cost what a search of
// their bytes costs, not a loop over each line's columns.
void TaggedRecords(int32_t first, const char* records, int64_t n, int width,
                   std::vector<int32_t>& seen) {
    if (width < static_cast<int>(TagFrom + TagWidth)) {
        for (int64_t k = 0; k < n; ++k)
            if (Tagged({records + k * width, static_cast<size_t>(width)}))
                seen.push_back(first + static_cast<int32_t>(k));
        return;
    }
    const size_t w = static_cast<size_t>(width), size = static_cast<size_t>(n) * w;
    size_t at = TagFrom;
    while (at < size) {
        const void* hit = std::memchr(records + at, '{', size - at);
        if (!hit) break;
        const size_t offset = static_cast<size_t>(static_cast<const char*>(hit) - records);
        const size_t record = offset / w, column = offset % w;
        if (column < TagFrom) {
            at = record * w + TagFrom; // on to this record's tag columns
        } else {
            if (column < TagFrom + TagWidth) seen.push_back(first + static_cast<int32_t>(record));
            at = (record + 1) * w + TagFrom; // on to the next record's
        }
    }
}

void Box(const std::string& text) {
    MessageBox(text, std::clamp(static_cast<int>(text.size()), 1, 76), 10);
}

bool ScanConfirmed() {
    Box(Msg(kScanCurrentlyLoadedFMS));
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11, 61);
    CloseBox();
    // Enter takes the offered "Y"; a key other than these two means no.
    return key == 'Y' || key == Key::Enter;
}

// Writes the list from the loaded listing. Lines 1 .. `seenThrough` were
// looked at already (as the load read them), and `seen` holds those of them
// that are tagged, in order; the lines after them are scanned here.
bool WriteTaggedLines(const ToolRequest& request, ToolOutcome& out,
                      const std::function<void(long long)>& step, const std::vector<int32_t>& seen,
                      int32_t seenThrough) {
    out = ToolOutcome{};
    if (!Flag(FmsLoaded) || FmsStore.Count() == 0) {
        out.status = ToolStatus::Failed;
        out.errorText = Msg(Flag(FmsLoaded) ? kOppsEndlineErrorLstTag : kFMSMustLoaded);
        return false;
    }
    ResultFile list;
    if (list.Begin(ListName)) {
        list.Line(Msg(kTARNManagerTaggedFile));
        const int32_t count = FmsStore.Count();
        seenThrough = std::clamp<int32_t>(seenThrough, 0, count);
        for (int32_t i : seen)
            list.Line(TrimBlanks(FmsStore.LineAt(i)));
        if (request.progress && seenThrough >= ProgressEvery)
            request.progress(static_cast<int>(100LL * seenThrough / count), "tagged entries");
        for (int32_t i = seenThrough + 1; i <= count; ++i) {
            if (step) step(i);
            if (request.progress && i % ProgressEvery == 0)
                request.progress(static_cast<int>(100LL * i / count), "tagged entries");
            const std::string_view line = FmsStore.LineAt(i);
            if (Tagged(line)) list.Line(TrimBlanks(line));
        }
        out.lines = count;
        if (list.Finish()) {
            out.written.push_back(ListName);
            return true;
        }
    }
    out.status = ToolStatus::Failed;
    out.error = list.Error();
    out.errorText = ErrorNotice(list.Error());
    return false;
}

} // namespace

bool WriteTaggedList(const ToolRequest& request, ToolOutcome& out,
                     const std::function<void(long long)>& step) {
    return WriteTaggedLines(request, out, step, {}, 0);
}

bool BatchTaggedList(const ToolRequest& request, ToolOutcome& out) {
    const bool wasLoaded = Flag(FmsLoaded);
    if (!request.listing.empty() && !wasLoaded) CurFile = request.listing;
    // A listing loaded for the list is looked at as the load reads it,
    // while each piece is fresh, rather than read from memory once more.
    std::vector<int32_t> seen;
    if (!wasLoaded)
        WatchNextLoad([&seen](int32_t first, const char* records, int64_t n, int width) {
            TaggedRecords(first, records, n, width, seen);
        });
    const bool loaded = LoadListingForTool(out);
    WatchNextLoad(nullptr);
    if (!loaded) return false;
    const int32_t seenThrough = wasLoaded ? 0 : LastLoadWatchedLines();
    if (seenThrough == 0) seen.clear();
    const bool done = WriteTaggedLines(request, out, nullptr, seen, seenThrough);
    if (!wasLoaded) UnloadListing();
    return done;
}

void ListTaggedFiles() {
    // Told at the cursor, and seen until a key: the caller restores the rows.
    if (!Flag(FmsLoaded) || FmsStore.Count() == 0) {
        PutTextAtCursor(Msg(Flag(FmsLoaded) ? kOppsEndlineErrorLstTag : kFMSMustLoaded),
                        Attr.Normal);
        WaitKey();
        return;
    }
    if (!ScanConfirmed()) return;
    ToolRequest request;
    ToolOutcome out;
    // The argument is evaluated first, so the scan is over before this box opens.
    Box(WriteTaggedList(request, out, WorkStep) ? Msg(kListCompleteFileTAGGED) : out.errorText);
    WaitKey();
    CloseBox();
}

void TaggedListCommand() {
    const SavedBlock rows = SaveRect(2, 1, 25, ScreenCols);
    ListTaggedFiles();
    RestoreRect(2, 1, 25, ScreenCols, rows);
}
