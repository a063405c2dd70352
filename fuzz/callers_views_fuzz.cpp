// Callers logs of any bytes: every view's extraction yields whole 64-byte
// lines, newest first, and the groups of a caller hold marker lines only;
// the counts agree with each other, and their pictures stay inside the
// viewer window.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/callers_log.h"
#include "board/callers_pictures.h"
#include "board/callers_stats.h"
#include "console/file_services.h"
#include "console/screen.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

template <typename Values> long long Sum(const Values& values) {
    long long sum = 0;
    for (long long v : values) sum += v;
    return sum;
}

void CheckCounts(CallersLogReader& reader) {
    CallersStats stats;
    Check(CountCallers(reader, stats));
    const long long dated = stats.logons - stats.undated;
    Check(dated >= 0 && Sum(stats.perHour) == dated && Sum(stats.perWeekday) == dated);
    long long perDay = 0;
    for (const auto& day : stats.perDay) perDay += day.second;
    Check(perDay == dated);
    Check(Sum(CallsOnLastDays(stats, PictureDays)) <= dated);
    long long calls = 0;
    for (const CallerTally& t : stats.callers) calls += t.calls;
    Check(calls <= stats.logons);
    // Drawn into the viewer window's interior (rows 3-22, columns 6-74 on
    // 25 rows) and onto its top and bottom borders; nothing else changes.
    FillRect(1, 1, 25, 80, 0x1E);
    DrawCallersPictures(stats);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const bool inside = row >= 3 && row <= 22 && col >= 6 && col <= 74;
            const bool border = (row == 2 || row == 23) && col >= 5 && col <= 75;
            if (!inside && !border) Check(CellAt(row, col) == (Cell{' ', 0x1E}));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte's length of bytes names the caller; the rest is the log.
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 28, size - 1);
    const std::string name(reinterpret_cast<const char*>(data) + 1, nameLength);
    const std::string log(reinterpret_cast<const char*>(data) + 1 + nameLength,
                          size - 1 - nameLength);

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
    Check(reader.Count() == static_cast<long long>(log.size() / 64));
    for (int view : {CallersImage, CallersUploads, CallersDownloads, CallersStatistics}) {
        CallersLines lines(reader, view);
        long long shown = 0;
        for (std::string line; lines.Next(line); ++shown) {
            Check(line.size() == 64);
            if (view == CallersUploads || view == CallersDownloads)
                Check(line.find(ViewMarker(view)) != std::string::npos);
        }
        Check(shown <= reader.Count());
    }
    if (!name.empty()) {
        for (int view : {CallersUploadsByCaller, CallersDownloadsByCaller}) {
            CallerGroups groups(reader, name, view);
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
    CheckCounts(reader);
    CloseFile(handle);
    return 0;
}
