// `tarn-mgr publish DIR` and Tools > Publish Web Pages: the board's file
// areas and its callers statistics as a static web site in DIR.
//
// The site is made from the listing (and up to three listings chained to
// it, as reconcile's chained search follows them), the category file and
// the callers log; the users file is never read. DIR holds:
//   index.html        the title, the file areas, the newest files
//   area-NNN.html     the entries of area NNN (one per category code),
//   area-NNN-K.html   at most 1,000 a page, page K from the second on
//   stats.html        the callers statistics, charts with their numbers
//   files.json        every published entry
//   .tarn-site        the mark of a published site
// An entry with a security level is published only when the request's
// level is given and the entry's is no higher. The site is written whole
// or not at all (SiteWriter).
#pragma once

#include <string>
#include <vector>

#include "console/tool_outcome.h"

struct PublishReport {
    int error = 0;               // 0, or the error number of the failure
    std::string errorText;       // what failed, in words
    bool swapped = false;        // DIR holds the new site
    std::vector<std::string> findings;
    long long lines = 0;         // lines of the main listing read
    long long entries = 0;       // entries published
    long long withheld = 0;      // entries left out for their security level
    int areas = 0;
    int pages = 0;               // area pages written
};

// The whole run: reads the board's files and writes the site into
// `request.siteDir` (a host path). Never draws, asks or waits.
PublishReport PublishSite(const ToolRequest& request);

// The batch front: the site's directory under "written" once it is in
// place; a failure before that changes nothing.
bool BatchPublish(const ToolRequest& request, ToolOutcome& out);

// The menu item: asks for the directory, publishes, shows the summary.
void PublishWebPages();

// The summary lines of a run, as the menu item shows them.
std::vector<std::string> PublishSummary(const PublishReport& report, const std::string& dir);
