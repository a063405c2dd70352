// The names of the directories looked in, kept per directory: the
// case-blind look-up of a name, and the indexes kept up to date with this
// program's own changes.
//
// Looking up many names in one directory stays linear through a small
// index per directory. An index is kept while the directory's identity
// and modification time stay the same. The host stamps directories with a
// coarse clock, so a change within the same tick as the last one may not
// show; an index built while the directory's last change was that recent
// is therefore read again before a miss is believed. Changes this program
// makes itself are applied to the index of their directory as they are
// made, and the directory's new stamp taken for the index's own, so that
// its next look-up need not read it again.

#include "platform/dos_fs.h"
#include "platform/dos_fs_internal.h"

#include "platform/fault_seam.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <map>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace dos_internal;

namespace {

std::map<std::string, DirIndex> g_indexes;
std::string g_heldDir; // the host path of the directory held, if any
std::string g_heldCwd; // the host's current directory when it was held

bool SameStamp(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a change made after now would give the directory a stamp other
// than `mtime`: once the clock is past the stamp by more than the stamps'
// grain. The grain is a clock tick on local file systems that stamp in
// nanoseconds, and two seconds elsewhere (FAT, and network file systems
// whose server keeps its own clock).
bool Settled(const std::string& dir, const timespec& mtime, dev_t dev) {
    constexpr long long FineGrainNs = 20'000'000, CoarseGrainNs = 2'000'000'000;
    static constexpr unsigned long FineStamped[] = {
        0xEF53,     // ext2/3/4
        0x01021994, // tmpfs
        0x58465342, // XFS
        0x9123683E, // Btrfs
        0x794C7630, // overlayfs
        0xF2F52010, // F2FS
    };
    // A file system's kind does not change while it is mounted: asked once
    // for each device.
    static std::map<dev_t, long long> grains;
    auto known = grains.find(dev);
    if (known == grains.end()) {
        struct statfs fs;
        long long grain = CoarseGrainNs;
        const bool asked = ::statfs(dir.c_str(), &fs) == 0;
        if (asked)
            for (unsigned long type : FineStamped)
                if (static_cast<unsigned long>(fs.f_type) == type) grain = FineGrainNs;
        if (asked) known = grains.emplace(dev, grain).first;
    }
    const long long grain = known != grains.end() ? known->second : CoarseGrainNs;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long sinceNs = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1'000'000'000LL +
                              (now.tv_nsec - mtime.tv_nsec);
    return sinceNs > grain;
}

bool HasLetter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Whether a miss in idx may be believed without reading the directory
// again: the index saw every change up to its stamp, or the stamp is that of
// this program's own change and still within the stamps' grain (a change by
// another program in that same tick cannot show in the stamp; once the
// grain has passed the directory is read again).
bool MissBelieved(const std::string& dir, const DirIndex& idx) {
    if (idx.settled || idx.held) return true;
    return idx.ownStamp && !Settled(dir, idx.mtime, idx.dev);
}

// The directory and name of a host path.
void SplitHost(const std::string& host, std::string& dir, std::string& name) {
    dir = ParentOf(host);
    name = host.substr(host.rfind('/') + 1);
}

void DropIndex(DirChange& c) {
    if (c.idx) g_indexes.erase(c.dir);
    c.idx = nullptr;
}

} // namespace

namespace dos_internal {

// The next entry of a directory being read; null at its end, or with err
// set when the read fails.
bool DotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

dirent* ReadEntry(DIR* d, int& err) {
    dirent* e = hostcall::ReadDir(d);
    if (!e && errno != 0) err = LastHostError();
    return e;
}

// The index of dir; with fresh the directory is read again in any case.
// Null with err 0 when dir is no directory; null with the error when it
// cannot be read (no index is then kept of what was read of it).
const DirIndex* IndexOf(const std::string& dir, bool fresh, int& err) {
    err = DosOk;
    if (!fresh && dir == g_heldDir) {
        auto held = g_indexes.find(dir);
        if (held != g_indexes.end() && held->second.held) return &held->second;
    }
    struct stat st;
    if (hostcall::Stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) err = LastHostError();
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) return nullptr;
    auto it = g_indexes.find(dir);
    if (!fresh && it != g_indexes.end() && it->second.dev == st.st_dev &&
        it->second.ino == st.st_ino && SameStamp(it->second.mtime, st.st_mtim))
        return &it->second;
    DIR* d = hostcall::OpenDir(dir.c_str());
    if (!d) {
        err = LastHostError();
        return nullptr;
    }
    if (g_indexes.size() >= 32) g_indexes.clear();
    DirIndex& idx = g_indexes[dir];
    idx = DirIndex{};
    idx.dev = st.st_dev;
    idx.ino = st.st_ino;
    idx.mtime = st.st_mtim;
    idx.settled = Settled(dir, st.st_mtim, st.st_dev);
    idx.held = dir == g_heldDir;
    while (dirent* e = ReadEntry(d, err)) {
        if (DotEntry(e->d_name)) continue;
        std::string name = e->d_name;
        auto [slot, added] = idx.byUpper.emplace(Upper(name), DirIndex::Name{name, e->d_type});
        if (added) continue;
        ++slot->second.variants;
        if (name < slot->second.host) { // the same host name every time
            slot->second.host = name;
            slot->second.type = e->d_type;
        }
    }
    hostcall::CloseDir(d);
    if (err) {
        g_indexes.erase(dir);
        return nullptr;
    }
    return &idx;
}

// The host name of part inside dir: exact match first, then without regard
// to case. Empty when there is none; the error when dir cannot be read.
int FindPart(const std::string& dir, const std::string& part, std::string& found,
             struct stat* exact, bool lookExact) {
    found.clear();
    if (IsHeldDirectory(dir)) {
        // A name the held directory had not when it was read, and that
        // this program has not made since, is not there.
        int err = DosOk;
        const DirIndex* idx = IndexOf(dir, false, err);
        if (!idx) return err;
        auto it = idx->byUpper.find(Upper(part));
        if (it == idx->byUpper.end()) return DosOk;
        if (!lookExact) {
            found = it->second.host;
            return DosOk;
        }
    }
    struct stat st;
    if (hostcall::Lstat(Join(dir, part).c_str(), &st) == 0) {
        found = part;
        if (exact) *exact = st;
        return DosOk;
    }
    if (!HasLetter(part)) return DosOk; // no other case can match it
    const std::string upper = Upper(part);
    int err = DosOk;
    const DirIndex* idx = IndexOf(dir, false, err);
    if (!idx) return err;
    auto it = idx->byUpper.find(upper);
    const bool gone = it != idx->byUpper.end() && hostcall::Lstat(Join(dir, it->second.host).c_str(), &st) != 0;
    if (gone || (it == idx->byUpper.end() && !MissBelieved(dir, *idx))) {
        idx = IndexOf(dir, true, err);
        if (!idx) return err;
        it = idx->byUpper.find(upper);
    }
    if (it != idx->byUpper.end()) found = it->second.host;
    return DosOk;
}

DirChange BeginChange(const std::string& host) {
    DirChange c;
    std::string name;
    SplitHost(host, c.dir, name);
    auto it = g_indexes.find(c.dir);
    if (it == g_indexes.end()) return c;
    if (it->second.held) {
        c.idx = &it->second; // only this program changes it while held
        return c;
    }
    struct stat st;
    DirIndex& idx = it->second;
    if (hostcall::Stat(c.dir.c_str(), &st) == 0 && idx.dev == st.st_dev && idx.ino == st.st_ino &&
        SameStamp(idx.mtime, st.st_mtim))
        c.idx = &idx;
    else
        g_indexes.erase(it);
    return c;
}

// The name left the directory. Of names differing only in case the index
// keeps one, so the removal of one of several drops the index.
void NoteRemoved(DirChange& c, const std::string& host, unsigned char* type) {
    if (!c.idx) return;
    std::string dir, name;
    SplitHost(host, dir, name);
    auto it = c.idx->byUpper.find(Upper(name));
    if (it == c.idx->byUpper.end() || it->second.host != name || it->second.variants != 1)
        return DropIndex(c);
    if (type) *type = it->second.type;
    c.idx->byUpper.erase(it);
}

// The name stands in the directory now, a new entry or one already there.
void NoteAdded(DirChange& c, const std::string& host, unsigned char type) {
    if (!c.idx) return;
    std::string dir, name;
    SplitHost(host, dir, name);
    auto [it, added] = c.idx->byUpper.emplace(Upper(name), DirIndex::Name{name, type});
    if (added) return;
    if (it->second.host != name) return DropIndex(c); // another case beside it
    it->second.type = type;
}

// After the change: the directory's new stamp becomes the index's, one made
// by this program.
void EndChange(DirChange& c) {
    if (!c.idx) return;
    if (c.idx->held) { // its stamp is taken again when it is let go
        c.idx->shortNames.clear();
        c.idx->shortNamesMade = false;
        return;
    }
    struct stat st;
    if (hostcall::Stat(c.dir.c_str(), &st) != 0) return DropIndex(c);
    c.idx->mtime = st.st_mtim;
    c.idx->settled = false;
    c.idx->ownStamp = true;
    c.idx->shortNames.clear();
    c.idx->shortNamesMade = false;
}

MoveChange BeginMove(const std::string& fromHost, const std::string& toHost) {
    MoveChange m;
    m.from = BeginChange(fromHost);
    std::string toDir, name;
    SplitHost(toHost, toDir, name);
    m.sameDir = toDir == m.from.dir;
    if (!m.sameDir) m.to = BeginChange(toHost);
    return m;
}

// After a move that succeeded.
void EndMove(MoveChange& m, const std::string& fromHost, const std::string& toHost) {
    unsigned char type = DT_UNKNOWN;
    NoteRemoved(m.from, fromHost, &type);
    DirChange& to = m.sameDir ? m.from : m.to;
    NoteAdded(to, toHost, type);
    EndChange(m.from);
    if (!m.sameDir) EndChange(m.to);
}

const std::vector<DirIndex::ShortName>& ShortNamesOf(const DirIndex& idx) {
    if (idx.shortNamesMade) return idx.shortNames;
    std::string dos;
    for (const auto& [upper, name] : idx.byUpper)
        if (DosShortName(name.host, dos)) idx.shortNames.push_back({dos, ElevenCharForm(dos), &name});
    std::sort(idx.shortNames.begin(), idx.shortNames.end(),
              [](const DirIndex::ShortName& a, const DirIndex::ShortName& b) { return a.dos < b.dos; });
    idx.shortNamesMade = true;
    return idx.shortNames;
}

// The current, settled index of dir, if one is held.
const DirIndex* HeldIndex(const std::string& dir) {
    auto it = g_indexes.find(dir);
    if (it != g_indexes.end() && it->second.held) return &it->second;
    if (it == g_indexes.end() || !it->second.settled) return nullptr;
    struct stat st;
    if (hostcall::Stat(dir.c_str(), &st) != 0 || it->second.dev != st.st_dev || it->second.ino != st.st_ino ||
        !SameStamp(it->second.mtime, st.st_mtim))
        return nullptr;
    return &it->second;
}

bool IsHeldDirectory(const std::string& dir) {
    return !g_heldDir.empty() && dir == g_heldDir;
}

const std::string& HeldCwd() {
    return g_heldCwd;
}

} // namespace dos_internal

void DosForgetDirectories() {
    g_indexes.clear();
}

int DosHoldDirectory(const std::string& name) {
    DosReleaseDirectory();
    std::string host;
    if (int err = ResolveDirectory(name, host)) return err;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return LastHostError();
    g_heldDir = host;
    g_heldCwd = cwd;
    int err = DosOk;
    if (!IndexOf(host, true, err)) {
        g_heldDir.clear();
        g_heldCwd.clear();
        return err ? err : DosErrPathNotFound;
    }
    return DosOk;
}

void DosReleaseDirectory() {
    if (g_heldDir.empty()) return;
    g_indexes.erase(g_heldDir); // read again when next needed
    g_heldDir.clear();
    g_heldCwd.clear();
}
