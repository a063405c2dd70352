// For the tests of the ARJ, ARC and ZOO walkers: running the real tools in
// a scratch directory, reading what `lsar -j` lists, member fields as text,
// and the time zone held for a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "viewers/byte_source.h"
#include "viewers/header_walk.h"

// The standard output of a shell command run in dir (stdin empty, so a
// tool that asks gets no answer instead of waiting).
inline std::string RunIn(const std::string& dir, const std::string& command) {
    const std::string line = "cd '" + dir + "' && " + command + " </dev/null 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(line.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The members of `lsar -j` output: each a map of key to value text (strings
// unquoted). The parse follows lsar's layout of one key per line.
using LsarMember = std::map<std::string, std::string>;
inline std::vector<LsarMember> ParseLsar(const std::string& json) {
    std::vector<LsarMember> members;
    const std::size_t start = json.find("\"lsarContents\": [");
    if (start == std::string::npos) return members;
    std::size_t at = json.find('\n', start);
    int depth = 0;
    while (at != std::string::npos && at + 1 < json.size()) {
        const std::size_t end = json.find('\n', at + 1);
        std::string line = json.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        at = end;
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first);
        if (depth == 0 && line[0] == ']') break;
        if (line[0] == '{') {
            if (depth++ == 0) members.emplace_back();
            continue;
        }
        if (line[0] == '}' || line[0] == ']') {
            --depth;
            continue;
        }
        if (line.back() == '[' || line.back() == '{') ++depth;
        if (depth != 1 || line[0] != '"') continue;
        const std::size_t colon = line.find("\": ");
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 3);
        if (!value.empty() && value.back() == ',') value.pop_back();
        if (value.size() >= 2 && value.front() == '"') {
            std::string plain;
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                if (value[i] == '\\' && i + 2 < value.size()) ++i;
                plain += value[i];
            }
            value = plain;
        }
        members.back()[line.substr(1, colon - 1)] = value;
    }
    return members;
}

// "YYYY-MM-DD HH:MM:SS" of DOS date and time fields.
inline std::string DosStampText(uint16_t date, uint16_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", date / 512u + 1980u,
                  (date / 32u) % 16u, date % 32u, time / 2048u, (time / 32u) % 64u,
                  (time % 32u) * 2u);
    return text;
}

// The time zone TZ for the life of the object.
class HeldTimeZone {
  public:
    explicit HeldTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~HeldTimeZone() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    bool had_ = false;
    std::string old_;
};

// Walks a file (a DOS path) through the file byte source.
template <typename WalkFunction>
WalkedDirectory WalkFile(const std::string& path, WalkFunction walk) {
    FileByteSource source;
    EXPECT_TRUE(source.Open(path)) << path;
    return walk(source);
}

// Walks bytes in memory.
template <typename WalkFunction>
WalkedDirectory WalkBytes(const std::string& bytes, WalkFunction walk) {
    MemoryByteSource source(bytes.data(), bytes.size());
    return walk(source);
}

// Test files of every kind the walkers meet: text, incompressible bytes,
// compressible text (so the tools choose their packing methods), empty.
inline std::map<std::string, std::string> SampleFiles() {
    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 24);
    }
    static const char* const words[] = {"alpha", "beta", "gamma", "delta",
                                        "board", "file", "sysop", "modem"};
    std::string prose;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        prose += words[(x >> 16) % 8];
        prose += ' ';
    }
    return {{"a.txt", "hello world\r\n"},
            {"b.bin", noise},
            {"words.txt", prose},
            {"runs.txt", std::string(300, 'a') + std::string(80, 'b')},
            {"empty.txt", ""}};
}
