// What a tool's core is asked and what it reports back, whichever front
// (the menu item or a batch command) runs it.
//
// A core never draws, asks or waits: the questions its menu item asks are
// answered in ToolRequest, its progress goes to a callback, and what it
// found, wrote or failed at comes back in ToolOutcome for the front to show
// (boxes on the screen, or lines on stdout and stderr).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Progress of a long job: percent done (0-100, or -1 when unknown) and the
// current step in a few words.
using ToolProgress = std::function<void(int percent, std::string_view step)>;

struct ToolRequest {
    // The listing, a DOS name; empty means CurFile.
    std::string listing;
    // reconcile
    bool chained = false;
    bool writeReport = true;
    bool crossCheck = true;
    // sort: "date", "name" or "" (the configured InsertMode decides)
    std::string sortBy;
    // format: the length-only check instead of "Check All Fields"
    bool lengthOnly = false;
    // download: one "DOWNLOAD.FMS" instead of a file per code
    bool single = false;
    // datesize: correct sizes in the listing and dates on disk
    bool apply = false;
    // import: the directory whose new files become entries (a DOS path)
    std::string importDir;
    // import: the category code of every entry it adds (at most 3 characters)
    std::string code;
    // publish: the web site's directory (a host path), the title of its
    // pages (empty: the listing's header line), the days of newest files,
    // and the highest security level published (-1: no entry with one)
    std::string siteDir;
    std::string title;
    int days = 30;
    int level = -1;
    ToolProgress progress;
};

// Failed: nothing changed. FailedAfterChange: the run failed after it had
// changed files; `written` and `changed` say exactly which.
enum class ToolStatus { Ok, Findings, Failed, FailedAfterChange };

struct ToolOutcome {
    ToolStatus status = ToolStatus::Ok;
    // The file services' error number of a failure (0 when none) and the
    // system's own text for it ("Error 86 occurred - Sharing conflict",
    // "DIR01.FMS Not Written").
    int error = 0;
    std::string errorText;
    // The listing changed on disk after the run loaded it (another program
    // wrote it meanwhile), so nothing was written: an attempt that loads it
    // again may succeed.
    bool changedOnDisk = false;
    // Files written (DOS names as the tool names them), in order.
    std::vector<std::string> written;
    // Files changed in place without being written whole (a date set on a
    // download, a size written into a listing line), in order.
    std::vector<std::string> changed;
    // Entries added to the listing, each its entry line without the
    // trailing blanks, in the order of the directory.
    std::vector<std::string> added;
    // What the tool found, one line each, in the system's texts.
    std::vector<std::string> findings;
    // Lines of the listing the tool worked through.
    int64_t lines = 0;
};
