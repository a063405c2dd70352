/*
 * Turns lists of labelled counts into SVG bar charts and matching HTML tables, all as strings
 * built up in order. Both chart functions open the svg element, choose a scale from the largest
 * count, turn each count into a bar length through Scaled and close the element themselves.
 * Titles, headings and labels are escaped as they are appended, while ChartFigure takes its chart
 * and table as finished markup and puts them in unchanged.
 */
#include "web/web_charts.h"

#include <algorithm>

#include "web/web_escape.h"

namespace {

constexpr int ColumnWidth = 720, ColumnHeight = 220;
// SVG's y grows downwards, so PlotBottom is the nought line and a full column is 180 - 12 = 168
// high.
constexpr int PlotLeft = 48, PlotTop = 12, PlotBottom = 180;
constexpr int RowHeight = 22, RowLabelWidth = 200, RowBarWidth = 400;

std::string Num(long long v) {
    return std::to_string(v);
}

long long Largest(const std::vector<ChartBar>& bars) {
    long long top = 0;
    for (const ChartBar& b : bars) top = std::max(top, b.value);
    return top;
}

// The length of a bar of `value` on a scale of `top` drawn `span` long.
long long Scaled(long long value, long long top, int span) {
    // Nought and negative counts get no length. The division below needs a `top` of at least 1,
    // which both chart functions see to.
    if (value <= 0) return 0;
    // A small count still shows: 1 on a scale of 500 and a span of 168 divides to 0 and is drawn 1
    // long.
    return std::max<long long>(1, value * span / top);
}

// Leaves the svg element open; the caller adds the closing tag after its last shape.
void OpenSvg(std::string& out, const std::string& title, int width, int height) {
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" + Num(width) +
           "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
           "\"><title>";
    AppendHtml(out, title);
    out += "</title>";
}

void Text(std::string& out, long long x, long long y, const char* anchor, const std::string& cp437) {
    out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\">";
    AppendHtml(out, cp437);
    out += "</text>";
}

void Bar(std::string& out, long long x, long long y, long long w, long long h, const ChartBar& b) {
    out += "<rect class=\"bar\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) +
           "\" height=\"" + Num(h) + "\"><title>";
    AppendHtml(out, b.label);
    out += ": " + Num(b.value) + "</title></rect>";
}

} // namespace

long long ScaleTop(long long largest) {
    long long power = 1;
    for (;;) {
        // The steps rise within each power, so the first that fits is the smallest round top: 130
        // passes over 100 and gives 200, and 0 gives 1.
        for (long long step : {1LL, 2LL, 5LL})
            if (step * power >= largest) return step * power;
        if (power > 1000000000000000LL) return largest; // no overflow for huge counts
        power *= 10;
    }
}

std::string ColumnChartSvg(const std::string& title, const std::vector<ChartBar>& bars,
                           int labelEvery) {
    std::string out;
    OpenSvg(out, title, ColumnWidth, ColumnHeight);
    const long long top = ScaleTop(Largest(bars));
    const int plotWidth = ColumnWidth - PlotLeft - 8;
    const int span = PlotBottom - PlotTop;
    // The scale: its top, its middle and nought, with guide lines.
    for (long long part = 0; part <= 2; ++part) {
        const long long value = top * part / 2;
        // With the span of 168 the lines fall at y 180, 96 and 12 for parts 0, 1 and 2.
        const long long y = PlotBottom - span * part / 2;
        out += "<line class=\"grid\" x1=\"" + Num(PlotLeft) + "\" y1=\"" + Num(y) + "\" x2=\"" +
               Num(PlotLeft + plotWidth) + "\" y2=\"" + Num(y) + "\"/>";
        Text(out, PlotLeft - 4, y + 4, "end", Num(value));
    }
    // Counting an empty list as one bar keeps the slot division from dividing by zero.
    const size_t n = std::max<size_t>(bars.size(), 1);
    const long long slot = plotWidth / static_cast<long long>(n);
    // A bar fills four fifths of its slot: 24 bars get slots of 664 / 24 = 27 and a width of 21,
    // with 3 units before the bar.
    const long long width = std::max<long long>(1, slot * 4 / 5);
    for (size_t i = 0; i < bars.size(); ++i) {
        const long long x = PlotLeft + slot * static_cast<long long>(i) + (slot - width) / 2;
        const long long h = Scaled(bars[i].value, top, span);
        // A rect is placed by its upper edge, so the bar's height is taken off the nought line.
        Bar(out, x, PlotBottom - h, width, h, bars[i]);
        // The test for a positive `labelEvery` must come first, as it keeps the remainder from
        // dividing by zero; 0 draws no labels.
        if (labelEvery > 0 && i % static_cast<size_t>(labelEvery) == 0)
            Text(out, x + width / 2, PlotBottom + 16, "middle", bars[i].label);
    }
    return out + "</svg>";
}

std::string RowChartSvg(const std::string& title, const std::vector<ChartBar>& bars) {
    std::string out;
    const int height = RowHeight * static_cast<int>(std::max<size_t>(bars.size(), 1)) + 8;
    OpenSvg(out, title, RowLabelWidth + RowBarWidth + 80, height);
    // The largest count itself fills the row width, with no round scale, because each row prints
    // its own number; the floor of 1 serves lists that are empty or all nought.
    const long long top = std::max(Largest(bars), 1LL);
    for (size_t i = 0; i < bars.size(); ++i) {
        const long long y = 4 + RowHeight * static_cast<long long>(i);
        Text(out, RowLabelWidth - 6, y + 15, "end", bars[i].label);
        const long long w = Scaled(bars[i].value, top, RowBarWidth);
        Bar(out, RowLabelWidth, y + 3, w, RowHeight - 6, bars[i]);
        Text(out, RowLabelWidth + w + 6, y + 15, "start", Num(bars[i].value));
    }
    return out + "</svg>";
}

std::string ChartTable(const std::string& caption, const std::string& labelHeading,
                       const std::string& valueHeading, const std::vector<ChartBar>& bars) {
    std::string out = "<table class=\"numbers\"><caption>";
    AppendHtml(out, caption);
    out += "</caption><thead><tr><th scope=\"col\">";
    AppendHtml(out, labelHeading);
    out += "</th><th scope=\"col\">";
    AppendHtml(out, valueHeading);
    out += "</th></tr></thead><tbody>";
    for (const ChartBar& b : bars) {
        out += "<tr><td>";
        AppendHtml(out, b.label);
        out += "</td><td class=\"n\">" + Num(b.value) + "</td></tr>";
    }
    if (bars.empty()) out += "<tr><td colspan=\"2\">None</td></tr>";
    return out + "</tbody></table>";
}

std::string ChartFigure(const std::string& heading, const std::string& svg,
                        const std::string& table) {
    // The picture is hidden from screen readers because the table beside it gives the same
    // numbers.
    std::string out = "<section class=\"chart\"><h2>";
    AppendHtml(out, heading);
    out += "</h2><div class=\"pair\"><div class=\"picture\" aria-hidden=\"true\">" + svg +
           "</div><div class=\"scroll\">" + table + "</div></div></section>\n";
    return out;
}
