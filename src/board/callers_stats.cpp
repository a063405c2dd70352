/*
 * Turns the callers log into totals, tallies per caller and rate, and counts per hour, weekday and
 * day. CountCallers walks the records in file order, remembering the caller of the last logon so
 * that later upload and download lines can be credited, then sorts the tallies into the lists of
 * CallersStats. Dates become day numbers through DayOfDate, which makes weekdays and spans of days
 * plain arithmetic, and DateOfDay turns them back into text. NewestDay, CallsOnLastDays and
 * TopCallers work on the finished counts.
 */
#include "board/callers_stats.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "console/message_table.h"

namespace {

bool Digits2(std::string_view t, std::size_t at, int& value) {
    if (at + 2 > t.size() || t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9')
        return false;
    value = (t[at] - '0') * 10 + (t[at + 1] - '0');
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int DaysFromCivil(int y, int m, int d) {
    // Years are taken to begin in March, so a leap day falls at the end and shifts no month.
    // 2000-03-01 gives era 5 and doe 0, hence 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int z, int& y, int& m, int& d) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // The corrections take out leap days before dividing: doe 1460, the 29 February closing the
    // fourth year, gives 1459 / 365 = 3, where 1460 / 365 would already give 4.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

std::string TrimRight(std::string_view t) {
    const std::size_t end = t.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(t.substr(0, end + 1));
}

// The digits just before " BAUD" in the joined records; empty when none.
std::string RateOf(std::string_view joined) {
    for (std::size_t at = joined.find(" BAUD"); at != std::string_view::npos;
         at = joined.find(" BAUD", at + 1)) {
        std::size_t first = at;
        while (first > 0 && joined[first - 1] >= '0' && joined[first - 1] <= '9') --first;
        // A " BAUD" without digits before it is passed over and the search goes on.
        if (first < at) return std::string(joined.substr(first, at - first));
    }
    return "";
}

bool Contains(std::string_view record, std::string_view text) {
    // An empty text would be found in every record, so it is made to match none.
    return !text.empty() && record.find(text) != std::string_view::npos;
}

} // namespace

bool DayOfDate(std::string_view date, int& day) {
    int m = 0, d = 0, yy = 0;
    if (date.size() < 8 || !Digits2(date, 0, m) || !Digits2(date, 3, d) || !Digits2(date, 6, yy))
        return false;
    if ((date[2] != '-' && date[2] != '/') || date[5] != date[2]) return false;
    const int y = yy >= 80 ? 1900 + yy : 2000 + yy;
    // The month is checked before DaysInMonth uses it as an index.
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    day = DaysFromCivil(y, m, d);
    return true;
}

// The remainder is negative for days before 1970, hence the added 7. Day 10957 (2000-01-01) gives
// (2 + 7 + 4) % 7 = 6, Saturday.
int WeekdayOf(int day) {
    // 1970-01-01 was a Thursday.
    return ((day % 7) + 7 + 4) % 7;
}

std::string DateOfDay(int day) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", m, d, y % 100);
    return text;
}

bool CountCallers(CallersLogReader& log, CallersStats& stats) {
    stats = CallersStats{};
    stats.records = log.Count();
    const std::string& uploaded = Msg(kUploaded);
    const std::string& downloaded = Msg(kDownloaded);
    // Growing this map does not move its elements, so `current` stays valid while callers are
    // added.
    std::unordered_map<std::string, CallerTally> callers;
    std::map<std::string, long long> rates;
    std::map<int, long long> days;
    CallerTally* current = nullptr;
    std::string joined, line;
    std::string beforeCopy;
    bool readFailed = false;
    for (long long n = 1; n <= log.Count(); ++n) {
        const std::string_view record = log.Record(n);
        // Transfers are looked for before the logon test, so they go to the caller of an earlier
        // record.
        if (Contains(record, uploaded)) {
            ++stats.uploads;
            if (current) ++current->uploads;
        }
        if (Contains(record, downloaded)) {
            ++stats.downloads;
            if (current) ++current->downloads;
        }
        if (Contains(record, "on at")) {
            joined.assign(record);
            joined += n > 1 ? std::string_view(beforeCopy) : std::string_view();
            joined.resize(2 * CallerRecordLength, ' ');
            StatisticsLine(joined, line);
            ++stats.logons;
            const std::string name = TrimRight(std::string_view(line).substr(0, 30));
            CallerTally& t = callers[name];
            if (t.name.empty()) t.name = name;
            ++t.calls;
            current = &t;
            ++rates[RateOf(joined)];
            int day = 0, hour = -1;
            const std::string_view when(line);
            // Digits2 accepts up to 99, hence the test of the hour. Date and hour must both read
            // before anything is raised, so perHour, perWeekday and perDay each add up to logons
            // less undated.
            if (DayOfDate(when.substr(31, 8), day) && Digits2(when, 40, hour) && hour < 24 &&
                when[42] == ':') {
                ++stats.perHour[static_cast<std::size_t>(hour)];
                ++stats.perWeekday[static_cast<std::size_t>(WeekdayOf(day))];
                ++days[day];
            } else {
                ++stats.undated;
            }
        }
        // The record is only a view, so the text the next pass joins is kept in a string of its
        // own.
        beforeCopy.assign(record);
        if (log.TakeReadError() != 0) readFailed = true;
    }
    // Logons with a blank name stay in the totals but get no entry in the list.
    for (auto& [name, t] : callers)
        if (!name.empty()) stats.callers.push_back(t);
    std::sort(stats.callers.begin(), stats.callers.end(),
              [](const CallerTally& a, const CallerTally& b) {
                  return a.calls != b.calls ? a.calls > b.calls : a.name < b.name;
              });
    for (const auto& [rate, calls] : rates) stats.rates.push_back({rate, calls});
    // The map hands the rates over in text order, which the stable sort keeps among equal counts:
    // "14400" comes before "2400".
    std::stable_sort(stats.rates.begin(), stats.rates.end(),
                     [](const RateTally& a, const RateTally& b) { return a.calls > b.calls; });
    stats.perDay.assign(days.begin(), days.end());
    return !readFailed;
}

int NewestDay(const CallersStats& stats) {
    // Relies on perDay being ascending. The -1 cannot be a counted day, as DayOfDate reads no year
    // before 1980.
    return stats.perDay.empty() ? -1 : stats.perDay.back().first;
}

std::vector<long long> CallsOnLastDays(const CallersStats& stats, int days) {
    std::vector<long long> out(static_cast<std::size_t>(std::max(days, 0)), 0);
    const int newest = NewestDay(stats);
    if (stats.perDay.empty()) return out;
    for (const auto& [day, calls] : stats.perDay) {
        const long long back = static_cast<long long>(newest) - day;
        // With 60 days, the newest day goes to index 59 and the day 59 before it to index 0; older
        // ones are left out, and days without calls keep their 0.
        if (back >= 0 && back < days) out[static_cast<std::size_t>(days - 1 - back)] = calls;
    }
    return out;
}

std::vector<CallerTally> TopCallers(const CallersStats& stats, long long CallerTally::*by,
                                    std::size_t n) {
    std::vector<CallerTally> out;
    for (const CallerTally& t : stats.callers)
        if (t.*by > 0) out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [by](const CallerTally& a, const CallerTally& b) {
        return a.*by != b.*by ? a.*by > b.*by : a.name < b.name;
    });
    // Cut only after sorting, so that the highest counts are the ones kept.
    if (out.size() > n) out.resize(n);
    return out;
}
