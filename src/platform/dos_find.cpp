// Wildcard searches of directories as DOS shows them, and the raw listing
// of a directory that others can write.

#include "platform/dos_fs.h"
#include "platform/dos_fs_internal.h"

#include "platform/fault_seam.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using namespace dos_internal;

namespace {

bool FindFilter(const struct stat& st, uint8_t attributes, uint8_t& attr) {
    if (S_ISDIR(st.st_mode)) {
        attr = DosAttrDirectory;
        return (attributes & DosAttrDirectory) != 0;
    }
    if (!S_ISREG(st.st_mode)) return false;
    attr = DosAttrArchive | (ReadOnlyMode(st) ? DosAttrReadOnly : 0);
    return true;
}

DosDirEntry EntryFor(const std::string& dosName, const struct stat& st, uint8_t attr) {
    DosDirEntry e;
    e.name = dosName;
    e.size = static_cast<uint64_t>(st.st_size);
    e.written = FromTime(st.st_mtim.tv_sec);
    e.attributes = attr;
    return e;
}

// Whether a failed look at a directory's entry means only that it is gone
// (or a link that leads nowhere), so that the entry is passed over.
bool EntryGone(int hostErrno) { return hostErrno == ENOENT || hostErrno == ENOTDIR || hostErrno == ELOOP; }

// The directory part of a file fileSpec (with its drive) and the pattern after it.
void SplitSpec(const std::string& fileSpec, std::string& dirPart, std::string& pattern) {
    std::size_t cut = fileSpec.find_last_of("\\/");
    if (cut == std::string::npos)
        cut = (fileSpec.size() >= 2 && fileSpec[1] == ':') ? 1 : std::string::npos;
    dirPart = cut == std::string::npos ? std::string() : fileSpec.substr(0, cut + 1);
    pattern = cut == std::string::npos ? fileSpec : fileSpec.substr(cut + 1);
}

// Whether a directory entry is a file DosFindFiles takes: the entry's type
// where the directory tells it, else the file itself is asked.
bool FoundKind(const std::string& dir, const std::string& host, unsigned char type, uint8_t attributes) {
    if (type == DT_REG) return true;
    if (type == DT_DIR) return (attributes & DosAttrDirectory) != 0;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st;
    uint8_t attr = 0;
    return hostcall::Stat(Join(dir, host).c_str(), &st) == 0 && FindFilter(st, attributes, attr);
}

// One name a search found while reading a directory: its DOS name (at most
// 12 characters, the rest zero), which of its characters are lower case in
// the host name, and the directory's entry type.
struct ScannedName {
    char dos[12];
    uint16_t lower;
    unsigned char type;
};

std::string HostNameOf(const ScannedName& n) {
    std::string host(n.dos, strnlen(n.dos, sizeof n.dos));
    for (std::size_t i = 0; i < host.size(); ++i)
        if (n.lower & (1u << i)) host[i] = static_cast<char>(host[i] - 'A' + 'a');
    return host;
}

// In DOS-name order; of names differing only in case, the byte-smallest
// host name first, the one an index keeps.
bool ScannedBefore(const ScannedName& a, const ScannedName& b) {
    const int c = std::memcmp(a.dos, b.dos, sizeof a.dos);
    if (c != 0) return c < 0;
    return a.lower != b.lower && HostNameOf(a) < HostNameOf(b);
}

// Calls `match` with each entry of dir whose name fits 8.3 and matches the
// 11-character pattern form, and its DOS name, in one pass without
// building the directory's index. The error when the directory cannot be
// read.
template <class Match>
int ForEachMatch(const std::string& dir, const std::string& form, Match match) {
    DIR* d = hostcall::OpenDir(dir.c_str());
    if (!d) return LastHostError();
    std::string dos;
    int err = DosOk;
    while (dirent* e = ReadEntry(d, err)) {
        const char* name = e->d_name;
        if (DotEntry(name)) continue;
        if (!DosShortName(name, dos)) continue;
        if (!FormMatches(form, ElevenCharForm(dos))) continue;
        match(*e, dos);
    }
    hostcall::CloseDir(d);
    return err;
}

// The names ForEachMatch gives, kept.
int ScanMatches(const std::string& dir, const std::string& form, std::vector<ScannedName>& out) {
    const int err = ForEachMatch(dir, form, [&out](const dirent& e, const std::string& dos) {
        ScannedName n{};
        std::memcpy(n.dos, dos.data(), dos.size());
        for (std::size_t i = 0; e.d_name[i]; ++i)
            if (e.d_name[i] >= 'a' && e.d_name[i] <= 'z')
                n.lower = static_cast<uint16_t>(n.lower | (1u << i));
        n.type = e.d_type;
        out.push_back(n);
    });
    if (err) out.clear();
    return err;
}

// How many names ForEachMatch gives, none kept.
int CountScanMatches(const std::string& dir, const std::string& form, std::size_t& count) {
    count = 0;
    return ForEachMatch(dir, form, [&count](const dirent&, const std::string&) { ++count; });
}

} // namespace

bool DosWildcardMatch(const std::string& pattern, const std::string& name) {
    return FormMatches(ElevenCharForm(pattern), ElevenCharForm(name));
}

int DosFindFiles(const std::string& fileSpec, uint8_t attributes, std::vector<DosDirEntry>& found,
                 const DosRoomCheck& room) {
    found.clear();
    auto keep = [&found](const DosDirEntry& e) { found.push_back(e); };
    // Only a search that asks for room counts first (a second read).
    DosRoomCheck sized;
    if (room)
        sized = [&found, &room](std::size_t count) {
            if (!room(count)) return false;
            found.reserve(count);
            return true;
        };
    const int err = DosFindEach(fileSpec, attributes, sized, keep);
    if (err) found.clear();
    return err;
}

int DosFindEach(const std::string& fileSpec, uint8_t attributes, const DosRoomCheck& room,
                const std::function<void(const DosDirEntry&)>& each) {
    if (fileSpec.empty() || fileSpec.find('\0') != std::string::npos) return DosErrBadFileName;
    std::string dirPart, pattern, dir;
    SplitSpec(fileSpec, dirPart, pattern);
    if (int err = ResolveDirectory(dirPart, dir)) return err;
    if (pattern.empty() || pattern == "." || pattern == "..") return DosOk;
    if (!HasWildcard(pattern)) {
        // A name given in full is found whatever its length.
        std::string host;
        if (int err = FindPart(dir, pattern, host)) return err;
        struct stat st;
        uint8_t attr = 0;
        if (host.empty()) return DosOk;
        if (hostcall::Stat(Join(dir, host).c_str(), &st) != 0) return EntryGone(errno) ? DosOk : LastHostError();
        if (FindFilter(st, attributes, attr)) each(EntryFor(Upper(host), st, attr));
        return DosOk;
    }
    // The directory is read once into compact names, and the files are
    // looked at only once there is room for their entries: a directory of
    // a million files costs its entries and a few bytes a name, not an
    // index of every name beside them.
    const std::string form = ElevenCharForm(pattern);
    std::vector<ScannedName> scanned;
    if (room) {
        // Counted first, so that the room is asked before anything is
        // sized for the names (a name added meanwhile only grows it).
        std::size_t count = 0;
        if (int err = CountScanMatches(dir, form, count)) return err;
        if (!room(count)) return DosErrOutOfMemory;
        scanned.reserve(count);
    }
    if (int err = ScanMatches(dir, form, scanned)) return err;
    std::sort(scanned.begin(), scanned.end(), ScannedBefore);
    // Of names differing only in case the byte-smallest stays, which is the
    // one written in capitals when there is one.
    scanned.erase(std::unique(scanned.begin(), scanned.end(),
                              [](const ScannedName& a, const ScannedName& b) {
                                  return std::memcmp(a.dos, b.dos, sizeof a.dos) == 0;
                              }),
                  scanned.end());

    // Each entry is asked for relative to the directory, not by its whole
    // path: a directory of thousands of files then costs no path walk each.
    const int dirFd = hostcall::OpenDirFd(dir.c_str());
    int err = DosOk;
    for (const ScannedName& n : scanned) {
        const std::string host = HostNameOf(n);
        struct stat st;
        const int got = dirFd >= 0 ? hostcall::Fstatat(dirFd, host.c_str(), &st, 0)
                                   : hostcall::Stat(Join(dir, host).c_str(), &st);
        if (got != 0 && !EntryGone(errno)) {
            err = LastHostError();
            break;
        }
        uint8_t attr = 0;
        if (got == 0 && FindFilter(st, attributes, attr))
            each(EntryFor(std::string(n.dos, strnlen(n.dos, sizeof n.dos)), st, attr));
    }
    if (dirFd >= 0) hostcall::CloseDirFd(dirFd);
    return err;
}

int DosFindNames(const std::string& fileSpec, uint8_t attributes, std::vector<std::string>& names) {
    names.clear();
    std::string dirPart, pattern, dir;
    SplitSpec(fileSpec, dirPart, pattern);
    if (fileSpec.empty() || !HasWildcard(pattern)) { // a name given in full
        std::vector<DosDirEntry> found;
        const int err = DosFindFiles(fileSpec, attributes, found);
        for (const DosDirEntry& e : found) names.push_back(e.name);
        return err;
    }
    if (fileSpec.find('\0') != std::string::npos) return DosErrBadFileName;
    if (int err = ResolveDirectory(dirPart, dir)) return err;
    const std::string form = ElevenCharForm(pattern);
    // A held index serves while the directory is unchanged since it was
    // read; else the directory is read once, as the host gives it.
    if (const DirIndex* idx = HeldIndex(dir)) {
        for (const DirIndex::ShortName& n : ShortNamesOf(*idx)) {
            if (FormMatches(form, n.eleven) && FoundKind(dir, n.name->host, n.name->type, attributes)) names.push_back(n.dos);
        }
        return DosOk;
    }
    std::vector<ScannedName> scanned;
    if (int err = ScanMatches(dir, form, scanned)) return err;
    std::sort(scanned.begin(), scanned.end(), ScannedBefore);
    names.reserve(scanned.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const ScannedName& n = scanned[i];
        if (i > 0 && std::memcmp(n.dos, scanned[i - 1].dos, sizeof n.dos) == 0) continue; // another case
        const bool plain = n.type == DT_REG || n.type == DT_DIR;
        if (FoundKind(dir, plain ? std::string() : HostNameOf(n), n.type, attributes))
            names.emplace_back(n.dos, strnlen(n.dos, sizeof n.dos));
    }
    return DosOk;
}

int DosListEntries(const std::string& dir, std::vector<DosRawEntry>& entries) {
    entries.clear();
    if (dir.find('\0') != std::string::npos) return DosErrBadFileName;
    std::string host;
    if (int err = ResolveDirectory(dir, host)) return err;
    const int fd = hostcall::OpenDirFd(host.c_str());
    if (fd < 0) return LastHostError();
    DIR* d = hostcall::FdOpenDir(fd, host.c_str());
    if (!d) {
        int err = LastHostError();
        hostcall::CloseDirFd(fd);
        return err;
    }
    int err = DosOk;
    while (dirent* e = ReadEntry(d, err)) {
        const char* name = e->d_name;
        if (DotEntry(name)) continue;
        DosRawEntry entry;
        entry.host = name;
        struct stat st;
        // An entry gone since the directory was read stays Missing.
        if (hostcall::Fstatat(::dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = KindOfMode(st.st_mode);
        } else if (!EntryGone(errno)) {
            err = LastHostError();
            break;
        }
        if (!DosShortName(entry.host, entry.dos)) entry.dos.clear();
        entries.push_back(std::move(entry));
    }
    hostcall::CloseDir(d);
    if (err) {
        entries.clear();
        return err;
    }
    auto before = [](const DosRawEntry& a, const DosRawEntry& b) {
        if (a.dos.empty() != b.dos.empty()) return b.dos.empty();
        if (a.dos != b.dos) return a.dos < b.dos;
        return a.host < b.host;
    };
    std::sort(entries.begin(), entries.end(), before);
    // Of a run of equal DOS names the first owns it; the others lose it.
    bool cleared = false;
    for (std::size_t i = entries.size(); i-- > 1;)
        if (!entries[i].dos.empty() && entries[i].dos == entries[i - 1].dos) {
            entries[i].dos.clear();
            cleared = true;
        }
    if (cleared) std::sort(entries.begin(), entries.end(), before);
    return DosOk;
}
