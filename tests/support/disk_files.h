// Disk files for the tests of the directory tools: directory records made
// by hand, and host files stamped with a date.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

#include "console/file_services.h"

// A directory record: base name, extension, size and the MM-DD-YY date
// field as the directory service writes it (a blank before a one-digit
// month).
inline DirRecord MakeDirRecord(const char* base, const char* ext, uint32_t size, const char* date) {
    DirRecord r;
    r.fill(' ');
    std::memcpy(r.data(), base, std::strlen(base));
    std::memcpy(r.data() + 8, ext, std::strlen(ext));
    for (int i = 0; i < 4; ++i)
        r[static_cast<size_t>(11 + i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    std::memcpy(r.data() + 15, date, 8);
    return r;
}

// Sets the host file's modification time (local time).
inline void StampHostFile(const std::string& path, int y, int mo, int d, int h = 9, int mi = 30) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    timeval tv[2] = {{t, 0}, {t, 0}};
    ::utimes(path.c_str(), tv);
}

// The host file's modification time as "MM-DD-YYYY HH:MM" (local time).
inline std::string HostStampText(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d-%Y %H:%M", &tm);
    return text;
}
