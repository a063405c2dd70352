// The pieces of the published pages: the frame every page shares (head,
// search box, its script), the rows of the entries, the file areas'
// pages, the index, the statistics page and the records of files.json.
//
// Every text that comes from a board file is CP437 and goes through
// AppendHtml or AppendJson; `titleHtml` is the site's title already made
// HTML text.
#pragma once

#include <string>
#include <vector>

#include "board/callers_stats.h"

constexpr int EntriesPerPage = 1000;

// One file area: a category code and what the index tells of it.
struct WebArea {
    std::string code;        // 3 characters as the entries carry it
    std::string name;        // the category record's name (may be empty)
    std::string description; // the record's description (may be empty)
    bool listed = false;     // the category file names the code
    long long files = 0, bytes = 0;
    int newestDay = -1;      // day number of the newest entry's date
    std::string newestDate;  // its MM-DD-YY
    int pages = 0;           // pages written
};

// One published entry.
struct WebEntry {
    std::string name;               // without the security prefix
    long long size = 0;
    bool offline = false;
    std::string date;               // MM-DD-YY as listed (may be blank)
    int day = -1;                   // its day number; -1 when it does not read
    std::vector<std::string> lines; // the description, then the extended lines
    int area = 0;
    int level = -1;                 // security level; -1 when none
};

// The file of page `page` (from 1) of area `area` (from 0).
std::string AreaPageFile(int area, int page);
// The shown name of an area: its code, or "(no code)".
std::string AreaLabel(const WebArea& area);

// The head of a page up to the start of its main part, and its end with
// the search script.
std::string PageStart(const std::string& titleHtml, const std::string& pageHeadingHtml);
std::string PageEnd();

// An entry as a row of an entry table; with `areas`, a column naming and
// linking its area comes first.
void AppendEntryRow(std::string& out, const WebEntry& e, const std::vector<WebArea>* areas);
// A run of heading and comment lines of the listing, as one row.
void AppendHeadingRow(std::string& out, const std::vector<std::string>& lines);

// The start of an area's page `page` up to its first row, and its end
// after its last row, with the links to the pages before and after it.
std::string AreaPageStart(const std::string& titleHtml, const WebArea& area, int areaIndex,
                          int page);
std::string AreaPageEnd(int areaIndex, int page, bool hasNext, bool empty);

std::string IndexPage(const std::string& titleHtml, const std::vector<WebArea>& areas,
                      const std::vector<WebEntry>& newest, int days, long long entries);
// With `stats` null: the callers log could not be read.
std::string StatsPage(const std::string& titleHtml, const CallersStats* stats);

// One entry of files.json (without separator).
void AppendJsonEntry(std::string& out, const WebEntry& e, const WebArea& area);
// The same with the part that names its area made once (JsonAreaPart).
void AppendJsonEntry(std::string& out, const WebEntry& e, const std::string& areaPart);
std::string JsonAreaPart(const WebArea& area);
