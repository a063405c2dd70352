// DOS paths on the host: names, drives mapped to host directories, and
// the resolution of a DOS path part by part. See dos_fs.h for the rules.

#include "platform/dos_fs.h"
#include "platform/dos_fs_internal.h"

#include "platform/fault_seam.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

extern char** environ;

using namespace dos_internal;

namespace {

// Characters DOS allows in a name part.
bool DosNameChar(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127) return false;
    static constexpr std::string_view refused = "\"*+,/:;<=>?[\\]|.";
    return refused.find(ch) == std::string_view::npos;
}

std::string CanonicalDir(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// The host directory named by a drive's variable. Every name resolves
// through its drive's root: the root's host path is worked out once per
// value of the variable, not once per name.
std::string RootOfValue(const char* v) {
    static std::unordered_map<std::string, std::string> known;
    if (auto it = known.find(v); it != known.end()) return it->second;
    std::string root = CanonicalDir(v);
    if (IsDirectory(root)) known.emplace(v, root);
    return root;
}

// The host directory of a drive; empty when the drive is not mapped.
std::string DriveRoot(char letter) {
    letter = Upper(letter);
    if (letter < 'A' || letter > 'Z') return {};
    std::string var = std::string("TARN_DRIVE_") + letter;
    const char* v = std::getenv(var.c_str());
    if (v && *v) return RootOfValue(v);
    return letter == 'C' ? std::string("/") : std::string();
}

bool Inside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

std::string HostCwd() {
    if (!HeldCwd().empty()) return HeldCwd();
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return "/";
}

// The remembered current directories of drives other than the current one
// (host paths; empty means the drive's root).
std::string g_driveDirs[26];

// The drive whose root holds the host path (the longest such root), 0 for
// none. The drive variables are read in one pass over the environment, the
// first of a name counting as getenv takes it.
char DriveOfHostPath(const std::string& path) {
    constexpr std::string_view Prefix = "TARN_DRIVE_";
    char best = 0;
    std::size_t bestLen = 0;
    auto consider = [&](char d, const std::string& root) {
        if (root.empty() || !Inside(path, root)) return;
        if (best == 0 || root.size() > bestLen || (root.size() == bestLen && d < best)) {
            best = d;
            bestLen = root.size();
        }
    };
    bool seen[26] = {};
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry = *e;
        if (entry.size() < Prefix.size() + 2 || entry.compare(0, Prefix.size(), Prefix) != 0) continue;
        const char d = entry[Prefix.size()];
        if (d < 'A' || d > 'Z' || entry[Prefix.size() + 1] != '=' || seen[d - 'A']) continue;
        seen[d - 'A'] = true;
        const char* value = *e + Prefix.size() + 2;
        if (*value) consider(d, RootOfValue(value));
        else seen[d - 'A'] = d != 'C'; // an empty variable leaves C: its default
    }
    if (!seen['C' - 'A']) consider('C', "/");
    return best;
}

// The current host directory of a drive, the current drive's being `cwd`.
std::string DriveCurrentHostDir(char drive, const std::string& root, char current,
                                const std::string& cwd) {
    if (drive == current) return cwd;
    const std::string& d = g_driveDirs[drive - 'A'];
    if (!d.empty() && Inside(d, root)) return d;
    return root;
}

// The current drive for the host's current directory.
char CurrentDriveOf(const std::string& cwd) {
    const char d = DriveOfHostPath(cwd);
    return d ? d : 'C';
}

std::vector<std::string> SplitParts(std::string_view rest) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : rest) {
        if (IsSeparator(c)) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

} // namespace

namespace dos_internal {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The upper-case 8.3 form of a host name; false when it does not fit.
bool DosShortName(std::string_view host, std::string& out) {
    std::size_t dot = host.find('.');
    std::string_view base = host.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    if (!std::all_of(base.begin(), base.end(), DosNameChar)) return false;
    if (!std::all_of(ext.begin(), ext.end(), DosNameChar)) return false;
    out = Upper(host);
    return true;
}

// A name or pattern as the 11 characters of the DOS directory form: name
// blank-padded to 8, extension to 3, "*" filling the rest of its field
// with "?".
std::string ElevenCharForm(std::string_view s) {
    std::string out(11, ' ');
    std::size_t dot = s.find('.');
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                std::fill(out.begin() + static_cast<long>(at + i),
                          out.begin() + static_cast<long>(at + width), '?');
                return;
            }
            out[at + i] = Upper(part[i]);
        }
    };
    fill(s.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(s.substr(dot + 1), 8, 3);
    return out;
}

std::string ParentOf(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return slash == 0 ? std::string("/") : host.substr(0, slash);
}

bool FormMatches(std::string_view pattern, std::string_view name) {
    for (std::size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return hostcall::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns a DOS name into a host path, part by part. A missing last part is
// an error (53) unless forCreate; a missing directory on the way is 76.
int Resolve(const std::string& name, bool forCreate, Resolved& r, bool lookLast) {
    if (name.empty() || name.find('\0') != std::string::npos) return DosErrBadFileName;
    std::string_view rest = name;
    const std::string cwd = HostCwd();
    const char current = CurrentDriveOf(cwd);
    r.drive = current;
    if (rest.size() >= 2 && rest[1] == ':') {
        char d = Upper(rest[0]);
        if (d < 'A' || d > 'Z') return DosErrBadFileName;
        r.drive = d;
        rest.remove_prefix(2);
    }
    if (rest.find(':') != std::string_view::npos) return DosErrBadFileName;
    r.root = DriveRoot(r.drive);
    if (r.root.empty()) return DosErrInvalidDrive;
    std::string cur = (!rest.empty() && IsSeparator(rest[0]))
                          ? r.root
                          : DriveCurrentHostDir(r.drive, r.root, current, cwd);
    std::vector<std::string> parts = SplitParts(rest);
    r.exists = true;
    r.looked = false;
    r.lastPart.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part.size() > NAME_MAX) return DosErrBadFileName;
        if (part == ".") continue;
        if (part == "..") {
            if (cur != r.root && Inside(cur, r.root)) cur = ParentOf(cur);
            continue;
        }
        if (!last && HasWildcard(part)) return DosErrPathNotFound;
        // A part found in cur shows cur to be a directory; only a miss asks.
        std::string found;
        r.lastStat.st_mode = 0; // no file has mode 0: set only by a look that found it
        if (int err = FindPart(cur, part, found, last ? &r.lastStat : nullptr, !last || lookLast))
            return err;
        if (found.empty()) {
            if (!last || (!IsHeldDirectory(cur) && !IsDirectory(cur))) return DosErrPathNotFound;
            r.exists = false;
            r.lastPart = part;
            r.host = Join(cur, part);
            return forCreate ? DosOk : DosErrFileNotFound;
        }
        if (last) {
            r.lastPart = part;
            r.looked = r.lastStat.st_mode != 0;
        }
        cur = Join(cur, found);
    }
    r.host = cur;
    return DosOk;
}

int ResolveNewFile(const std::string& name, Resolved& r, bool lookLast) {
    if (int err = Resolve(name, true, r, lookLast)) return err;
    if (r.lastPart.empty()) return DosErrAccessDenied; // a directory, or a drive's root
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    return DosOk;
}

int ResolveDirectory(const std::string& dirPart, std::string& host) {
    Resolved r;
    // A bare drive or an empty part names the drive's current directory.
    std::string path = dirPart.empty() ? std::string(".") : dirPart;
    if (path.size() == 2 && path[1] == ':') path += '.';
    int err = Resolve(path, false, r);
    if (err == DosErrFileNotFound) return DosErrPathNotFound;
    if (err) return err;
    if (!IsDirectory(r.host)) return DosErrPathNotFound;
    host = r.host;
    return DosOk;
}

} // namespace dos_internal

int DosHostPath(const std::string& name, bool forCreate, std::string& hostPath) {
    Resolved r;
    int err = Resolve(name, forCreate, r);
    hostPath = r.host;
    return err;
}

char DosCurrentDrive() {
    return CurrentDriveOf(HostCwd());
}

int DosCurrentDir(char drive, std::string& dir) {
    dir.clear();
    const std::string cwd = HostCwd();
    const char current = CurrentDriveOf(cwd);
    drive = drive == 0 ? current : Upper(drive);
    std::string root = DriveRoot(drive);
    if (root.empty()) return DosErrInvalidDrive;
    std::string host = DriveCurrentHostDir(drive, root, current, cwd);
    dir.assign(1, '\\');
    if (!Inside(host, root)) return DosOk;
    // As DOS shows it, in capitals; parts resolve without regard to case.
    const std::size_t skip = root == "/" ? 1 : std::min(host.size(), root.size() + 1);
    for (std::size_t i = skip; i < host.size(); ++i) dir.push_back(host[i] == '/' ? '\\' : Upper(host[i]));
    return DosOk;
}

int DosChangeDir(const std::string& path) {
    Resolved r;
    int err = Resolve(path, false, r);
    if (err == DosErrFileNotFound) return DosErrPathNotFound;
    if (err) return err;
    if (!IsDirectory(r.host)) return DosErrPathNotFound;
    if (r.drive == DosCurrentDrive()) {
        DosReleaseDirectory(); // a held directory's run does not change it
        return ::chdir(r.host.c_str()) == 0 ? DosOk : LastHostError();
    }
    g_driveDirs[r.drive - 'A'] = CanonicalDir(r.host);
    return DosOk;
}
