// Callers logs of any bytes: every view's extraction yields whole 64-byte
// lines, newest first, and the groups of a caller hold marker lines only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/callers_log.h"
#include "console/file_services.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

// The first byte modulo 28 gives the name's length, cut to the bytes that remain. With a first
// byte of 30 and ten bytes in all, the name takes two bytes and the log the last seven.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte's length of bytes names the caller; the rest is the log.
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 28, size - 1);
    const std::string name(reinterpret_cast<const char*>(data) + 1, nameLength);
    const std::string log(reinterpret_cast<const char*>(data) + 1 + nameLength,
                          size - 1 - nameLength);

    // StatisticsLine gets exactly two 64-byte records here, so a short or empty log is filled up
    // with blanks first.
    std::string joined = log.substr(0, 128);
    joined.resize(128, ' ');
    Check(StatisticsLine(joined).size() == 64);

    if (FILE* f = std::fopen("CALLERS", "wb")) {
        std::fwrite(log.data(), 1, log.size(), f);
        std::fclose(f);
    }
    const int handle = OpenFile("CALLERS");
    if (handle <= 0) return 0;
    CallersLogReader reader(handle, CallerRecordCount(FileLength(handle)));
    // A partial record at the end does not count: a log of 130 bytes has two records.
    Check(reader.Count() == static_cast<long long>(log.size() / 64));
    for (int view : {CallersImage, CallersUploads, CallersDownloads, CallersStatistics}) {
        CallersLines lines(reader, view);
        long long shown = 0;
        for (std::string line; lines.Next(line); ++shown) {
            Check(line.size() == 64);
            // Only these two views promise a marker in each line; the image and statistics views
            // are held to the line width and the count alone.
            if (view == CallersUploads || view == CallersDownloads)
                Check(line.find(ViewMarker(view)) != std::string::npos);
        }
        Check(shown <= reader.Count());
    }
    if (!name.empty()) {
        for (int view : {CallersUploadsByCaller, CallersDownloadsByCaller}) {
            CallerGroups groups(reader, name, view);
            // Starting one past the last record lets the newest one pass the first comparison. The
            // variable outlives each group, so record numbers must fall strictly across groups
            // too: after a group holding 5 and 3, the next may start at 2 at most, and no record
            // can appear twice.
            long long previous = reader.Count() + 1;
            for (CallerGroup g; groups.Next(g);) {
                Check(!g.marked.empty() && g.heading.size() == 64);
                for (long long r : g.marked) {
                    Check(r < previous && r >= 1);
                    Check(reader.Record(r).find(ViewMarker(view)) != std::string_view::npos);
                    previous = r;
                }
            }
        }
    }
    CloseFile(handle);
    return 0;
}
