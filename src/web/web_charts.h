// The statistics charts of the published pages: bar charts drawn as
// inline SVG (seen without any script), each with its numbers in a table
// beside it for screen readers.
#pragma once

#include <string>
#include <vector>

// One bar: its label (CP437, from the board's files) and its count.
struct ChartBar {
    std::string label;
    long long value = 0;
};

// The top of the scale for a largest count: 1, 2 or 5 times a power of
// ten, at least the count (and at least 1).
long long ScaleTop(long long largest);

// Upright bars side by side (calls per hour, weekday, day); every
// `labelEvery`-th bar is labelled under the axis.
std::string ColumnChartSvg(const std::string& title, const std::vector<ChartBar>& bars,
                           int labelEvery);
// Bars lying down, one row each with its label before it (top callers,
// rates).
std::string RowChartSvg(const std::string& title, const std::vector<ChartBar>& bars);
// The numbers of a chart as a table: a caption, the two column headings,
// a row per bar.
std::string ChartTable(const std::string& caption, const std::string& labelHeading,
                       const std::string& valueHeading, const std::vector<ChartBar>& bars);
// A chart and its table side by side, under a heading.
std::string ChartFigure(const std::string& heading, const std::string& svg,
                        const std::string& table);
