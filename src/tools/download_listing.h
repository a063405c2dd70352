// Tools > Make DownLoadable Text: the listing's entries as plain text for
// callers to download, grouped by category code under a heading per code,
// either in one file "DOWNLOAD.FMS" with an index of the codes at its top
// or in one file "DOWNLOAD." + code per code, in the current directory.
// The listing file on disk is read; the loaded listing is not changed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/tool_outcome.h"

constexpr int MaxDownloadCodes = 100;

// One code of the code list: 3 characters, blank-padded; a code left out
// by the selection is blanked ("   ") for the run.
struct DownloadCode {
    std::string code;
    std::string description;
    bool selected = false;
    bool blanked = false;
};

// The codes of a code field (already trimmed): the parts between commas,
// each without its blanks and cut to 3 characters. The first is always
// taken; the second and third only when their second character is a
// capital letter. At most three.
std::vector<std::string> CodesOfField(std::string_view field);
// The code list of the category records, in record order, at most
// MaxDownloadCodes codes, each with its record's description; `cut` tells
// whether codes beyond them were left out.
std::vector<DownloadCode> BuildCodeList(const std::vector<std::string>& records,
                                        bool* cut = nullptr);

struct DownloadOptions {
    bool perCode = false;     // one file per code, else "DOWNLOAD.FMS"
    bool extended = true;     // extended description lines included
    int threshold = 999;      // "=" entries at this security level or above are left out
    long long lineLimit = -1; // lines of the listing file read; -1 all
};

// The heading of a code's section.
std::string SectionHeading(std::string_view code);

// What the passes tell the front that runs them as they go; any may be
// empty.
struct DownloadHooks {
    std::function<void(long long line)> lineRead;  // every 512 lines read and at the end
    std::function<void()> writing;                 // the second pass begins
    std::function<void(long long entries)> copied; // entries of the current code written so far
    std::function<void(size_t k)> codeDone;        // the section of code k is written
    std::function<bool()> stop;                    // asked before each code: true stops there
};

struct DownloadResult {
    int error = 0;                    // 0, or the error number of the first failure
    long long lines = 0;              // lines of the listing file read
    std::vector<std::string> written; // the files put in place
};

// Both passes over the listing file `listing` with the work file
// "WorkTxt.$$$" (removed on every way out); never draws, asks or waits.
// The files of one run go in place together (one file per code) or as
// the one "DOWNLOAD.FMS"; a failure changes none of them. A stop asked
// for between codes ends the writing there and counts as success.
DownloadResult WriteDownloadCore(const std::string& listing, const std::vector<DownloadCode>& codes,
                                 const DownloadOptions& options, const DownloadHooks& hooks);

// The passes as the menu item runs them, drawing their progress on the
// dialogue's rows and asking on Esc whether to stop. Returns 0 or the
// error number of the first failure.
int WriteDownloadFiles(const std::string& listing, std::vector<DownloadCode>& codes,
                       const DownloadOptions& options);

// The notice of a failure WriteDownloadFiles returned: the error text,
// and for a code that makes no file name ("Bad filename") that code.
std::string DownloadFailureText(int error);
// `tarn-mgr download [--single]`: every code of the category file, one
// file per code (one "DOWNLOAD.FMS" with `single`), extended lines
// included, security threshold 999, from the listing file on disk.
// Failed, writing nothing, when the category file cannot be read.
bool BatchDownload(const ToolRequest& request, ToolOutcome& out);

// The whole tool: the dialogue, both passes and the closing notice.
void MakeDownloadableListing();
