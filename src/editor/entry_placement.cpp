#include "editor/entry_placement.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/screen_help.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"

namespace {

constexpr int DatedClimb = 10, AlphaClimb = 5;

bool Marked(std::string_view key) {
    return key.find_first_of("\\*=/") != std::string_view::npos;
}

// The name key: columns 1-13 without trailing blanks, cut before the first
// "."; a marked new name loses its first character first.
std::string NameKey(std::string_view line, bool dropMarked) {
    std::string key(TrimBlanksRight(FieldText(line, NameCol, NameWidth)));
    if (dropMarked && Marked(key) && !key.empty()) key.erase(0, 1);
    size_t dot = key.find('.');
    if (dot != std::string::npos) key.resize(dot);
    return key;
}

unsigned FirstCode(const std::string& key) {
    return key.empty() ? 0u : static_cast<unsigned char>(key[0]);
}

// Shows the lines above place p, the nearest on row 12 (far down the
// listing) or on row 10.
void ShowLinesAbove(int32_t p, bool alphabetical) {
    const int width = std::min(VisibleWidth(), ScreenCols);
    if (alphabetical) FillRect(3, 1, 13, ScreenCols, Attr.Normal);
    int32_t first, lastRow;
    if (p > (alphabetical ? 9 : 10)) {
        first = p - 10;
        lastRow = 12;
    } else {
        first = std::max<int32_t>(1, p - 8);
        lastRow = 10;
    }
    for (int32_t n = std::max<int32_t>(first, 1); n <= p - 1; ++n) {
        int row = lastRow - static_cast<int>(p - 1 - n);
        const std::string_view line = FmsStore.LineAt(n);
        PutText(std::string_view(line).substr(0, static_cast<size_t>(width)), row, 1, Attr.Normal);
    }
}

bool AskToInsert() {
    QuestionHelp help(kHelpKeyQuestion);
    const std::string& text = Msg(kFileInsertedHereENTER);
    ShowBox(text, 18);
    int key = WaitKey();
    CloseBox();
    return key == Key::Enter || key == Key::Ins;
}

} // namespace

int32_t DatedPlace(std::string_view date) {
    const int32_t count = FmsStore.Count();
    if (count < 1) return 0;
    const std::string last = PadLine(FmsStore.LineAt(count));
    const std::string before = count > 1 ? PadLine(FmsStore.LineAt(count - 1)) : std::string();
    std::string lastDate = LastListingDate(last, before, Flag(EmsStoreInUse));
    if (!DateIsLater(lastDate, date)) return 0;
    // Only entry lines carry dates: a date-like text in an extended,
    // header or comment line must not split an entry from its lines.
    for (int32_t n = 1; n <= count; ++n) {
        const std::string_view line = FmsStore.LineAt(n);
        if (LineKind(line) != FmsLineKind::Entry) continue;
        if (DateIsLater(FieldText(line, DateCol, DateWidth), date)) return n;
    }
    return 0;
}

int32_t AlphabeticalPlace(std::string_view name) {
    const std::string key = NameKey(name, true);
    const int32_t count = FmsStore.Count();
    for (int32_t n = 1; n <= count; ++n) {
        const std::string_view line = FmsStore.LineAt(n);
        if (LineKind(line) == FmsLineKind::Extended || NameFieldMarked(line)) continue;
        std::string k = NameKey(line, false);
        if (FirstCode(k) <= FirstCode(key) && k < key) return n;
    }
    return 0;
}

int32_t AboveExtendedLines(int32_t place, int limit) {
    for (int moved = 0; moved < limit && place > 1; ++moved) {
        if (LineKind(FmsStore.LineAt(place - 1)) != FmsLineKind::Extended) break;
        --place;
    }
    return place;
}

EntryPlacement FindEntryPlace() {
    const std::string entry = EntryBuffer.slot[0];
    EntryPlacement e;
    if (ManagerConfig.InsertMode != 2) {
        e.found = DatedPlace(FieldText(entry, DateCol, DateWidth));
        e.place = e.found == 0 ? 0 : AboveExtendedLines(e.found, DatedClimb);
    } else {
        e.found = AlphabeticalPlace(entry);
        e.place = e.found == 0 ? -1 : AboveExtendedLines(e.found, AlphaClimb);
    }
    return e;
}

void PlaceEntry() {
    const bool alphabetical = ManagerConfig.InsertMode == 2;
    const EntryPlacement e = FindEntryPlace();
    if (e.place == 0) {
        FmsStore.AppendEntry();
        return;
    }
    if (e.place < 0) {
        TimedNotice(Msg(kErrorFirstLetterFile), 18, 36);
        return;
    }
    if (e.found == 1)
        PutText(alphabetical ? Msg(kFileFirstLine) : Msg(kFirstDateFile), alphabetical ? 17 : 21,
                31, Attr.Bold);
    ShowLinesAbove(e.place, alphabetical);
    if (AskToInsert()) FmsStore.InsertEntry(e.place);
}

// ---- Many entries at once ----
//
// Placed one by one, the entries and the loaded lines keep an order the
// rule depends on alone. Dated mode looks for the first entry line whose
// date is later than the new one: that is the first line at which the
// running latest date of the entry lines (from line 1 down) passes the new
// date, and the new entry, put above it, takes its own date as its running
// latest and changes no other line's. Appended entries take the latest
// date so far, or their own when later. So the entry lines stay ordered by
// their running latest dates, a new entry going after those equal to its
// own: the loaded lines need only the lines at which the running latest
// grows (found by a binary search), the placed entries one ordered map.
// Alphabetical mode is the same with the running lowest name key of the
// lines that count. The climb over extended lines never enters a placed
// entry from below (its entry line, last, stops it), so every new entry
// goes into a gap between two loaded lines, in an order among the entries
// of that gap; the gaps are filled from the end of the listing up.
namespace {

constexpr int32_t NoBlock = -1;
constexpr size_t MostExtendedLines = 5;

struct EarlierFirst {
    bool operator()(const FmsDate& a, const FmsDate& b) const { return DateIsLater(b, a); }
};

// A place among the loaded lines and the placed entries: in gap g (before
// loaded line g, from 0; g = count is the end), before placed entry
// `before`, or after every entry of the gap when NoBlock.
struct GapPlace {
    int32_t gap = 0;
    int32_t before = NoBlock;
};

struct GapEnds {
    int32_t head = NoBlock, tail = NoBlock;
};

class BatchPlacer {
  public:
    BatchPlacer(const std::vector<PendingEntry>& entries, bool dated)
        : entries_(entries), dated_(dated), loaded_(FmsStore.Count()),
          prev_(entries.size(), NoBlock), next_(entries.size(), NoBlock),
          gapOf_(entries.size(), 0) {}

    void ReadLoadedLines();
    bool Place(int32_t n); // false: no line qualifies
    StoreReport Insert() const;

  private:
    std::string Loaded(int32_t gap) const { return PadLine(FmsStore.LineAt(gap)); } // the line above gap
    int32_t Tail(int32_t gap) const {
        auto it = gaps_.find(gap);
        return it == gaps_.end() ? NoBlock : it->second.tail;
    }
    void LastTwoLines(std::string& last, std::string& before) const;
    GapPlace Climb(GapPlace at, int moved) const;
    void Link(int32_t n, GapPlace at);
    bool PlaceDated(int32_t n);
    bool PlaceAlphabetical(int32_t n);

    const std::vector<PendingEntry>& entries_;
    bool dated_;
    int32_t loaded_;
    int64_t linesPlaced_ = 0;
    std::vector<int32_t> prev_, next_, gapOf_;
    std::unordered_map<int32_t, GapEnds> gaps_;
    // The loaded lines at which the running latest date (the running
    // lowest key) changes, in order, with that value.
    std::vector<std::pair<FmsDate, int32_t>> dateSteps_;
    std::vector<std::pair<std::string, int32_t>> keySteps_;
    // The placed entries whose line counts, by their running value.
    std::multimap<FmsDate, int32_t, EarlierFirst> placedDates_;
    std::multimap<std::string, int32_t, std::greater<>> placedKeys_;
};

bool CountsAlphabetically(std::string_view line) {
    return LineKind(line) != FmsLineKind::Extended && !NameFieldMarked(line);
}

void BatchPlacer::ReadLoadedLines() {
    for (int32_t i = 0; i < loaded_; ++i) {
        const std::string_view line = FmsStore.LineAt(i + 1);
        if (dated_) {
            if (LineKind(line) != FmsLineKind::Entry) continue;
            const FmsDate date = ParseDate(FieldText(line, DateCol, DateWidth));
            if (dateSteps_.empty() || DateIsLater(date, dateSteps_.back().first))
                dateSteps_.emplace_back(date, i);
        } else {
            if (!CountsAlphabetically(line)) continue;
            std::string key = NameKey(line, false);
            if (keySteps_.empty() || key < keySteps_.back().first)
                keySteps_.emplace_back(std::move(key), i);
        }
    }
}

// The last line of the listing as it now stands, and the one before it
// ("" when there is none).
void BatchPlacer::LastTwoLines(std::string& last, std::string& before) const {
    std::vector<std::string> found;
    int32_t gap = loaded_;
    int32_t block = Tail(gap);
    while (found.size() < 2) {
        if (block != NoBlock) {
            const std::vector<std::string>& lines = entries_[static_cast<size_t>(block)].lines;
            for (size_t k = lines.size(); k > 0 && found.size() < 2; --k)
                found.push_back(lines[k - 1]);
            block = prev_[static_cast<size_t>(block)];
            continue;
        }
        if (gap == 0) break;
        found.push_back(Loaded(gap));
        --gap;
        block = Tail(gap);
    }
    last = found.size() > 0 ? found[0] : std::string();
    before = found.size() > 1 ? found[1] : std::string();
}

// The place moved up over the extended lines directly above it, as
// AboveExtendedLines moves it, `moved` lines already climbed.
GapPlace BatchPlacer::Climb(GapPlace at, int moved) const {
    const int limit = dated_ ? DatedClimb : AlphaClimb;
    for (;;) {
        const int32_t above =
            at.before == NoBlock ? Tail(at.gap) : prev_[static_cast<size_t>(at.before)];
        if (above != NoBlock || at.gap == 0 || moved >= limit) return at;
        if (LineKind(Loaded(at.gap)) != FmsLineKind::Extended) return at;
        ++moved;
        at = GapPlace{at.gap - 1, NoBlock};
    }
}

void BatchPlacer::Link(int32_t n, GapPlace at) {
    GapEnds& ends = gaps_[at.gap];
    const size_t i = static_cast<size_t>(n);
    gapOf_[i] = at.gap;
    const int32_t after = at.before == NoBlock ? ends.tail : prev_[static_cast<size_t>(at.before)];
    prev_[i] = after;
    next_[i] = at.before;
    if (after == NoBlock)
        ends.head = n;
    else
        next_[static_cast<size_t>(after)] = n;
    if (at.before == NoBlock)
        ends.tail = n;
    else
        prev_[static_cast<size_t>(at.before)] = n;
    linesPlaced_ += static_cast<int64_t>(entries_[i].lines.size());
}

bool BatchPlacer::PlaceDated(int32_t n) {
    const std::string& entry = entries_[static_cast<size_t>(n)].lines.back();
    const std::string dateText = FieldText(entry, DateCol, DateWidth);
    const FmsDate date = ParseDate(dateText);
    const bool counts = LineKind(entry) == FmsLineKind::Entry;
    auto append = [&] {
        // Its running latest: the latest date so far, or its own.
        FmsDate latest = date;
        if (!dateSteps_.empty() && DateIsLater(dateSteps_.back().first, latest))
            latest = dateSteps_.back().first;
        if (!placedDates_.empty() && DateIsLater(placedDates_.rbegin()->first, latest))
            latest = placedDates_.rbegin()->first;
        Link(n, GapPlace{loaded_, NoBlock});
        if (counts) placedDates_.emplace(latest, n);
        return true;
    };
    if (loaded_ + linesPlaced_ < 1) return append();
    std::string last, before;
    LastTwoLines(last, before);
    if (!DateIsLater(LastListingDate(last, before, Flag(EmsStoreInUse)), dateText)) return append();
    auto step = std::partition_point(dateSteps_.begin(), dateSteps_.end(),
                                     [&](const auto& s) { return !DateIsLater(s.first, date); });
    auto placed = placedDates_.upper_bound(date);
    GapPlace at;
    if (step != dateSteps_.end() &&
        (placed == placedDates_.end() || !DateIsLater(step->first, placed->first)))
        at = Climb(GapPlace{step->second, NoBlock}, 0);
    else if (placed != placedDates_.end())
        at =
            Climb(GapPlace{gapOf_[static_cast<size_t>(placed->second)], placed->second},
                  static_cast<int>(entries_[static_cast<size_t>(placed->second)].lines.size() - 1));
    else
        return append();
    Link(n, at);
    if (counts) placedDates_.emplace(date, n);
    return true;
}

bool BatchPlacer::PlaceAlphabetical(int32_t n) {
    const std::string& entry = entries_[static_cast<size_t>(n)].lines.back();
    const std::string key = NameKey(entry, true);
    auto step = std::partition_point(keySteps_.begin(), keySteps_.end(),
                                     [&](const auto& s) { return !(s.first < key); });
    auto placed = placedKeys_.upper_bound(key);
    GapPlace at;
    if (step != keySteps_.end() && (placed == placedKeys_.end() || !(step->first < placed->first)))
        at = Climb(GapPlace{step->second, NoBlock}, 0);
    else if (placed != placedKeys_.end())
        at =
            Climb(GapPlace{gapOf_[static_cast<size_t>(placed->second)], placed->second},
                  static_cast<int>(entries_[static_cast<size_t>(placed->second)].lines.size() - 1));
    else
        return false;
    Link(n, at);
    if (CountsAlphabetically(entry)) placedKeys_.emplace(NameKey(entry, false), n);
    return true;
}

bool BatchPlacer::Place(int32_t n) {
    return dated_ ? PlaceDated(n) : PlaceAlphabetical(n);
}

// The placed entries' lines put in, gap by gap from the end up, so that
// the lines above each gap are still where they were loaded.
StoreReport BatchPlacer::Insert() const {
    std::vector<int32_t> order;
    order.reserve(gaps_.size());
    for (const auto& g : gaps_)
        order.push_back(g.first);
    std::sort(order.begin(), order.end(), std::greater<>());
    std::vector<std::string> lines;
    for (int32_t gap : order) {
        lines.clear();
        for (int32_t b = gaps_.at(gap).head; b != NoBlock; b = next_[static_cast<size_t>(b)])
            for (const std::string& line : entries_[static_cast<size_t>(b)].lines)
                lines.push_back(line);
        StoreReport report = InsertListingLines(gap + 1, lines);
        if (report.refused || report.error != 0) return report;
    }
    return {};
}

// Whether the entries have the shape the gap placement rests on: the entry
// line last and not an extended line, above it at most five lines, all
// extended (no more than either climb takes at once).
bool BlocksPlaceable(const std::vector<PendingEntry>& entries) {
    for (const PendingEntry& e : entries) {
        if (e.lines.empty() || e.lines.size() - 1 > MostExtendedLines) return false;
        if (LineKind(e.lines.back()) == FmsLineKind::Extended) return false;
        for (size_t k = 0; k + 1 < e.lines.size(); ++k)
            if (LineKind(e.lines[k]) != FmsLineKind::Extended) return false;
    }
    return true;
}

// One by one, as the Add File form places an entry.
StoreReport PlaceEachInTurn(const std::vector<PendingEntry>& entries, std::vector<bool>& placed) {
    const std::string kept = EntryBuffer.slot[0];
    StoreReport report;
    for (size_t i = 0; i < entries.size() && !report.refused; ++i) {
        if (entries[i].lines.empty()) continue;
        EntryBuffer.slot[0] = entries[i].lines.back();
        const EntryPlacement e = FindEntryPlace();
        placed[i] = e.place >= 0;
        if (placed[i])
            report =
                InsertListingLines(e.place == 0 ? FmsStore.Count() + 1 : e.place, entries[i].lines);
    }
    EntryBuffer.slot[0] = kept;
    return report;
}

} // namespace

StoreReport PlaceEntries(const std::vector<PendingEntry>& entries, std::vector<bool>& placed) {
    placed.assign(entries.size(), false);
    if (entries.empty()) return {};
    if (!BlocksPlaceable(entries) || entries.size() > static_cast<size_t>(INT32_MAX))
        return PlaceEachInTurn(entries, placed);
    BatchPlacer placer(entries, ManagerConfig.InsertMode != 2);
    placer.ReadLoadedLines();
    for (size_t i = 0; i < entries.size(); ++i)
        placed[i] = placer.Place(static_cast<int32_t>(i));
    return placer.Insert();
}
