// Tools > Make DownLoadable Text: the listing's entries as plain text for
// callers to download, grouped by category code under a heading per code,
// either in one file "DOWNLOAD.FMS" with an index of the codes at its top
// or in one file "DOWNLOAD." + code per code, in the current directory.
// The listing file on disk is read; the loaded listing is not changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Both passes over the listing file `listing` with the work file
// "WorkTxt.$$$" (removed on every way out), drawing their progress on the
// dialogue's rows. Returns 0, or the error number of the first failure
// (files finished before it stay). Esc confirmed during the writing stops
// after the current code and counts as success.
int WriteDownloadFiles(const std::string& listing, std::vector<DownloadCode>& codes,
                       const DownloadOptions& options);

// The notice of a failure WriteDownloadFiles returned: the error text,
// and for a code that makes no file name ("Bad filename") that code.
std::string DownloadFailureText(int error);

// The whole tool: the dialogue, both passes and the closing notice.
void MakeDownloadableListing();
