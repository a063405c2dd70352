#include "editor/entry_placement.h"

#include <algorithm>
#include <string>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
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
    std::string key = FieldText(line, NameCol, NameWidth);
    key.erase(key.find_last_not_of(' ') + 1);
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
        std::string line = FmsStore.LineAt(n);
        PutText(std::string_view(line).substr(0, static_cast<size_t>(width)), row, 1, Attr.Normal);
    }
}

// A timed notice in a box.
void Notice(const std::string& text, int row, int ticks) {
    MessageBox(text, static_cast<int>(text.size()), row);
    Pause(ticks);
    CloseBox();
}

bool AskToInsert() {
    const std::string& text = Msg(kFileInsertedHereENTER);
    MessageBox(text, static_cast<int>(text.size()), 18);
    int key = WaitKey();
    CloseBox();
    return key == Key::Enter || key == Key::Ins;
}

} // namespace

int32_t DatedPlace(std::string_view date) {
    const int32_t count = FmsStore.Count();
    if (count < 1) return 0;
    std::string last = FmsStore.LineAt(count);
    std::string before = count > 1 ? FmsStore.LineAt(count - 1) : std::string();
    std::string lastDate = LastListingDate(last, before, Flag(EmsStoreInUse));
    if (!DateIsLater(lastDate, date)) return 0;
    // Only entry lines carry dates: a date-like text in an extended,
    // header or comment line must not split an entry from its lines.
    for (int32_t n = 1; n <= count; ++n) {
        std::string line = FmsStore.LineAt(n);
        if (LineKind(line) != FmsLineKind::Entry) continue;
        if (DateIsLater(FieldText(line, DateCol, DateWidth), date)) return n;
    }
    return 0;
}

int32_t AlphabeticalPlace(std::string_view name) {
    const std::string key = NameKey(name, true);
    const int32_t count = FmsStore.Count();
    for (int32_t n = 1; n <= count; ++n) {
        std::string line = FmsStore.LineAt(n);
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
        Notice(Msg(kErrorFirstLetterFile), 18, 36);
        return;
    }
    if (e.found == 1)
        PutText(alphabetical ? Msg(kFileFirstLine) : Msg(kFirstDateFile), alphabetical ? 17 : 21,
                31, Attr.Bold);
    ShowLinesAbove(e.place, alphabetical);
    if (AskToInsert()) FmsStore.InsertEntry(e.place);
}
