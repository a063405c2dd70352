/*
 * Draws call counts as three bar charts in the viewer window and keeps them on screen until Esc.
 * CallersPicturesView counts the log once into a CallersStats and DrawCallersPictures turns that
 * into pictures, so a resize redraws from the same counts without reading the log again. LayoutFor
 * derives the rows from the screen's height, and the chart helpers take their places from it.
 * Halves works out bar lengths in half cells, and the hour and weekday found by Busiest are both
 * drawn bright and named beneath.
 */
#include "board/callers_pictures.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/app_state.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/screen_help.h"

namespace {

constexpr char FullBlock = '\xDB', LowerHalf = '\xDC', LeftHalf = '\xDD', Track = '\xB0';
constexpr char AxisLine = '\xB3', AxisTick = '\xB4', AxisCorner = '\xC0';
constexpr int TrackAttr = ShadowAttr;
constexpr int BarAttr = InteriorAttr;

// Columns: the scale's numbers end at 11, the axis at 12, bars from 13.
constexpr int TextLeft = 7, ScaleRight = 11, AxisCol = 12, BarsLeft = 13, TextRight = 74;
constexpr int WeekLabelCol = 61, WeekBarLeft = 65, WeekBarCells = 10;
constexpr int MinHourRows = 7; // the seven weekday bars stand beside them

int BrightAttr() {
    return Attr.Selection;
}

// Grid rows of each part of the window.
struct Layout {
    // The Bars fields are the top rows of the bars and the Rows fields are how many rows they
    // take; the others are single rows.
    int hourHead, hourBars, hourRows, hourLabels;
    int dayHead, dayBars, dayRows, dayLabels;
    int busiestHour, busiestDay;
};

Layout LayoutFor(int height) {
    const int interior = (height - 3) - 3 + 1; // grid rows 3 .. height-3
    // The seven other rows include the blank one above the day heading. On 25 rows the interior
    // has 20, which leaves 13 for bars: 6 for days, 7 for hours.
    const int bars = interior - 7;             // the rest are headings, labels and names
    int dayRows = bars / 2;
    int hourRows = bars - dayRows;
    // On 24 rows the 12 bar rows would split 6 and 6, too few beside seven weekdays, so the hours
    // take 7 and the days keep 5.
    if (hourRows < MinHourRows) {
        hourRows = MinHourRows;
        dayRows = bars - hourRows;
    }
    Layout l{};
    l.hourHead = 3;
    l.hourBars = 4;
    l.hourRows = hourRows;
    l.hourLabels = l.hourBars + hourRows;
    l.dayHead = l.hourLabels + 2;
    l.dayBars = l.dayHead + 1;
    l.dayRows = dayRows;
    l.dayLabels = l.dayBars + dayRows;
    l.busiestHour = l.dayLabels + 1;
    l.busiestDay = l.busiestHour + 1;
    return l;
}

void Put(std::string_view text, int gridRow, int col, int attr) {
    PutText(text, ScreenRowOf(gridRow), col, attr);
}

void PutCell(char ch, int gridRow, int col, int attr) {
    Put(std::string_view(&ch, 1), gridRow, col, attr);
}

// A number in at most five characters, for the scales.
std::string Compact(long long n) {
    // Division cuts rather than rounds: 99999 stays whole, 100000 gives 100K, 9999999 gives 9999K
    // and 10000000 gives 10M.
    if (n < 100000) return std::to_string(n);
    if (n < 10000000) return std::to_string(n / 1000) + "K";
    return std::to_string(n / 1000000) + "M";
}

// Half cells of a bar `cells` long for `value` on a scale up to `top`:
// rounded, and at least one half for any call at all.
int Halves(long long value, long long top, int cells) {
    if (value <= 0 || top <= 0) return 0;
    // Adding top / 2 rounds to the nearest half: value 1, top 3 and 7 cells give (14 + 1) / 3 = 5,
    // two full cells and a half one. The clamp lifts a rounded 0 to 1.
    const long long halves = (value * 2 * cells + top / 2) / top;
    return static_cast<int>(std::clamp<long long>(halves, 1, 2LL * cells));
}

// The first index of the largest value; -1 when all are 0.
template <typename Values> int Busiest(const Values& values) {
    // With no calls the -1 matches no bar index, so no bar is drawn bright.
    int best = -1;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] > 0 && (best < 0 || values[i] > values[static_cast<std::size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

template <typename Values> long long Largest(const Values& values) {
    long long top = 0;
    for (long long v : values)
        top = std::max(top, v);
    return top;
}

// Upright bars over `rows` grid rows from `top`, bar i in column
// BarsLeft + i * step; the scale beside them (the largest value at the
// top, the middle row's value) and the axis down to the labels row.
template <typename Values>
void UprightChart(const Values& values, int top, int rows, int step, int bright) {
    const long long largest = Largest(values);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int halves = Halves(values[i], largest, rows);
        const int col = BarsLeft + static_cast<int>(i) * step;
        const int attr = static_cast<int>(i) == bright ? BrightAttr() : BarAttr;
        // Rows count from the bottom, k = 1 being the lowest. With 5 halves, rows 1 and 2 are
        // full, row 3 gets the lower half (2 * 3 - 1 = 5) and the rows above show the track.
        for (int k = 1; k <= rows; ++k) {
            const int row = top + rows - k;
            if (halves >= 2 * k)
                PutCell(FullBlock, row, col, attr);
            else if (halves == 2 * k - 1)
                PutCell(LowerHalf, row, col, attr);
            else
                PutCell(Track, row, col, TrackAttr);
        }
    }
    const int middle = (rows + 1) / 2; // counted from the bottom
    // The axis goes first because the label ticks overwrite single cells of it.
    for (int k = 1; k <= rows; ++k)
        PutCell(AxisLine, top + rows - k, AxisCol, BarAttr);
    PutCell(AxisCorner, top + rows, AxisCol, BarAttr);
    auto label = [&](int k, long long value) {
        const std::string text = Compact(value);
        Put(text, top + rows - k, ScaleRight + 1 - static_cast<int>(text.size()), BarAttr);
        PutCell(AxisTick, top + rows - k, AxisCol, BarAttr);
    };
    label(rows, largest);
    // The middle row stands for its rounded share of the largest value: of 7 rows the middle is 4,
    // and a largest of 70 gives (280 + 3) / 7 = 40.
    if (middle < rows && largest > 0) label(middle, (largest * middle + rows / 2) / rows);
}

std::vector<std::string> WeekdayNames() {
    std::vector<std::string> names;
    const std::string& all = Msg(kWeekdayNames);
    // The names must stand Sunday first in the message, since they are indexed by the numbers
    // WeekdayOf gives.
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find(' ', at);
        if (end == std::string::npos) end = all.size();
        names.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    // Pads a short list with empty names, so that indexes 0 to 6 exist.
    names.resize(7);
    return names;
}

// Bars lying along the seven rows from `top`, their scale on the row below.
void WeekdayChart(const CallersStats& stats, int top, int bright) {
    const std::vector<std::string> names = WeekdayNames();
    const long long largest = Largest(stats.perWeekday);
    for (int d = 0; d < 7; ++d) {
        const int row = top + d;
        Put(names[static_cast<std::size_t>(d)].substr(0, 3), row, WeekLabelCol, BarAttr);
        const int halves =
            Halves(stats.perWeekday[static_cast<std::size_t>(d)], largest, WeekBarCells);
        const int attr = d == bright ? BrightAttr() : BarAttr;
        for (int j = 0; j < WeekBarCells; ++j) {
            if (halves >= 2 * (j + 1))
                PutCell(FullBlock, row, WeekBarLeft + j, attr);
            else if (halves == 2 * j + 1)
                PutCell(LeftHalf, row, WeekBarLeft + j, attr);
            else
                PutCell(Track, row, WeekBarLeft + j, TrackAttr);
        }
    }
    const std::string most = Compact(largest);
    // The scale stays right under the seventh bar; on a taller screen the hour labels move further
    // down than this row.
    Put("0", top + 7, WeekBarLeft, BarAttr);
    Put(most, top + 7, TextRight + 1 - static_cast<int>(most.size()), BarAttr);
}

std::string TwoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// A step of 2 leaves a blank column between bars; hour 23 lands in column 59, short of the weekday
// names at 61.
void HourChart(const CallersStats& stats, const Layout& l, int bright) {
    Put(Msg(kCallsPerHour), l.hourHead, TextLeft, Attr.Selection);
    UprightChart(stats.perHour, l.hourBars, l.hourRows, 2, bright);
    for (int h = 0; h < 24; h += 3)
        Put(TwoDigits(h), l.hourLabels, BarsLeft + 2 * h, BarAttr);
}

void DayChart(const CallersStats& stats, const Layout& l) {
    const std::vector<long long> days = CallsOnLastDays(stats, PictureDays);
    const int newest = NewestDay(stats);
    const int bright = Busiest(days);
    std::string heading;
    if (newest < 0) {
        heading = Msg(kCallsPerDayLast);
    } else {
        heading = Msg(kCallsPerDayTo) + DateOfDay(newest);
        // The last of the 60 entries is the newest day, so entry i stands for day newest - 59 + i.
        if (bright >= 0)
            heading += Msg(kMostOn) + DateOfDay(newest - (PictureDays - 1) + bright) + " (" +
                       std::to_string(days[static_cast<std::size_t>(bright)]) + ")";
    }
    // Cut to the 68 columns from 7 to 74, so that a long heading cannot run over the border.
    Put(heading.substr(0, TextRight - TextLeft + 1), l.dayHead, TextLeft, Attr.Selection);
    UprightChart(days, l.dayBars, l.dayRows, 1, bright);
    if (newest < 0) return;
    for (int i = 0; i < PictureDays; i += 10)
        Put(DateOfDay(newest - (PictureDays - 1) + i).substr(0, 5), l.dayLabels, BarsLeft + i,
            BarAttr);
}

// The hour decides for both: CountCallers raises perHour and perWeekday together, so when an hour
// is found a weekday is too, and it can serve as an index without a check.
void NameTheBusiest(const CallersStats& stats, const Layout& l, int hour, int weekday) {
    if (hour < 0) {
        Put(Msg(kNoDatedLogons), l.busiestHour, TextLeft, Attr.Selection);
    } else {
        const auto h = static_cast<std::size_t>(hour);
        Put(Msg(kBusiestHour) + TwoDigits(hour) + ":00-" + TwoDigits(hour) + ":59, " +
                std::to_string(stats.perHour[h]) + Msg(kCallsWord),
            l.busiestHour, TextLeft, Attr.Selection);
        const auto d = static_cast<std::size_t>(weekday);
        Put(Msg(kBusiestDay) + WeekdayNames()[d] + ", " + std::to_string(stats.perWeekday[d]) +
                Msg(kCallsWord),
            l.busiestDay, TextLeft, Attr.Selection);
    }
    const std::string counts = std::to_string(stats.logons) + Msg(kLogonsWord) +
                               std::to_string(stats.undated) + Msg(kUndatedWord);
    Put(counts, l.busiestDay, TextRight + 1 - static_cast<int>(counts.size()), BarAttr);
}

// The title on the window's top border and the keys on its bottom one.
void FrameTexts() {
    const std::string& title = Msg(kPicturesTitle);
    const std::string& hint = Msg(kPicturesHint);
    // Centres the text in the 71 columns from 5 to 75: a title of 21 characters starts at 5 + 25 =
    // 30.
    PutText(title, 2, 5 + (71 - static_cast<int>(title.size())) / 2, Attr.Frame);
    PutText(hint, ScreenRowOf(ScreenHeight() - 2), 5 + (71 - static_cast<int>(hint.size())) / 2,
            Attr.Frame);
}

} // namespace

void DrawCallersPictures(const CallersStats& stats) {
    const Layout l = LayoutFor(ScreenHeight());
    // Clears the counting message or an earlier drawing before anything new is written.
    FillRect(3, 6, ScreenRowOf(ScreenHeight() - 3), 74, InteriorAttr);
    FrameTexts();
    const int hour = Busiest(stats.perHour);
    const int weekday = Busiest(stats.perWeekday);
    HourChart(stats, l, hour);
    Put(Msg(kWeekdaysHeading), l.hourHead, WeekLabelCol, Attr.Selection);
    WeekdayChart(stats, l.hourBars, weekday);
    DayChart(stats, l);
    NameTheBusiest(stats, l, hour, weekday);
}

int CallersPicturesView(CallersLogReader& log) {
    ScreenHelp help(kHelpCallersPictures);
    ViewerFrame(true);
    FrameTexts();
    PutText(Msg(kCountingCalls), 4, 34, InteriorAttr);
    CallersStats stats;
    CountCallers(log, stats, PresentWhileWorking);
    DrawCallersPictures(stats);
    for (;;) {
        const int key = NextKeyOrResize();
        if (key == Key::Esc) break;
        // The frame must be redrawn first, since the pictures and the border texts are written
        // over it.
        if (key == ResizeKeyCode) {
            RedrawViewerFrame();
            DrawCallersPictures(stats);
        }
    }
    ViewerFrame(false);
    return stats.readError;
}
