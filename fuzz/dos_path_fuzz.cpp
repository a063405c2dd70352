// DOS paths and wildcard patterns of any text: the name check, the wildcard
// match and every lookup agree with each other, and no name reaches a host
// path outside the drives' directories.
#include "fuzz_board.h"

#include "console/file_services.h"
#include "platform/dos_fs.h"

#include <vector>

namespace {

// The files are made once per process and stay for later inputs. They mix upper and lower case, a
// long name and a subdirectory, so that lookups have something to match.
void MakeFiles() {
    static bool done = false;
    if (done) return;
    done = true;
    ::mkdir("SUB", 0755);
    for (const char* f : {"A.TXT", "readme.txt", "Long Name File.text", "SUB/B.DAT", "SUB/c"})
        fuzzboard::WriteFile(f, "x");
}

// The slash is part of the comparison, so a sibling that merely shares the prefix fails: with root
// /t/a, the path /t/ab is outside.
bool Inside(const std::string& host, const std::string& root) {
    return host == root || host.compare(0, root.size() + 1, root + "/") == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzboard::Prepare();
    MakeFiles();
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string pattern = text, name = text;
    // Only the first newline splits the text into pattern and name; without one, both are the
    // whole text. The path calls below still take the unsplit text.
    if (size_t nl = text.find('\n'); nl != std::string::npos) {
        pattern = text.substr(0, nl);
        name = text.substr(nl + 1);
    }

    (void)ValidFileName(text);
    if (DosWildcardMatch(pattern, name) != DosWildcardMatch(pattern, name)) std::abort();
    // A pattern without wildcards must match itself, but only when it has at most one dot. The two
    // searches give the same position for one dot or none, while A.B.C gives 1 and 3 and is left
    // out.
    if (pattern.find_first_of("*?") == std::string::npos && pattern.find('.') == pattern.rfind('.') &&
        !DosWildcardMatch(pattern, pattern))
        std::abort();
    if (!DosWildcardMatch("*.*", name)) std::abort();

    static const std::string root = fuzzboard::Cwd();
    std::string host;
    // One root covers both drives, because Prepare puts drive D: in a directory below the one used
    // for C:.
    if (DosHostPath(text, mode & 1, host) == DosOk && !Inside(host, root)) std::abort();

    std::vector<DosDirEntry> found;
    // Bit 0 of the mode byte went to DosHostPath; the upper seven bits serve here, so 0x21 passes
    // 1 there and 0x10 here.
    if (DosFindFiles(text, static_cast<uint8_t>(mode >> 1), found) == DosOk) {
        for (const DosDirEntry& e : found)
            if (e.name.empty() || e.name.size() > 255) std::abort();
    }
    const bool exists = FileExists(text);
    const long long matches = CountMatches(text);
    // Four lookups of the same text must agree: existence means at least one match, and both
    // listings hold as many entries as CountMatches reports.
    if (exists != (matches > 0)) std::abort();
    if (static_cast<long long>(ListFiles(text).size()) != matches) std::abort();
    uint32_t total = 0;
    if (static_cast<long long>(ReadDirectory(text, total).size()) != matches) std::abort();
    return 0;
}
