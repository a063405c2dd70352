// The published site made from a listing, a category file and a callers log
// of any bytes: the run never fails on them, and no text of the board gets
// into a page as markup: every page holds exactly the page's own script and
// only the tags the page writer makes, with no event handler or script
// address, and is valid UTF-8.
// The input is the listing, then (after a byte 0xFF) the category file,
// then (after another) the callers log.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <string_view>

#include "console/app_state.h"
#include "fms/listing_store.h"
#include "fuzz_board.h"
#include "web/web_publish.h"

namespace {

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + 1))
        ++n;
    return n;
}

bool ValidUtf8(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        std::size_t more = 0;
        if (c >= 0x80) {
            if ((c & 0xE0) == 0xC0) more = 1;
            else if ((c & 0xF0) == 0xE0) more = 2;
            else if ((c & 0xF8) == 0xF0) more = 3;
            else return false;
        }
        if (i + more >= t.size() && more > 0) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// Every tag of the page outside its one script is one the page writer
// makes, with no event-handler attribute and no script address; false at
// the first that is not (a text of the board let through as markup).
bool OnlyTheWritersMarkup(std::string_view page) {
    static const std::string_view tags[] = {
        "a", "body", "br", "caption", "div", "h1", "h2", "h3", "head", "header", "html",
        "input", "label", "line", "link", "main", "meta", "nav", "p", "rect", "section",
        "span", "style", "svg", "table", "tbody", "td", "text", "th", "thead", "title", "tr",
        "pre", "small", "code", "g", "footer", "ul", "li", "strong", "em"};
    std::size_t at = 0;
    while ((at = page.find('<', at)) != std::string_view::npos) {
        if (page.compare(at, 8, "<script>") == 0) {
            at = page.find("</script>", at);
            if (at == std::string_view::npos) return false;
            at += 9;
            continue;
        }
        const std::size_t end = page.find('>', at);
        if (end == std::string_view::npos) return false;
        std::string_view tag = page.substr(at + 1, end - at - 1);
        at = end + 1;
        if (tag.starts_with("!DOCTYPE")) continue;
        if (tag.starts_with("/")) tag.remove_prefix(1);
        const std::size_t nameEnd = std::min(tag.find_first_of(" \t\n/"), tag.size());
        const std::string_view name = tag.substr(0, nameEnd);
        if (std::find(std::begin(tags), std::end(tags), name) == std::end(tags)) return false;
        for (std::size_t a = tag.find(" on"); a != std::string_view::npos; a = tag.find(" on", a + 1)) {
            const std::size_t eq = tag.find('=', a);
            const std::size_t sp = tag.find(' ', a + 1);
            if (eq != std::string_view::npos && (sp == std::string_view::npos || eq < sp)) return false;
        }
        if (tag.find("javascript:") != std::string_view::npos) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzboard::Prepare();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut1 = std::min(in.find('\xFF'), in.size());
    const std::string_view listing = in.substr(0, cut1);
    std::string_view rest = in.substr(std::min(cut1 + 1, in.size()));
    const std::size_t cut2 = std::min(rest.find('\xFF'), rest.size());
    const std::string_view categories = rest.substr(0, cut2);
    const std::string_view callers = rest.substr(std::min(cut2 + 1, rest.size()));
    fuzzboard::WriteFile("DIR01.FMS", listing);
    fuzzboard::WriteFile("DIR.CAT", categories);
    fuzzboard::WriteFile("BBS/CALLERS", callers);

    ManagerConfig = ManagerConfigValues{};
    ManagerConfig.DescLength = 44;
    ManagerConfig.CategoryFile = "DIR.CAT";
    ManagerConfig.CallersFile = "BBS\\CALLERS";
    CurFile = "DIR01.FMS";
    ToolRequest request;
    request.siteDir = fuzzboard::Cwd() + "/site";
    request.level = 999;
    const PublishReport r = PublishSite(request);
    if (r.error != 0 || !r.swapped) std::abort();

    DIR* d = ::opendir("site");
    if (!d) std::abort();
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 5 || name.substr(name.size() - 5) != ".html") continue;
        const std::string page = fuzzboard::ReadFile("site/" + name);
        if (!ValidUtf8(page)) std::abort();
        if (Count(page, "<script") != 1 || Count(page, "</script") != 1) std::abort();
        if (!OnlyTheWritersMarkup(page)) std::abort();
    }
    ::closedir(d);
    if (!ValidUtf8(fuzzboard::ReadFile("site/files.json"))) std::abort();
    UnloadListing();
    return 0;
}
