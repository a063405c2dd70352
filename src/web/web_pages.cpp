/*
 * Builds the published HTML pages and the records of files.json as strings. PageStart opens the
 * page up to its main part and PageEnd closes it and adds the search script; IndexPage and
 * StatsPage return whole pages between the two, while an area's page is put together by the caller
 * from AreaPageStart, its rows and AreaPageEnd, in that order. Rows meant for the search sit in a
 * tbody of class "entries", which the script looks for. Titles and headings arrive as finished
 * HTML, and the texts of areas and entries are escaped where they are appended.
 */
#include "web/web_pages.h"

#include <cstdio>

#include "web/web_charts.h"
#include "web/web_escape.h"

namespace {

// The columns are picked by position, so a column added or moved in the "files" or "newest" table
// needs its nth-child rules changed too. The white-space:pre rules make the line breaks from
// AppendLines show and keep the blanks that line up descriptions.
const char* const Style =
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:72rem;padding:0 1rem;"
    "background:#fdfdf8;color:#1a1a1a}"
    "header{border-bottom:2px solid #0a3d62;margin-bottom:1rem}"
    "h1{color:#0a3d62;margin:.6rem 0}nav a{margin-right:1rem}"
    ".search{margin:.5rem 0}.search input{font-size:1rem;padding:.2rem;width:18rem}"
    "table{border-collapse:collapse;margin:.5rem 0 1.5rem}"
    "th,td{padding:.2rem .5rem;text-align:left;vertical-align:top;border-bottom:1px solid #ddd}"
    "td.n{text-align:right;white-space:nowrap}"
    ".files td:nth-child(2),.newest td:nth-child(3){text-align:right;white-space:nowrap}"
    ".files td:nth-child(1),.files td:nth-child(3),.newest td:nth-child(2),"
    ".newest td:nth-child(4){white-space:nowrap;font-family:monospace,monospace}"
    ".files td:nth-child(4),.newest td:nth-child(5),tr.heading th{white-space:pre;"
    "font-family:'DejaVu Sans Mono',Consolas,monospace,monospace;line-height:1.15}"
    "tr.heading th{background:#e8eef4;color:#0a3d62}"
    "tr.offline td{color:#777}.off{font-size:.8em;color:#a33}"
    ".pair{display:flex;flex-wrap:wrap;gap:1.5rem;align-items:flex-start}"
    "svg .bar{fill:#3c6e98}svg .grid{stroke:#ccc}svg text{font-size:11px;fill:#333}"
    ".scroll{max-height:24rem;overflow:auto}"
    ".pages a{margin-right:1rem}";

// Filters the rows of every tbody.entries as the search box is typed in:
// a row stays when it holds every word typed (either case), heading rows
// only when a row under them stays. Rows that do not match are taken out
// of the page (and put back when they match again), so what is left is
// what matched. ?q=WORD in the address fills the box when the page opens.
const char* const Script =
    "<script>\n"
    "(function(){\n"
    "var box=document.getElementById('q'),told=document.getElementById('found');\n"
    "var bodies=Array.prototype.slice.call(document.querySelectorAll('tbody.entries'));\n"
    "var rows=bodies.map(function(b){return Array.prototype.slice.call(b.rows);});\n"
    "var texts=rows.map(function(r){return r.map(function(x){return x.textContent.toLowerCase();});});\n"
    "function apply(){\n"
    "var words=box.value.toLowerCase().split(/\\s+/).filter(function(w){return w.length>0;});\n"
    "var shown=0,total=0;\n"
    "bodies.forEach(function(b,i){\n"
    "var keep=[],head=[];\n"
    "rows[i].forEach(function(r,k){\n"
    "if(r.className==='heading'){if(words.length===0)keep.push(r);else head.push(r);return;}\n"
    "total++;\n"
    "var t=texts[i][k];\n"
    "if(words.every(function(w){return t.indexOf(w)>=0;})){keep=keep.concat(head);head=[];keep.push(r);shown++;}\n"
    "});\n"
    "while(b.firstChild)b.removeChild(b.firstChild);\n"
    "keep.forEach(function(r){b.appendChild(r);});\n"
    "});\n"
    "told.textContent=words.length?shown+' of '+total+' match':'';\n"
    "}\n"
    "box.addEventListener('input',apply);\n"
    "var asked=new URLSearchParams(window.location.search).get('q');\n"
    "if(asked)box.value=asked;\n"
    "apply();\n"
    "})();\n"
    "</script>\n";

std::string Num(long long v) {
    return std::to_string(v);
}

// A count with thousands separated by commas.
std::string Grouped(long long v) {
    // The sign is put on at the end, so that it is not counted as a digit: -123 stays "-123" and
    // gets no comma after the minus.
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 (6 left) and before the 5 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        AppendHtml(out, lines[i]);
    }
}

// `index` counts from 0 and also makes the file name, so it must be the area's place in the list
// its pages were numbered by. The link leads to the area's first page.
std::string AreaLink(const WebArea& area, int index) {
    std::string out = "<a href=\"" + AreaPageFile(index, 1) + "\">";
    AppendHtml(out, AreaLabel(area));
    return out + "</a>";
}

const char* const Weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

// The same member pointer ranks the callers and gives the bar's value, so order and length rest on
// one count.
std::vector<ChartBar> CallerBars(const CallersStats& s, long long CallerTally::*by) {
    std::vector<ChartBar> bars;
    for (const CallerTally& t : TopCallers(s, by, 10)) bars.push_back({t.name, t.*by});
    return bars;
}

std::string Figure(const std::string& heading, const std::string& svg,
                   const std::string& labelHeading, const std::vector<ChartBar>& bars,
                   bool searchable) {
    std::string table = ChartTable(heading, labelHeading, "Calls", bars);
    // Gives the table the class the search script filters by; 7 is the length of "<tbody>".
    // ChartTable writes that tag in every table and escapes the caption before it, so the search
    // finds the real tag and never returns npos, on which replace would throw.
    if (searchable) table.replace(table.find("<tbody>"), 7, "<tbody class=\"entries\">");
    return ChartFigure(heading, svg, table);
}

// `by` chooses the count and `what` is only its column heading, so the caller must keep the two
// matching.
std::string TopFigure(const CallersStats& s, const std::string& heading,
                      long long CallerTally::*by, const std::string& what) {
    const std::vector<ChartBar> bars = CallerBars(s, by);
    std::string table = ChartTable(heading, "Caller", what, bars);
    table.replace(table.find("<tbody>"), 7, "<tbody class=\"entries\">");
    return ChartFigure(heading, RowChartSvg(heading, bars), table);
}

} // namespace

std::string AreaPageFile(int area, int page) {
    // Fits the longest name two 32-bit numbers can make, 33 characters and the closing NUL. Area 0
    // gives area-001.html for page 1 and area-001-2.html for page 2.
    char name[40];
    if (page <= 1)
        std::snprintf(name, sizeof name, "area-%03d.html", area + 1);
    else
        std::snprintf(name, sizeof name, "area-%03d-%d.html", area + 1, page);
    return name;
}

std::string AreaLabel(const WebArea& area) {
    const size_t first = area.code.find_first_not_of(' ');
    // An all-blank code must be caught first, because substr would throw on npos. A lone dot after
    // leading blanks also counts as no code, so "  ." gives "(no code)" and " A " gives "A".
    if (first == std::string::npos || area.code.substr(first) == ".") return "(no code)";
    return area.code.substr(first, area.code.find_last_not_of(' ') + 1 - first);
}

std::string PageStart(const std::string& titleHtml, const std::string& pageHeadingHtml) {
    // The policy blocks everything loaded from outside the page: style and script work only
    // because they are written inline, and images only as data: addresses. A page that is to use a
    // separate style sheet, script or picture file needs this line widened.
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
        "<title>";
    // Without a page heading the title stands alone here, and the h2 further down is left out as
    // well.
    out += pageHeadingHtml.empty() ? titleHtml : pageHeadingHtml + " - " + titleHtml;
    // The empty data: icon keeps browsers from asking the server for a favicon.
    out += "</title>\n<link rel=\"icon\" href=\"data:,\">\n<style>";
    out += Style;
    out += "</style>\n</head>\n<body>\n<header>\n<h1>" + titleHtml + "</h1>\n";
    out += "<nav><a href=\"index.html\">File areas</a> <a href=\"stats.html\">Callers "
           "statistics</a> <a href=\"files.json\">files.json</a></nav>\n";
    // The script takes the elements with the ids "q" and "found" without testing that they exist,
    // so each page that ends with PageEnd needs both.
    out += "<div class=\"search\" role=\"search\"><label for=\"q\">Search</label> "
           "<input id=\"q\" type=\"search\" autocomplete=\"off\"> "
           "<span id=\"found\" aria-live=\"polite\"></span></div>\n</header>\n<main>\n";
    if (!pageHeadingHtml.empty()) out += "<h2>" + pageHeadingHtml + "</h2>\n";
    return out;
}

std::string PageEnd() {
    // The script collects the tables' rows as soon as it runs, so it has to come after the main
    // part.
    return std::string("</main>\n") + Script + "</body>\n</html>\n";
}

// Rows leave their cells' end tags out (HTML closes them), and the cells
// are styled by their column: a listing of a million entries makes pages
// of some hundred megabytes, a third of them markup otherwise.
void AppendEntryRow(std::string& out, const WebEntry& e, const std::vector<WebArea>* areas) {
    // The line break goes between the row's start and its first cell,
    // where it is no part of any cell's text.
    out += e.offline ? "<tr class=\"offline\">\n" : "<tr>\n";
    // `e.area` is used as an index unchecked and must lie within `areas`. This extra cell moves
    // the others one column to the right, which is why the "newest" table has style rules of its
    // own.
    if (areas) out += "<td>" + AreaLink((*areas)[static_cast<size_t>(e.area)], e.area);
    out += "<td>";
    AppendHtml(out, e.name);
    out += "<td>";
    out += Num(e.size);
    // The note is part of the row's text, so typing "off-line" in the search box finds these
    // entries.
    if (e.offline) out += "<br><span class=\"off\">off-line</span>";
    out += "<td>";
    AppendHtml(out, e.date);
    out += "<td>";
    AppendLines(out, e.lines);
}

void AppendHeadingRow(std::string& out, const std::vector<std::string>& lines) {
    // The script compares the whole class attribute with "heading"; a second class here would make
    // it count the row as an entry. The span of 4 matches the columns opened by AreaPageStart.
    out += "<tr class=\"heading\">\n<th colspan=\"4\">";
    AppendLines(out, lines);
}

std::string AreaPageStart(const std::string& titleHtml, const WebArea& area, int areaIndex,
                          int page) {
    std::string heading = "Files of ";
    AppendHtml(heading, AreaLabel(area));
    // The description is preferred and the name stands in when it is empty; with neither, the
    // heading ends after the area's label.
    if (!area.description.empty() || !area.name.empty()) {
        heading += ": ";
        AppendHtml(heading, area.description.empty() ? area.name : area.description);
    }
    if (page > 1) heading += " (page " + Num(page) + ")";
    std::string out = PageStart(titleHtml, heading);
    // The table and its tbody stay open for the caller's rows, and AreaPageEnd closes them.
    out += "<table class=\"files\"><thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Size"
           "</th><th scope=\"col\">Date</th><th scope=\"col\">Description</th></tr></thead>"
           "<tbody class=\"entries\">\n";
    return out;
}

// `hasNext` has to be known before a page is closed, so the caller must have looked ahead for a
// further entry by then.
std::string AreaPageEnd(int areaIndex, int page, bool hasNext, bool empty) {
    std::string out;
    if (empty) out += "<tr>\n<td colspan=\"4\">No files are listed in this area.";
    out += "</tbody></table>\n";
    // An area that fits on one page gets no page line at all; page 2 of 3 gets both links.
    if (page > 1 || hasNext) {
        out += "<p class=\"pages\">";
        if (page > 1)
            out += "<a rel=\"prev\" href=\"" + AreaPageFile(areaIndex, page - 1) + "\">Previous page</a>";
        out += "Page " + Num(page);
        if (hasNext)
            out += " <a rel=\"next\" href=\"" + AreaPageFile(areaIndex, page + 1) + "\">Next page</a>";
        out += "</p>\n";
    }
    return out + PageEnd();
}

std::string IndexPage(const std::string& titleHtml, const std::vector<WebArea>& areas,
                      const std::vector<WebEntry>& newest, int days, long long entries) {
    std::string out = PageStart(titleHtml, "");
    out += "<h2>File areas</h2>\n<p>" + Grouped(entries) + " files in " + Num(static_cast<long long>(areas.size())) +
           " areas. <a href=\"stats.html\">Callers statistics</a>.</p>\n";
    out += "<table class=\"areas\"><thead><tr><th scope=\"col\">Area</th><th scope=\"col\">Name"
           "</th><th scope=\"col\">Description</th><th scope=\"col\">Files</th><th scope=\"col\">"
           "Bytes</th><th scope=\"col\">Newest</th></tr></thead><tbody class=\"entries\">\n";
    // The position in `areas` becomes the number in the link, so the list must keep the order in
    // which the area pages were named.
    for (size_t k = 0; k < areas.size(); ++k) {
        const WebArea& a = areas[k];
        out += "<tr><td>" + AreaLink(a, static_cast<int>(k)) + "</td><td>";
        AppendHtml(out, a.name);
        out += "</td><td>";
        AppendHtml(out, a.description);
        out += "</td><td class=\"n\">" + Grouped(a.files) + "</td><td class=\"n\">" +
               Grouped(a.bytes) + "</td><td class=\"date\">";
        AppendHtml(out, a.newestDate);
        out += "</td></tr>\n";
    }
    // `days` is only printed here. The entries in `newest` are shown as given, so choosing and
    // sorting them is the caller's part.
    out += "</tbody></table>\n<h2>New files of the last " + Num(days) + " days</h2>\n";
    out += "<table class=\"newest\"><thead><tr><th scope=\"col\">Area</th><th scope=\"col\">Name"
           "</th><th scope=\"col\">Size</th><th scope=\"col\">Date</th><th scope=\"col\">"
           "Description</th></tr></thead><tbody class=\"entries\">\n";
    for (const WebEntry& e : newest) AppendEntryRow(out, e, &areas);
    if (newest.empty()) out += "<tr>\n<td colspan=\"5\">No new files.";
    out += "</tbody></table>\n";
    return out + PageEnd();
}

std::string StatsPage(const std::string& titleHtml, const CallersStats* stats) {
    std::string out = PageStart(titleHtml, "Callers statistics");
    // The page is still completed with its frame, so the links to it from the other pages keep
    // working.
    if (!stats) {
        out += "<p>The callers log could not be read.</p>\n";
        return out + PageEnd();
    }
    const CallersStats& s = *stats;
    out += "<p>" + Grouped(s.logons) + " calls, " + Grouped(s.uploads) + " uploads and " +
           Grouped(s.downloads) + " downloads in " + Grouped(s.records) + " records of the callers log";
    if (s.undated) out += " (" + Grouped(s.undated) + " calls without a readable date or time)";
    out += ".</p>\n";

    std::vector<ChartBar> hours;
    for (int h = 0; h < 24; ++h) {
        char label[8];
        std::snprintf(label, sizeof label, "%02d", h);
        hours.push_back({label, s.perHour[static_cast<size_t>(h)]});
    }
    // Every second hour is labelled, from 00 to 22. The last argument leaves the table out of the
    // search, so it stays whole whatever is typed.
    out += Figure("Calls per hour of the day", ColumnChartSvg("Calls per hour of the day", hours, 2),
                  "Hour", hours, false);
    std::vector<ChartBar> weekdays;
    // The names start with Sunday, so `perWeekday` has to count from Sunday as 0.
    for (int d = 0; d < 7; ++d) weekdays.push_back({Weekdays[d], s.perWeekday[static_cast<size_t>(d)]});
    out += Figure("Calls per day of the week",
                  ColumnChartSvg("Calls per day of the week", weekdays, 1), "Day", weekdays, false);
    // The headings below spell out "90" themselves and must be changed together with this number.
    constexpr int Days = 90;
    const std::vector<long long> last = CallsOnLastDays(s, Days);
    const int newest = NewestDay(s);
    std::vector<ChartBar> daily;
    // Bar 0 is the oldest day and bar 89 the newest: with a newest day of 100 the dates run from
    // day 11 to day 100. The counts are paired by the same index, so they must come oldest first.
    // A negative newest day means there is no date to count back from, and each label is then "-".
    for (int i = 0; i < Days; ++i)
        daily.push_back({newest < 0 ? "-" : DateOfDay(newest - (Days - 1) + i),
                         last[static_cast<size_t>(i)]});
    out += Figure("Calls per day, the last 90 days of the log",
                  ColumnChartSvg("Calls per day, the last 90 days of the log", daily, 15), "Date",
                  daily, false);
    std::vector<ChartBar> rates;
    for (const RateTally& r : s.rates)
        rates.push_back({r.rate.empty() ? "No rate given" : r.rate + " BAUD", r.calls});
    // This table and the three after it can be searched, as their rows are rates and callers'
    // names.
    out += Figure("Connection rates", RowChartSvg("Connection rates", rates), "Rate", rates, true);
    out += TopFigure(s, "The ten callers with most calls", &CallerTally::calls, "Calls");
    out += TopFigure(s, "The ten callers with most uploads", &CallerTally::uploads, "Uploads");
    out += TopFigure(s, "The ten callers with most downloads", &CallerTally::downloads, "Downloads");
    return out + PageEnd();
}

std::string JsonAreaPart(const WebArea& area) {
    // Starts with a comma because AppendJsonEntry puts this part straight after the description's
    // closing bracket.
    std::string out = ",\"code\":";
    // The label "(no code)" is meant for readers of the pages; in the JSON such an area has an
    // empty code.
    AppendJson(out, AreaLabel(area) == "(no code)" ? std::string() : AreaLabel(area));
    out += ",\"category\":";
    AppendJson(out, area.description.empty() ? area.name : area.description);
    return out;
}

// `areaPart` goes in unescaped, so it must be what JsonAreaPart returned. Making it once per area
// saves escaping the same code and category again for each entry.
void AppendJsonEntry(std::string& out, const WebEntry& e, const std::string& areaPart) {
    out += "{\"name\":";
    AppendJson(out, e.name);
    out += ",\"size\":";
    out += Num(e.size);
    out += ",\"date\":";
    AppendJson(out, e.date);
    out += ",\"description\":[";
    for (size_t i = 0; i < e.lines.size(); ++i) {
        if (i) out += ',';
        AppendJson(out, e.lines[i]);
    }
    out += ']';
    out += areaPart;
    out += e.offline ? ",\"offline\":true" : ",\"offline\":false";
    // Level 0 is a real level and is written; a negative one leaves the member out, so readers of
    // the JSON must allow for its absence.
    if (e.level >= 0) out += ",\"level\":" + Num(e.level);
    out += '}';
}

void AppendJsonEntry(std::string& out, const WebEntry& e, const WebArea& area) {
    // Makes the area part anew on each call, which suits single entries; a loop over an area
    // should pass the ready part instead.
    AppendJsonEntry(out, e, JsonAreaPart(area));
}
