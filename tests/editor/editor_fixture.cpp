/*
 * Builds listing lines in fixed columns, writes them to LISTING.FMS in the working directory and
 * loads them into the editor's store, and turns the store or a file back into plain text for
 * comparison. Load pads the lines and hands them to LoadRaw, which sets the shared attributes,
 * configuration, menus and current file before it calls LoadListing. ListingText shows what the
 * store holds at that moment, while FileText reads the disk, so the two differ until changes are
 * saved.
 */
#include "editor/editor_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "shell/menus.h"

namespace fixture {

namespace {

std::string Pad(const std::string& s, size_t w) {
    std::string out = s.substr(0, std::min(s.size(), w));
    out.resize(w, ' ');
    return out;
}

std::string RightJust(const std::string& s, size_t w) {
    return s.size() >= w ? s.substr(0, w) : std::string(w - s.size(), ' ') + s;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

} // namespace

// The widths add up to 13 + 8 + 2 + 8 + 2 + 44 + 3 = 80, that is D + 36. Longer fields are cut, so
// later columns never shift.
std::string Entry(const std::string& name, const std::string& size, const std::string& date,
                  const std::string& desc, const std::string& code) {
    return Pad(name, 13) + RightJust(size, 8) + "  " + Pad(date, 8) + "  " + Pad(desc, D) +
           Pad(code, 3);
}

std::string Ext(const std::string& text) {
    return "  " + Pad(text, D + 31) + "  .";
}

std::string Comment(const std::string& text) {
    return Pad("*" + text, D + 36);
}

std::vector<std::string> NumberedEntries(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    char name[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(name, sizeof name, "F%07d.ZIP", i);
        lines.push_back(Entry(name, std::to_string(i), "01-01-91", "line " + std::to_string(i)));
    }
    return lines;
}

void Load(const std::vector<std::string>& lines, bool ems) {
    std::string bytes;
    for (const std::string& l : lines)
        bytes += Pad(l, D + 36) + "\r\n";
    LoadRaw(bytes, ems);
}

void LoadRaw(const std::string& bytes, bool ems, int descLength) {
    Attr = ColourAttributes;
    ManagerConfig.DescLength = descLength;
    ManagerConfig.UseEms = ems;
    BuildMenus();
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before LoadListing opens it.
    std::ofstream("LISTING.FMS", std::ios::binary) << bytes;
    CurFile = "LISTING.FMS";
    if (ems && EmsSetup() > 0) SetFlag(EmsStoreInUse, true);
    LoadListing();
}

std::string ListingText() {
    std::string out;
    for (int32_t n = 1; n <= FmsStore.Count(); ++n) {
        if (n > 1) out += '\n';
        out += Trimmed(PadLine(FmsStore.LineAt(n)));
    }
    return out;
}

std::string FileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str(), out, line;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find("\r\n", start);
        if (end == std::string::npos) end = all.size();
        // Testing start as well keeps an empty first line: "\r\nA" gives "\nA".
        if (!out.empty() || start > 0) out += '\n';
        out += Trimmed(all.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

ScratchDir::ScratchDir() {
    // mkdtemp writes the final name over the X's in place, so it needs a string it may change. On
    // failure path_ stays empty and the destructor removes nothing.
    std::string templ = (std::filesystem::temp_directory_path() / "tarn-editor-XXXXXX").string();
    if (mkdtemp(templ.data())) path_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

} // namespace fixture
