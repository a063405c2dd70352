// Reading the board's files in one pass and writing the pages as it goes:
// each area keeps only its page being filled (at most 1,000 entries), the
// entries of files.json are streamed, and the newest files are kept as a
// short list; so memory stays a small part of the listing's size.
#include "web/web_publish.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "board/callers_log.h"
#include "board/callers_stats.h"
#include "console/app_state.h"
#include "console/file_services.h"
#include "console/line_reading.h"
#include "console/message_table.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "platform/dos_fs.h"
#include "tools/category_file.h"
#include "tools/download_listing.h"
#include "tools/reconcile_names.h"
#include "web/web_escape.h"
#include "web/web_pages.h"
#include "web/web_site.h"

namespace {

constexpr int MaxChains = 3;
// Areas made from the category file count towards this limit too.
constexpr size_t MaxAreas = 200;
// KeepNewest lets its list grow to twice this before PruneNewest sorts and cuts it, so the sort
// does not run for each entry.
constexpr size_t NewestShown = 500;
constexpr long long ProgressEvery = 8192;
const char* const DefaultTitle = "TARN file areas";

std::string TrimRight(std::string_view t) {
    const size_t end = t.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(t.substr(0, end + 1));
}

// A text without its trailing blanks, and without its leading ones unless
// `left` is false.
std::string_view TrimView(std::string_view t, bool left = true) {
    const size_t end = t.find_last_not_of(' ');
    if (end == std::string_view::npos) return {};
    t = t.substr(0, end + 1);
    return left ? t.substr(t.find_first_not_of(' ')) : t;
}

std::string Trim(std::string_view t) {
    const size_t first = t.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : TrimRight(t.substr(first));
}

// A heading or comment text without the "." the format check puts in the
// last column (after a blank), and without blanks at either end.
std::string WithoutMark(std::string_view text) {
    std::string t = TrimRight(text);
    // The blank before the dot tells the mark from a full stop: "GAMES   ." becomes "GAMES", while
    // "ETC." keeps its dot.
    if (t.size() >= 2 && t.back() == '.' && t[t.size() - 2] == ' ') t.pop_back();
    return Trim(t);
}

// A header's text without its "\" and the format check's "." in the last
// column; in a listing's first line also without the name of the chained
// listing in parentheses.
std::string TitleOfHeader(std::string_view line, bool first) {
    std::string text(line.substr(1));
    // With no "(" the second search starts at 0, but the erase needs both signs. In a first line,
    // "\Games (NEXT) ." loses "(NEXT)" here and its dot in WithoutMark, which leaves "Games".
    const size_t open = text.find('('), close = text.find(')', open == std::string::npos ? 0 : open);
    if (first && open != std::string::npos && close != std::string::npos)
        text.erase(open, close + 1 - open);
    return WithoutMark(text);
}

// A listing's key on the disk, so that a chain that comes back to a
// listing already read ends there.
std::string ListingKey(const std::string& file) {
    DosFileId id;
    // Two paths to one file give the same device and inode, which a comparison of names would
    // miss.
    if (DosIdentity(file, id) == 0 && id.exists)
        return std::to_string(id.device) + ":" + std::to_string(id.inode);
    return Upper(file);
}

// Stands at its area's index in areas_. An empty html means no page is open, so the page's start
// has to be added first.
struct AreaPage {
    std::string html;
    int count = 0;
    int page = 1;
    long long heading = -1; // the heading run last shown on this page
};

// Turns listing lines into pages. PublishSite calls LoadAreas, ReadListing, Chain, WritePages and
// WriteStats in that order. Take gathers headings and extended lines until an entry uses them, and
// Publish adds that entry to its area's page, to the JSON text and to the newest files. areas_ and
// pages_ share one index and must grow together. A false result ends the run, with the reason
// already in report_.
class Publisher {
  public:
    Publisher(const ToolRequest& request, SiteWriter& site, PublishReport& report)
        : request_(request), site_(site), report_(report), d_(ManagerConfig.DescLength) {}

    void LoadAreas();
    // Reads one listing; false when the run must end (report_.error set).
    bool ReadListing(const std::string& file, bool main, ChainLink& link, std::string& next);
    bool Chain(ChainLink link, std::string next);
    bool WritePages();
    bool WriteStats();

  private:
    bool Fail(int error, const std::string& text);
    bool Take(std::string_view line, bool first);
    bool Publish(WebEntry& e, std::string_view code);
    int AreaOf(std::string_view code);
    bool ClosePage(size_t k, bool hasNext);
    void KeepNewest(const WebEntry& e);
    void PruneNewest();

    const ToolRequest& request_;
    SiteWriter& site_;
    PublishReport& report_;
    const int d_;
    std::string titleHtml_;
    bool titled_ = false;
    std::vector<WebArea> areas_;
    std::vector<AreaPage> pages_;
    std::unordered_map<std::string, int> byCode_;
    bool tooManyCodes_ = false;
    // The extended lines above the current line, nearest last.
    std::vector<std::string> above_;
    // The run of heading and comment lines the entries below stand under.
    std::vector<std::string> heading_;
    long long headingId_ = -1;
    bool inHeading_ = false;
    WebEntry entry_; // the entry being read
    std::vector<WebEntry> newest_;
    // The latest day among the entries published so far; the window of newest files counts back
    // from it, not from today.
    int newestDay_ = -1;
    bool jsonFirst_ = true;
    std::string json_;
    std::vector<std::string> jsonParts_; // each area's part of its entries' records
};

// Keeps the first error and drops later ones; the false lets a caller report and leave in one
// statement.
bool Publisher::Fail(int error, const std::string& text) {
    if (report_.error == 0) {
        report_.error = error;
        report_.errorText = text;
    }
    return false;
}

// Runs before the listings, so the areas of the category file get the lowest numbers. Trouble with
// that file becomes a finding and not a failure, because AreaOf can make an area without it.
void Publisher::LoadAreas() {
    std::vector<std::string> records;
    CategoryRead read;
    LoadCategoryRecords(records, read);
    if (read.error != 0) report_.findings.push_back(CategoryOpenNotice(read.error));
    if (read.cut) report_.findings.push_back(Msg(kFirst100CategoriesRead));
    for (const std::string& record : records) {
        const std::string name = Trim(record.substr(1, 8));
        const std::string description = RecordDescription(record);
        for (const std::string& code : CodesOfField(TrimBlanks(RecordCodeField(record)))) {
            // Padded to the width Take cuts from a line; otherwise AreaOf would miss the key and
            // make a second area for the code. A code named by two records stays with the first.
            const std::string key = PadRight(code, CodeWidth);
            if (byCode_.count(key) || areas_.size() >= MaxDownloadCodes) continue;
            byCode_[key] = static_cast<int>(areas_.size());
            WebArea a;
            a.code = key;
            a.name = name;
            a.description = description;
            a.listed = true;
            areas_.push_back(a);
        }
    }
    pages_.resize(areas_.size());
}

// The area of a code, made when the category file does not name it.
int Publisher::AreaOf(std::string_view code) {
    std::string key(code);
    if (Trim(key) == ".") key = std::string(CodeWidth, ' '); // "  ." is the mark of no code
    auto found = byCode_.find(key);
    if (found != byCode_.end()) return found->second;
    // Publish skips an entry that gets -1 and counts it nowhere. The flag gives one finding in
    // WritePages, however many entries were skipped.
    if (areas_.size() >= MaxAreas) {
        tooManyCodes_ = true;
        return -1;
    }
    byCode_[key] = static_cast<int>(areas_.size());
    WebArea a;
    a.code = key;
    // Growing these vectors can move their elements, so Publish takes its references after this
    // call and not before.
    areas_.push_back(a);
    pages_.emplace_back();
    return static_cast<int>(areas_.size()) - 1;
}

// Publish closes a full page with hasNext true, WritePages the last one of each area with false.
// An area without entries has no text yet, so its start is added here and it still gets a page 1.
bool Publisher::ClosePage(size_t k, bool hasNext) {
    AreaPage& p = pages_[k];
    if (p.html.empty()) p.html += AreaPageStart(titleHtml_, areas_[k], static_cast<int>(k), p.page);
    p.html += AreaPageEnd(static_cast<int>(k), p.page, hasNext, p.count == 0);
    if (int error = site_.WriteFile(AreaPageFile(static_cast<int>(k), p.page), p.html))
        return Fail(error, site_.Problem());
    ++report_.pages;
    areas_[k].pages = p.page;
    p.html.clear();
    return true;
}

void Publisher::PruneNewest() {
    const int days = std::max(request_.days, 0);
    // A stable sort leaves entries of one day in the order they were read. The window includes the
    // newest day: with newest day 1000 and 30 days, days 971 to 1000 stay and 970 goes.
    std::stable_sort(newest_.begin(), newest_.end(),
                     [](const WebEntry& a, const WebEntry& b) { return a.day > b.day; });
    size_t keep = 0;
    while (keep < newest_.size() && keep < NewestShown && newest_[keep].day > newestDay_ - days) ++keep;
    newest_.resize(keep);
}

void Publisher::KeepNewest(const WebEntry& e) {
    if (e.day < 0 || request_.days <= 0) return;
    // This day only moves forward, so an entry outside the window now cannot fit later and is
    // dropped at once. Kept entries that fall out of the window wait for the next prune.
    newestDay_ = std::max(newestDay_, e.day);
    if (e.day <= newestDay_ - request_.days) return;
    newest_.push_back(e);
    if (newest_.size() >= 2 * NewestShown) PruneNewest();
}

bool Publisher::Publish(WebEntry& e, std::string_view code) {
    const int k = AreaOf(code);
    if (k < 0) return true;
    e.area = k;
    WebArea& a = areas_[static_cast<size_t>(k)];
    AreaPage& p = pages_[static_cast<size_t>(k)];
    // A full page is closed when one more entry arrives, so a next page is certain: 1,000 entries
    // make one page, 1,001 make two. Setting the heading back to -1 makes the new page repeat the
    // heading its first entry stands under.
    if (p.count == EntriesPerPage) {
        if (!ClosePage(static_cast<size_t>(k), true)) return false;
        ++p.page;
        p.count = 0;
        p.heading = -1;
    }
    if (p.html.empty()) {
        p.html.reserve(EntriesPerPage * 128); // kept from page to page
        p.html += AreaPageStart(titleHtml_, a, k, p.page);
    }
    // The heading goes out with its first published entry in this area, so a run whose entries are
    // withheld or belong to other areas leaves no bare heading here.
    if (headingId_ >= 0 && p.heading != headingId_) {
        AppendHeadingRow(p.html, heading_);
        p.heading = headingId_;
    }
    AppendEntryRow(p.html, e, nullptr);
    ++p.count;
    ++a.files;
    a.bytes += e.size;
    // On equal days the entry read last gives the date; an entry without a readable date changes
    // neither field.
    if (e.day >= 0 && e.day >= a.newestDay) {
        a.newestDay = e.day;
        a.newestDate = e.date;
    }
    ++report_.entries;
    // The separator goes before each record, since it is not known whether another follows. With
    // the "[" from PublishSite and the end from WritePages, an empty run gives "[]" and the last
    // record has no comma after it.
    json_ += jsonFirst_ ? "\n" : ",\n";
    jsonFirst_ = false;
    if (jsonParts_.size() <= static_cast<size_t>(k)) jsonParts_.resize(areas_.size());
    if (jsonParts_[static_cast<size_t>(k)].empty()) jsonParts_[static_cast<size_t>(k)] = JsonAreaPart(a);
    AppendJsonEntry(json_, e, jsonParts_[static_cast<size_t>(k)]);
    // The writer's buffer is empty after its first flush, so later blocks of this size go to the
    // file without being copied into it.
    if (json_.size() >= 1 << 20) {
        if (int error = site_.Append(json_)) return Fail(error, site_.Problem());
        json_.clear();
    }
    KeepNewest(e);
    return true;
}

// The first column decides the kind of line. Extended lines stand above their entry, so they wait
// in above_ until an entry takes them; a heading, a blank line or a "/" line drops them. A false
// result comes from Publish alone.
bool Publisher::Take(std::string_view line, bool first) {
    const char c = line.empty() ? ' ' : line[0];
    // With a description length of 45 this is 78: a line that starts with a blank and has text
    // just beyond column 78 counts as blank.
    const size_t shown = static_cast<size_t>(d_ + 33);
    if (c == '\\' || c == '*') {
        // Header and comment lines in a row form one run. Another kind of line ends the run, but
        // its text stays in force for the entries until a new run starts.
        if (!inHeading_) {
            heading_.clear();
            ++headingId_;
            inHeading_ = true;
        }
        // A header's last column holds the format check's "." (and the first
        // line's the name of the next listing); a comment is free text.
        heading_.push_back(c == '\\' ? TitleOfHeader(line, first) : WithoutMark(line.substr(1)));
        above_.clear();
        return true;
    }
    inHeading_ = false;
    if (c == ' ') {
        if (line.substr(0, shown).find_first_not_of(' ') == std::string_view::npos) {
            above_.clear();
            return true;
        }
        above_.emplace_back(TrimView(line.substr(ExtTextCol - 1, shown - (ExtTextCol - 1)), false));
        // Over the limit, the line farthest above the entry goes and the nearest ones stay.
        if (above_.size() > MaxExtendedLines) above_.erase(above_.begin());
        return true;
    }
    if (c == '/') { // a line the name searches pass over: not an entry to publish
        above_.clear();
        return true;
    }
    // The fields are read in place and copied into the one entry kept for
    // the purpose, so that a long listing costs no allocation per line.
    WebEntry& e = entry_;
    e.level = -1;
    std::string_view description = TrimView(line.substr(DescCol - 1, static_cast<size_t>(d_)), false);
    if (c == '=') {
        e.level = SecurityLevel(line, d_);
        // With a request level of 20, entries at 10 and 20 pass and one at 30 is withheld. A
        // negative value on either side, for no level given or none found in the line, withholds
        // the entry too.
        if (request_.level < 0 || e.level < 0 || e.level > request_.level) {
            ++report_.withheld;
            above_.clear();
            return true;
        }
        // Drops the level's digits and the one character after them: "20 Disk tools" becomes "Disk
        // tools", and digits alone leave an empty text.
        const size_t digits = description.find_first_not_of("0123456789");
        description.remove_prefix(digits == std::string_view::npos ? description.size() : digits + 1);
    }
    std::string_view name = TrimView(line.substr(NameCol - 1, NameWidth));
    if (!name.empty() && name[0] == '=') name = TrimView(name.substr(1));
    e.name.assign(name);
    e.size = ReadSize(line);
    e.offline = IsTagged(line);
    e.date.assign(TrimView(line.substr(DateCol - 1, DateWidth)));
    // Day -1 keeps the entry out of the newest files and away from its area's newest date.
    if (!DayOfDate(e.date, e.day)) e.day = -1;
    size_t n = 0;
    // Writes over the strings left by the entry before and adds one when they run out. n counts
    // this entry's lines, and the resize below drops what a longer entry left behind.
    auto put = [&](std::string_view text) {
        if (n < e.lines.size()) e.lines[n].assign(text);
        else e.lines.emplace_back(text);
        ++n;
    };
    if (!description.empty()) put(description);
    // The first extended line is the one directly above the entry.
    for (auto it = above_.rbegin(); it != above_.rend(); ++it) put(*it);
    while (n > 1 && e.lines[n - 1].empty()) --n;
    e.lines.resize(n);
    above_.clear();
    return Publish(e, line.substr(static_cast<size_t>(CodeCol(d_) - 1), CodeWidth));
}

// Sets link and next from the listing's first line. A main listing that cannot be opened ends the
// run; a chained one gives a finding, and link None then ends the chain.
bool Publisher::ReadListing(const std::string& file, bool main, ChainLink& link, std::string& next) {
    const int handle = OpenForReading(file);
    if (handle <= 0) {
        if (main) return Fail(LastError(), file + Msg(kCanNotOpened) + ": " + ErrorText(LastError()));
        report_.findings.push_back(file + Msg(kCanNotOpened));
        link = ChainLink::None;
        return true;
    }
    const int width = VisibleWidth();
    std::string line, rest;
    long long n = 0;
    above_.clear();
    // Headings at the top of this listing must start a run of their own and not join the last run
    // of the listing before.
    inHeading_ = false;
    link = ChainLink::None;
    bool ok = true;
    while (ok && ReadLineCut(handle, width, line, rest)) {
        // Take cuts fields at fixed columns, and substr throws when its start lies past the end;
        // the padding gives short lines those columns.
        line.resize(static_cast<size_t>(width), ' ');
        if (++n == 1) {
            link = NextChainName(line, next);
            // The title must be ready before the first entry, because Publish puts it into each
            // page it opens. The request's title wins, then the header's, then the default.
            if (main && !titled_) {
                std::string title = LineKind(line) == FmsLineKind::Header ? TitleOfHeader(line, true) : "";
                if (!request_.title.empty())
                    AppendHtmlUtf8(titleHtml_, request_.title);
                else
                    AppendHtml(titleHtml_, title.empty() ? DefaultTitle : title);
                titled_ = true;
            }
        }
        if (n % ProgressEvery == 0 && request_.progress) request_.progress(-1, "Publishing");
        ok = Take(line, n == 1);
    }
    // Taken before the file is closed, so that it tells why the reading stopped.
    const int error = ok ? LastError() : 0;
    CloseFile(handle);
    if (main) report_.lines = n;
    if (!ok) return false;
    // A listing read in part would publish a site that lacks its entries.
    if (error != DosErrInputPastEnd) return Fail(error, file + ": " + ErrorText(error));
    return true;
}

// The main listing counts as read from the start, so a chain that names it ends at once. The loop
// also ends when a listing names no next one or cannot be opened.
bool Publisher::Chain(ChainLink link, std::string next) {
    std::vector<std::string> read = {ListingKey(CurFile)};
    for (int followed = 0; followed < MaxChains && link == ChainLink::Named; ++followed) {
        const std::string key = ListingKey(next);
        if (std::find(read.begin(), read.end(), key) != read.end()) {
            report_.findings.push_back("**" + next + " has been read already; the chain ends there");
            return true;
        }
        read.push_back(key);
        // ReadListing takes the name by reference and writes the following one into next, so the
        // name being opened needs its own copy.
        const std::string file = next;
        if (!ReadListing(file, false, link, next)) return false;
    }
    return true;
}

// Must run after all listings are read: the last pages close without a next one, and the index
// needs the final counts.
bool Publisher::WritePages() {
    if (tooManyCodes_)
        report_.findings.push_back("Only the first " + std::to_string(MaxAreas) +
                                   " category codes are published");
    if (!titled_) AppendHtml(titleHtml_, request_.title.empty() ? DefaultTitle : request_.title);
    for (size_t k = 0; k < areas_.size(); ++k)
        if (!ClosePage(k, false)) return false;
    json_ += jsonFirst_ ? "]\n" : "\n]\n";
    if (int error = site_.Append(json_)) return Fail(error, site_.Problem());
    if (int error = site_.CloseStream()) return Fail(error, site_.Problem());
    // KeepNewest prunes just when the list reaches 1,000, so it may still be unsorted and too long
    // here.
    PruneNewest();
    report_.areas = static_cast<int>(areas_.size());
    const std::string index = IndexPage(titleHtml_, areas_, newest_, request_.days, report_.entries);
    if (int error = site_.WriteFile("index.html", index)) return Fail(error, site_.Problem());
    return true;
}

// A log that is not named, cannot be opened or cannot be read whole costs a finding and not the
// run: stats.html is still written, with a null pointer in place of the figures.
bool Publisher::WriteStats() {
    const std::string& path = ManagerConfig.CallersFile;
    CallersStats stats;
    bool counted = false;
    const int handle = path.empty() ? 0 : OpenForReading(path);
    if (handle > 0) {
        const long long size = FileLength(handle);
        CallersLogReader log(handle, CallerRecordCount(std::max(size, 0LL)));
        counted = CountCallers(log, stats);
        if (!counted) report_.findings.push_back(path + " could not be read whole");
        CloseFile(handle);
    } else {
        report_.findings.push_back(path + Msg(kCanNotOpened));
    }
    const std::string page = StatsPage(titleHtml_, counted ? &stats : nullptr);
    if (int error = site_.WriteFile("stats.html", page)) return Fail(error, site_.Problem());
    return true;
}

// "1 file", "2 files".
std::string Counted(long long n, const std::string& one, const std::string& many = "") {
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

} // namespace

// A return before the swap needs no cleanup of its own, because the destructor of SiteWriter
// removes the working directory. Publisher writes into the same report by reference, so its errors
// are already there when a step gives false.
PublishReport PublishSite(const ToolRequest& request) {
    PublishReport report;
    if (request.siteDir.empty()) {
        report.error = DosErrBadFileName;
        report.errorText = "No directory given for the web site";
        return report;
    }
    SiteWriter site;
    if (int error = site.Begin(request.siteDir)) {
        report.error = error;
        report.errorText = site.Problem();
        return report;
    }
    if (int error = site.OpenStream("files.json")) {
        report.error = error;
        report.errorText = site.Problem();
        return report;
    }
    // One byte stays in the writer's empty buffer, so no write can fail here.
    site.Append("[");
    Publisher p(request, site, report);
    p.LoadAreas();
    ChainLink link = ChainLink::None;
    std::string next;
    const bool read = p.ReadListing(CurFile, true, link, next) && p.Chain(link, next);
    if (!read || !p.WritePages() || !p.WriteStats()) return report;
    std::string leftover;
    if (int error = site.Finish(report.swapped, leftover)) {
        report.error = error;
        report.errorText = site.Problem();
        return report;
    }
    if (!leftover.empty())
        report.findings.push_back("The old site is left in " + leftover + "; the next run removes it");
    return report;
}

bool BatchPublish(const ToolRequest& request, ToolOutcome& out) {
    out = {};
    const PublishReport report = PublishSite(request);
    out.lines = report.lines;
    out.findings = report.findings;
    // The front shows its texts as CP437; the directory's name is the host's UTF-8.
    if (report.swapped) out.written.push_back(Cp437OfUtf8(request.siteDir));
    if (report.error != 0) {
        // Finish can set swapped and then fail to make the parent directory durable, so an error
        // alone does not mean that the old site is still in place.
        out.status = report.swapped ? ToolStatus::FailedAfterChange : ToolStatus::Failed;
        out.error = report.error;
        out.errorText = Cp437OfUtf8(report.errorText);
        return false;
    }
    return true;
}

std::vector<std::string> PublishSummary(const PublishReport& report, const std::string& dir) {
    std::vector<std::string> lines;
    if (report.error != 0) {
        lines.push_back(report.errorText);
        if (report.swapped) lines.push_back(dir + " holds the new pages");
        else lines.push_back("Nothing was changed");
    } else {
        lines.push_back(Counted(report.entries, "file") + " in " + Counted(report.areas, "area") +
                        " published to " + dir);
        if (report.withheld)
            lines.push_back(Counted(report.withheld, "entry with a security level", "entries with a security level") +
                            " left out");
    }
    lines.insert(lines.end(), report.findings.begin(), report.findings.end());
    return lines;
}
