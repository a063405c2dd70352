// File date and time stamps set from the texts a prompt takes ("13:05",
// "03-21-93", "*" for now).

#include "console/file_services.h"
#include "console/file_services_internal.h"

#include "platform/dos_fs.h"
#include "platform/text_basics.h"

#include <vector>

using namespace file_services_internal;

namespace {

// Splits text at any of seps into numbers of 1-4 digits; false when a
// field is empty or not a number.
bool SplitNumbers(std::string_view text, std::string_view seps, std::vector<int>& values,
                  std::vector<int>* widths = nullptr) {
    values.clear();
    std::size_t at = 0;
    while (true) {
        // A separator at the end of the text leaves one more, empty field: "13:" gives 13 and then
        // fails, as "13::05" does.
        std::size_t end = text.find_first_of(seps, at);
        std::string_view field =
            TrimBlanks(text.substr(at, end == std::string_view::npos ? end : end - at));
        // Four digits at most keep the value within 9999, so the sum below cannot overflow.
        if (field.empty() || field.size() > 4) return false;
        int v = 0;
        for (char c : field) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        values.push_back(v);
        // The digits as typed, leading zeros included, since the value alone cannot tell "93" from
        // "0093".
        if (widths) widths->push_back(static_cast<int>(field.size()));
        if (end == std::string_view::npos) return true;
        at = end + 1;
    }
}

// Fills only the time half of stamp; the date half stays as the caller had it.
int ParseTime(std::string_view text, DosDateTime& stamp) {
    if (text == "*") {
        DosDateTime now = DosNow();
        stamp.hour = now.hour;
        stamp.minute = now.minute;
        // A DOS stamp counts seconds in steps of two, so an odd second is rounded down: 59 becomes
        // 58.
        stamp.second = now.second & ~1;
        return DosOk;
    }
    std::vector<int> v;
    if (!SplitNumbers(text, ":.", v) || v.size() > 3) return DosErrInvalidTime;
    // Minutes and seconds left out count as 0, so "13" is 13:00:00.
    v.resize(3, 0);
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return DosErrInvalidTime;
    stamp.hour = v[0];
    stamp.minute = v[1];
    stamp.second = v[2] & ~1;
    return DosOk;
}

// The month must be 1-12, as it indexes the table. Dividing by 4 is enough for 1980-2099: 2000 is
// a leap year, and 2100 is out of range.
int MonthLength(int month, int year) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

int ParseDate(std::string_view text, DosDateTime& stamp) {
    if (text == "*") {
        DosDateTime now = DosNow();
        stamp.year = now.year;
        stamp.month = now.month;
        stamp.day = now.day;
        return DosOk;
    }
    std::vector<int> v, widths;
    if (!SplitNumbers(text, "/-.", v, &widths) || v.size() != 3) return DosErrInvalidDate;
    int year = v[2];
    // The width decides, not the value: "93" becomes 1993 and "05" 2005, but "0093" is refused as
    // a year before 1980.
    if (widths[2] == 2)
        year += year >= 80 ? 1900 : 2000; // two-digit years of 1980-2079
    else if (widths[2] != 4 || year < 1980 || year > 2099)
        return DosErrInvalidDate;
    // The month is tested first, so that MonthLength is never called with one outside its table.
    if (v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > MonthLength(v[0], year))
        return DosErrInvalidDate;
    stamp.year = year;
    stamp.month = v[0];
    stamp.day = v[1];
    return DosOk;
}

// Parses the texts and sets the stamp through the open handle; the error, or 0.
int StampThrough(int handle, std::string_view timeText, std::string_view dateText) {
    timeText = TrimBlanks(timeText);
    dateText = TrimBlanks(dateText);
    // Both texts are parsed before the stamp is touched, so a bad date does not leave a new time
    // behind.
    DosDateTime wanted;
    if (!timeText.empty())
        if (int err = ParseTime(timeText, wanted)) return err;
    if (!dateText.empty())
        if (int err = ParseDate(dateText, wanted)) return err;
    // Starts from the file's present stamp, so the half whose text is empty is written back
    // unchanged.
    DosDateTime stamp;
    if (int err = DosGetStamp(handle, stamp)) return err;
    if (!timeText.empty()) {
        stamp.hour = wanted.hour;
        stamp.minute = wanted.minute;
        stamp.second = wanted.second;
    }
    if (!dateText.empty()) {
        stamp.year = wanted.year;
        stamp.month = wanted.month;
        stamp.day = wanted.day;
    }
    return DosSetStamp(handle, stamp);
}

} // namespace

void SetFileStamp(const std::string& name, std::string_view timeText, std::string_view dateText) {
    Begin();
    if (name.empty() || name.size() > 64) {
        Failed(DosErrBadFileName);
        return;
    }
    // A trial parse whose result is dropped: a bad text is reported before the file is opened.
    // StampThrough parses the texts again.
    DosDateTime parsed;
    if (!TrimBlanks(timeText).empty() && Failed(ParseTime(TrimBlanks(timeText), parsed))) return;
    if (!TrimBlanks(dateText).empty() && Failed(ParseDate(TrimBlanks(dateText), parsed))) return;
    int handle = -1;
    if (Failed(DosOpen(name, DosOpenMode::Write, handle))) return;
    // The file is closed even when stamping failed; a close error is recorded only when there was
    // none before it.
    int err = StampThrough(handle, timeText, dateText);
    int closeErr = DosClose(handle);
    Failed(err ? err : closeErr);
}

// The handle stays open, and remains the caller's to close.
void SetHandleStamp(int handle, std::string_view timeText, std::string_view dateText) {
    Begin();
    Failed(StampThrough(handle, timeText, dateText));
}
