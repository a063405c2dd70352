// Counts taken from the callers log in one pass, for the statistics
// pictures of the callers viewer and the published statistics page.
//
// A logon is a record holding "on at", read as view 6 reads it (the record
// joined with the one before it): the caller's name, the date (MM-DD-YY),
// the time (HH:MM:SS) and the rate before " BAUD". Upload and download
// lines (the views' markers) count for the caller of the last logon above
// them in the file; those before any logon count only in the totals.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/callers_log.h"

struct CallerTally {
    std::string name; // as the log writes it, trailing blanks removed
    long long calls = 0, uploads = 0, downloads = 0;
};

struct RateTally {
    std::string rate; // the digits before " BAUD"; empty: no rate given
    long long calls = 0;
};

struct CallersStats {
    long long records = 0;
    long long logons = 0, uploads = 0, downloads = 0;
    long long undated = 0;                 // logons whose date or hour does not read
    std::array<long long, 24> perHour{};   // by the logon's hour
    std::array<long long, 7> perWeekday{}; // 0 Sunday .. 6 Saturday
    // Calls per day that has any: (days since 1970-01-01, calls), ascending.
    std::vector<std::pair<int, long long>> perDay;
    std::vector<RateTally> rates;     // most calls first, then by rate
    std::vector<CallerTally> callers; // most calls first, then by name
    int readError = 0;                // the first read error met (0: none)
};

// Reads every record of the log from the first to the last. False when a
// record could not be read (the reader's first error is then in
// `readError`); the counts are then incomplete.
// `progress`, when given, is called every few thousand records (a screen
// that shows the count going on presents itself there).
bool CountCallers(CallersLogReader& log, CallersStats& stats, void (*progress)() = nullptr);

// The day number of a MM-DD-YY (or MM/DD/YY) date, years 80-99 read as
// 19xx and 00-79 as 20xx; false when the text is not such a date.
bool DayOfDate(std::string_view date, int& day);
// 0 Sunday .. 6 Saturday.
int WeekdayOf(int day);
// The MM-DD-YY text of a day number.
std::string DateOfDay(int day);

// The calls on each of the `days` days up to and including the newest
// day with a call, oldest first; all zero when no logon is dated.
std::vector<long long> CallsOnLastDays(const CallersStats& stats, int days);
// The newest day with a call; -1 when none.
int NewestDay(const CallersStats& stats);

// The first `n` callers by one of the counts (`&CallerTally::uploads`...),
// most first, then by name; callers with a count of 0 are left out.
std::vector<CallerTally> TopCallers(const CallersStats& stats, long long CallerTally::*by,
                                    std::size_t n);
