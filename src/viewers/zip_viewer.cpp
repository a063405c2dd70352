#include "viewers/zip_viewer.h"
#include "platform/text_basics.h"
#include "console/screen_help.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "platform/dos_fs.h"
#include "viewers/arc_directory.h"
#include "viewers/archive_listing.h"
#include "viewers/arj_directory.h"
#include "viewers/byte_source.h"
#include "viewers/header_walk.h"
#include "viewers/zip_directory.h"
#include "viewers/zoo_directory.h"

namespace {

constexpr int NoticeRow = 10;
constexpr int PromptRow = 25;
constexpr int PromptCol = 10;
constexpr int PathWidth = 27;
constexpr int FirstRow = 3;
constexpr int FailureTicks = 36;
constexpr int EntryAttr = 7;
constexpr const char* NotFoundText = "FILE NOT FOUND";

struct Column {
    int col;
    int width;
};
constexpr Column NameCol{8, 12}, SizeCol{20, 11}, TimeCol{33, 8}, DateCol{43, 10}, CrcCol{55, 8},
    MethodCol{65, 8};

void NotFound() {
    NoticeAndWait(NotFoundText, NoticeRow);
}

// A directory name (12 characters, blank-padded) is the wanted name, a "?"
// in the wanted name standing for any character.
bool NameMatches(const std::string& listed, const std::string& wanted) {
    return !wanted.empty() && MatchesWild(TrimBlanks(listed), wanted);
}

bool DirectoryHolds(const std::string& dir, const std::string& name) {
    for (const std::string& listed : ListFiles(JoinDosPath(dir, "*.*")))
        if (NameMatches(listed, name)) return true;
    return false;
}

bool EndsWithZip(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return end == ".ZIP";
}

// ---- The listing ----

// A group is what fits in the viewer window: 20 members on 25 rows.
std::size_t GroupRows() { return static_cast<std::size_t>(ScreenHeight() - 5); }
// The screen row of the group's k-th row (0 first).
int GroupRow(std::size_t k) { return ScreenRowOf(FirstRow + static_cast<int>(k)); }

void PutColumn(const std::string& text, int row, Column c) {
    PutText(PadRight(text, c.width), row, c.col, EntryAttr);
}

// The method, an asterisk after it for an encrypted member (in the cell
// past the column, still inside the frame).
void PutMethod(const std::string& method, bool encrypted, int row) {
    PutText(PadRight(std::string(TrimBlanks(method).substr(0, MethodCol.width)) +
                         (encrypted ? "*" : ""),
                     MethodCol.width + 1),
            row, MethodCol.col, EntryAttr);
}

void PutEntry(const ZipEntry& e, int row) {
    char size[32];
    std::snprintf(size, sizeof size, "%11lld", static_cast<long long>(e.size));
    std::string sizeText = size;
    PutColumn(std::string(e.name, sizeof e.name), row, NameCol);
    PutColumn(sizeText.substr(sizeText.size() - SizeCol.width), row, SizeCol);
    PutColumn(std::string(e.time, sizeof e.time), row, TimeCol);
    PutColumn(std::string(e.date, sizeof e.date), row, DateCol);
    PutColumn(ZipCrcText(e.crc), row, CrcCol);
    PutMethod(ZipMethodName(e.method), e.encrypted, row);
}

// The rows of a listing: how many there are and how one is written, and
// the member's name whole where the listing knows it.
struct Listed {
    std::size_t count;
    std::function<void(std::size_t, int)> put; // member index, screen row
    std::function<std::string(std::size_t)> whole = nullptr;
    uint64_t total = 0;     // the members' sizes added up
    bool encrypted = false; // some member is marked with an asterisk
};

// On a screen wider than 80 columns the window grows to the right and a
// last column, from column 76 on, shows each member's name whole.
constexpr int WholeCol = 76;
int WindowRight() { return 75 + std::max(0, ScreenWidth() - 80); }
bool ShowsWholeNames(const Listed& listed) { return listed.whole && WindowRight() > WholeCol + 1; }

void PutWholeName(const Listed& listed, std::size_t i, int row) {
    if (!ShowsWholeNames(listed)) return;
    const int width = WindowRight() - WholeCol; // up to the frame's inner edge
    PutText(PadRight(listed.whole(i).substr(0, static_cast<std::size_t>(width)), width), row,
            WholeCol, EntryAttr);
}

void PutRow(const Listed& listed, std::size_t i, int row) {
    listed.put(i, row);
    PutWholeName(listed, i, row);
}

// The window widened over what the viewer frame drew (which stays under
// it, to come back when the frame closes).
void PutWideFrame(const Listed& listed) {
    if (!ShowsWholeNames(listed)) return;
    ShadowFrame(2, 5, ScreenRowOf(ScreenHeight() - 2), WindowRight(), 2, Attr.Frame, ShadowAttr);
    FillRect(3, 6, ScreenRowOf(ScreenHeight() - 3), WindowRight() - 1, InteriorAttr);
}

void PutMember(const ArchiveMember& m, int row) {
    char size[32];
    std::snprintf(size, sizeof size, "%11lld", static_cast<long long>(m.size));
    const std::string sizeText = m.sizeKnown ? std::string(size) : std::string(11, ' ');
    PutColumn(std::string(m.name, sizeof m.name), row, NameCol);
    PutColumn(sizeText.substr(sizeText.size() - SizeCol.width), row, SizeCol);
    PutColumn(std::string(m.time, sizeof m.time), row, TimeCol);
    PutColumn(std::string(m.date, sizeof m.date), row, DateCol);
    PutColumn("", row, CrcCol); // the library gives no member's CRC
    PutMethod(std::string(m.method, sizeof m.method), m.encrypted, row);
}

// The members one after the other, a group (20 on 25 rows) from row 3
// on, each group written over the one before it.
void PutAllEntries(const Listed& listed) {
    for (std::size_t i = 0; i < listed.count; ++i)
        PutRow(listed, i, GroupRow(i % GroupRows()));
}

void PutGroup(const Listed& listed, int group) {
    const int right = ShowsWholeNames(listed) ? WindowRight() - 1 : 74;
    FillRect(FirstRow, 6, GroupRow(GroupRows() - 1), right, EntryAttr);
    const std::size_t first = static_cast<std::size_t>(group) * GroupRows();
    for (std::size_t i = first; i < listed.count && i < first + GroupRows(); ++i)
        PutRow(listed, i, GroupRow(i - first));
}

// The hint's place on the frame's lower edge (row 23 on 25 rows), as the
// frame drew it; the format's title stands after it, right-aligned.
constexpr int HintCol = 7, TitleEnd = 73;
int HintRow() { return ScreenRowOf(ScreenHeight() - 2); }

int GroupCount(const Listed& listed) {
    return static_cast<int>((listed.count + GroupRows() - 1) / GroupRows());
}

// The frame, its headings and the path on row 25.
void PutListingFrame(const std::string& path, const std::string& title, const Listed& listed) {
    PutWideFrame(listed);
    PutText(PadRight(path, PathWidth), 25, PromptCol, Attr.InputField);
    PutText(Msg(kFileNameSizeTimeDate), 2, 7, Attr.Frame);
    if (ShowsWholeNames(listed)) PutText("[Name]", 2, WholeCol + 1, Attr.Frame);
    if (!title.empty())
        PutText("[" + title + "]", HintRow(), TitleEnd - static_cast<int>(title.size()) - 1,
                Attr.Frame);
}

// On the frame's lower edge: which group is shown and how to reach the
// others. The edge is drawn again behind it, so that a shorter hint leaves
// nothing of a longer one. `group` is -1 while the first screen shows the
// last group written over the ones before it (no one group whole).
void PutGroupHint(const SavedBlock& edge, int hintWidth, int group, int groups,
                  std::size_t members) {
    RestoreRect(HintRow(), HintCol, HintRow(), HintCol + hintWidth - 1, edge);
    const std::string where =
        group < 0 ? std::to_string(members) + " members"
                  : "Group " + std::to_string(group + 1) + " of " + std::to_string(groups);
    PutText("[" + where + "  PgUp PgDn Home End]", HintRow(), HintCol, Attr.Frame);
}

// On the frame's lower edge, after the group hint (or in its place when
// all members fit one screen) and before the format's title: how many
// members and bytes the archive holds, and what the asterisk means. The
// total is given in bytes where it fits, else in KiB, MiB or GiB.
void PutFigures(const Listed& listed, int from, int end) {
    const std::string members =
        std::to_string(listed.count) + (listed.count == 1 ? " member, " : " members, ");
    const std::string mark = listed.encrypted ? "  *=encrypted" : "";
    std::string text = "[" + members + std::to_string(listed.total) + " bytes" + mark + "]";
    static const char* const units[] = {" KiB", " MiB", " GiB", " TiB"};
    uint64_t size = listed.total;
    for (const char* unit : units) {
        if (static_cast<int>(text.size()) <= end - from) break;
        size = (size + 1023) / 1024;
        text = "[" + members + std::to_string(size) + unit + mark + "]";
    }
    if (static_cast<int>(text.size()) > end - from) return;
    PutText(text, HintRow(), from, Attr.Frame);
}

// The key that leaves the listing: PgUp, PgDn, Home and End page through
// the groups when there are more than fit at once (a step of the mouse
// wheel as PgUp or PgDn), any other key leaves.
// Keys typed ahead are taken in order. A change of the screen's size
// draws the window again in the new size, from the group that holds the
// first member shown.
void BrowseGroups(const std::string& path, const std::string& title, const Listed& listed,
                  int titleAt) {
    ScreenHelp help(kHelpZipViewer);
    int groups = GroupCount(listed);
    // The last group was written last; it stands whole only when it is full.
    int group = listed.count % GroupRows() == 0 ? groups - 1 : -1;
    std::size_t perGroup = GroupRows(); // as the groups on the screen were made
    // The longest hint these groups can have (or the members' count on
    // the first screen): the figures stand after it, so paging leaves them be.
    auto hintWidthOf = [&](int count) {
        const std::size_t keys = std::string_view("  PgUp PgDn Home End]").size();
        const std::size_t groupsHint = std::string_view("[Group  of ").size() +
                                       2 * std::to_string(count).size() + keys;
        const std::size_t membersHint = std::string_view("[ members").size() +
                                        std::to_string(listed.count).size() + keys;
        return count > 1 ? static_cast<int>(std::max(groupsHint, membersHint)) : 0;
    };
    int hintWidth = hintWidthOf(groups);
    SavedBlock edge = SaveRect(HintRow(), HintCol, HintRow(), HintCol + std::max(hintWidth, 1) - 1);
    if (groups > 1) PutGroupHint(edge, hintWidth, group, groups, listed.count);
    PutFigures(listed, groups > 1 ? HintCol + hintWidth + 2 : HintCol, titleAt - 1);
    for (;;) {
        const int key = NextKeyOrResize();
        if (key == ResizeKeyCode) {
            const std::size_t first = group < 0 ? (listed.count - 1) / perGroup * perGroup
                                                : static_cast<std::size_t>(group) * perGroup;
            perGroup = GroupRows();
            RedrawViewerFrame();
            if (ScreenWidth() > ScreenCols) FillRect(2, ScreenCols + 1, 24, ScreenWidth(), InteriorAttr);
            PutListingFrame(path, title, listed);
            groups = GroupCount(listed);
            hintWidth = hintWidthOf(groups);
            edge = SaveRect(HintRow(), HintCol, HintRow(), HintCol + std::max(hintWidth, 1) - 1);
            group = static_cast<int>(first / GroupRows());
            PutGroup(listed, group);
            if (groups > 1) PutGroupHint(edge, hintWidth, group, groups, listed.count);
            PutFigures(listed, groups > 1 ? HintCol + hintWidth + 2 : HintCol, titleAt - 1);
            continue;
        }
        // A wheel step turns a page; the wheel never leaves the listing.
        const KeyOrigin origin = LastKeyOrigin();
        const bool wheel = (key == Key::Up || key == Key::Down) && origin != KeyOrigin::Keyboard;
        if (wheel && (origin == KeyOrigin::WheelMore || groups <= 1)) continue;
        if (groups <= 1) break;
        int wanted = group;
        if (key == Key::PgUp || (wheel && key == Key::Up))
            wanted = group < 0 ? groups - 2 : std::max(0, group - 1);
        else if (key == Key::PgDn || wheel)
            wanted = group < 0 ? groups - 1 : std::min(groups - 1, group + 1);
        else if (key == Key::Home)
            wanted = 0;
        else if (key == Key::End)
            wanted = groups - 1;
        else
            break;
        if (wanted == group) continue;
        group = wanted;
        PutGroup(listed, group);
        PutGroupHint(edge, hintWidth, group, groups, listed.count);
    }
}

void FailureText(const std::string& text) {
    ShowBox(text, NoticeRow);
    Pause(FailureTicks);
    CloseBox();
    ViewerFrame(false);
}

void Failure(MessageId message) {
    FailureText(Msg(message));
}

// The listing in the open viewer frame, the path on row 25, until a key
// other than the paging keys; then the frame closes. `title`, when given,
// names the format on the frame's lower edge.
void ShowListing(const std::string& path, const Listed& listed, const std::string& title) {
    const SavedBlock statusRow = SaveRect(25, 1, 25, ScreenCols);
    const int cursorRow = CursorRow(), cursorCol = CursorCol();
    const bool cursorShown = CursorVisible();
    SetCursor(cursorRow, cursorCol, false);
    // Past column 80 the screen is blank but for this window.
    const SavedBlock beyond = SaveRect(2, ScreenCols + 1, 24, ScreenWidth());
    PutListingFrame(path, title, listed);
    const int titleAt =
        title.empty() ? TitleEnd + 1 : TitleEnd - static_cast<int>(title.size()) - 1;
    PutAllEntries(listed);
    BrowseGroups(path, title, listed, titleAt);
    ViewerFrame(false);
    if (ScreenWidth() > ScreenCols) FillRect(2, ScreenCols + 1, 24, ScreenWidth(), InteriorAttr);
    RestoreRect(2, ScreenCols + 1, 24, ScreenWidth(), beyond);
    RestoreRect(25, 1, 25, ScreenCols, statusRow);
    SetCursor(cursorRow, cursorCol, cursorShown);
}

// Before the members read: where the directory broke off (`why` names how).
void TellStoppedAfter(const std::string& title, MessageId why, std::size_t members) {
    NoticeAndWait(title + Msg(why) + std::to_string(members), NoticeRow);
}

void ShowZip(const std::string& path) {
    // A walk that breaks off after some members lists them and says where
    // it stopped; one that read no member at all is "File Does Not Exist".
    std::vector<ZipEntry> entries;
    const int walked = ReadZipMembers(path, entries);
    if (entries.empty()) return Failure(kFileDoesNotExist);
    if (walked != ZipWalkOk)
        TellStoppedAfter(std::string("ZIP") + Msg(kArchiveWord), kDamagedAfterMember,
                         entries.size());
    Listed listed{entries.size(), [&](std::size_t i, int row) { PutEntry(entries[i], row); },
                  [&](std::size_t i) {
                      const ZipEntry& e = entries[i];
                      return e.wholeName.empty()
                                 ? std::string(TrimBlanks(std::string(e.name, sizeof e.name)))
                                 : e.wholeName;
                  }};
    for (const ZipEntry& e : entries) {
        listed.total += static_cast<uint64_t>(e.size);
        listed.encrypted = listed.encrypted || e.encrypted;
    }
    ShowListing(path, listed, "");
}

// Any other archive, through the library: what it cannot read is "File
// Does Not Exist" as for a ZIP; a directory that breaks off or is
// encrypted is named; past the table's limit the count is told and the
// first members listed.
void ShowOtherArchive(const std::string& path) {
    const ArchiveListing listing = ListArchive(path);
    const std::string title =
        (listing.format.empty() ? std::string("The") : listing.format) + Msg(kArchiveWord);
    if (listing.result == ArchiveEncrypted && listing.members.Size() == 0)
        return FailureText(title + Msg(kEncryptedDirectory));
    if (listing.result == ArchiveDirectoryTooLarge)
        return FailureText(title + ": its directory is larger than " +
                           std::to_string(ArchiveViewerDirectoryLimit >> 20) + " MiB");
    if (listing.result == ArchiveDamaged && listing.members.Size() == 0 && !listing.format.empty())
        return FailureText(title + Msg(kDirectoryCannotBeRead));
    if (listing.result == ArchiveNotRecognised || listing.members.Size() == 0)
        return Failure(kFileDoesNotExist);
    // The members read before the directory broke off, and where it did.
    if (listing.result == ArchiveDamaged || listing.result == ArchiveEncrypted)
        TellStoppedAfter(title,
                         listing.result == ArchiveDamaged ? kDamagedAfterMember
                                                          : kEncryptedAfterMember,
                         listing.members.Size());
    if (listing.result == ArchiveTooMany)
        NoticeAndWait(title + ": " + std::to_string(listing.count) + " members, the first " +
                          std::to_string(listing.members.Size()) + " listed",
                      NoticeRow);
    const ArchiveTable& members = listing.members;
    Listed listed{members.Size(), [&](std::size_t i, int row) { PutMember(members.At(i), row); },
                  [&](std::size_t i) { return std::string(members.WholeName(i)); }};
    listed.total = listing.total;
    listed.encrypted = listing.encrypted;
    ShowListing(path, listed, title);
}

// An ARJ, ARC or ZOO archive, through our own header walk: the members it
// read, with their CRCs; a walk that stopped before the archive's end is
// told first ("damaged after member 3"), and nothing read at all is "File
// Does Not Exist" as for a ZIP.
void ShowWalkedArchive(const std::string& path, ArchiveKind kind) {
    FileByteSource source;
    if (!source.Open(path)) return Failure(kFileDoesNotExist);
    const WalkedDirectory d = kind == ArchiveKind::Arj   ? WalkArjDirectory(source)
                              : kind == ArchiveKind::Arc ? WalkArcDirectory(source)
                                                         : WalkZooDirectory(source);
    const std::string title = ArchiveKindName(kind) + Msg(kArchiveWord);
    if (d.members.empty()) {
        if (d.stop == WalkStop::None || d.stop == WalkStop::NotArchive)
            return Failure(kFileDoesNotExist);
        return FailureText(title + Msg(kDirectoryCannotBeRead));
    }
    if (d.stop != WalkStop::None) TellStoppedAfter(title, kDamagedAfterMember, d.members.size());
    auto put = [&](std::size_t i, int row) {
        const WalkedMember& m = d.members[i];
        char size[32];
        std::snprintf(size, sizeof size, "%11llu", static_cast<unsigned long long>(m.size));
        const std::string sizeText = size;
        PutColumn(PadRight(m.name.substr(0, NameCol.width), NameCol.width), row, NameCol);
        PutColumn(sizeText.substr(sizeText.size() - SizeCol.width), row, SizeCol);
        PutColumn(ZipTimeText(m.dosTime), row, TimeCol);
        PutColumn(ZipDateText(m.dosDate), row, DateCol);
        PutColumn(ZipCrcText(m.crc), row, CrcCol);
        PutMethod(m.method, m.encrypted, row);
    };
    Listed listed{d.members.size(), put, [&](std::size_t i) { return d.members[i].name; }};
    for (const WalkedMember& m : d.members) {
        listed.total += m.size;
        listed.encrypted = listed.encrypted || m.encrypted;
    }
    ShowListing(path, listed, title);
}

void ShowArchive(const std::string& path) {
    ViewerFrame(true);
    DosFileKind what = DosFileKind::Regular;
    if (DosKindOf(path, what) == DosOk && what == DosFileKind::Link)
        return FailureText(path + Msg(kIsALinkLeftAlone));
    if (what != DosFileKind::Regular && what != DosFileKind::Missing)
        return FailureText(path + Msg(kNotRegularLeftAlone));
    const ArchiveKind kind = ArchiveKindOf(path);
    if (kind == ArchiveKind::Zip) return ShowZip(path);
    if (kind != ArchiveKind::Other) return ShowWalkedArchive(path, kind);
    ShowOtherArchive(path);
}

// The path as given, ".ZIP" added unless it ends so; a name that is not
// there with ".ZIP" but is there as given (an .LZH, a .7Z) is taken as given.
void ShowNamedArchive(const std::string& given) {
    std::string path = given;
    if (!EndsWithZip(path)) path += ".ZIP";
    if (!FileExists(path) && path != given && FileExists(given)) path = given;
    if (!FileExists(path)) return NotFound();
    ShowArchive(path);
}

} // namespace

int FindInBoardDirectories(const std::string& name) {
    const SavedBlock statusRow = SaveRect(25, 1, 25, ScreenCols);
    int found = 0;
    const std::vector<std::string>& dirs = ManagerConfig.DownloadDirs;
    for (std::size_t k = 0; k < dirs.size() && !found; ++k) {
        PutText(Msg(kSearchingDirectory) + " " + std::to_string(k + 1), 25, PromptCol, Attr.Frame);
        PresentWhileWorking();
        if (DirectoryHolds(std::string(TrimBlanks(dirs[k])), name)) found = static_cast<int>(k + 1);
    }
    if (!found && DirectoryHolds(std::string(TrimBlanks(ManagerConfig.DefaultDir)), name))
        found = DefaultDirFound;
    RestoreRect(25, 1, 25, ScreenCols, statusRow);
    return found;
}

void ViewZipFile() {
    const SavedBlock statusRow = SaveRect(25, 1, 25, ScreenCols);
    ShowBox(Msg(kEnterZIPFileView), NoticeRow);
    std::string text(PathWidth, ' ');
    bool cancelled = false;
    const std::string path = PromptLine(text, false, PromptRow, PromptCol, PathWidth, cancelled);
    CloseBox();
    if (cancelled) return RestoreRect(25, 1, 25, ScreenCols, statusRow);
    ShowNamedArchive(path);
}

void ViewZipForListingLine(const std::string& line) {
    std::string field = line.substr(0, std::min<std::size_t>(line.size(), 13));
    if (field.find_first_of("\\*=/") != std::string::npos && field.size() > 12)
        field = field.substr(field.size() - 12);
    const std::string name = std::string(TrimBlanks(field));
    const int k = FindInBoardDirectories(name);
    if (k == 0) return NotFound();
    const std::string& dir = k == DefaultDirFound
                                 ? ManagerConfig.DefaultDir
                                 : ManagerConfig.DownloadDirs[static_cast<std::size_t>(k - 1)];
    ShowNamedArchive(JoinDosPath(std::string(TrimBlanks(dir)), name));
}
