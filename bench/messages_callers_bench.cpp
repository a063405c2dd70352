// The message editor on large boards, each job beside a yardstick doing
// the same work in the same run: a message file of 100,000 messages. (The
// callers viewer's rows are in callers_bench.)
//
//   message_load    every message with its text, header by header   / cat
//   message_search  Search for a message that exists: the chain of   / record_scan: every
//                   headers walked from A down to F, the message       128-byte record read
//                   found read with its text and written out           and its number field
//                                                                      compared, the last
//                                                                      match written out
//
// Each measurement is a whole job in a fresh process (this program run
// again with --job), reading its file from the page cache and writing its
// output to the disk (the message rows: the median of five taken in turn
// with the yardstick, BENCH_RUNS sets another number); one line each:
//   BENCH task=<task> size=<n> tarn_ms=<x> yard=<name> yard_ms=<y> ratio=<x/y>
//         peak_mib=<the job's peak resident memory>
//
// Run from a scratch directory on the disk (the files are made there and
// removed).
#include "board/message_file.h"
#include "board/message_navigation.h"
#include "console/file_services.h"
#include "bench_spawn.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int MessageCount = 100000;
// The number sought: one message only, in the last tenth of the file, has
// it; it is the last number (L), so Search looks from A down to F.
constexpr int SoughtNumber = 9999;
constexpr int SoughtAt = 90000;

void Put(std::string& rec, std::size_t at, const std::string& text) {
    rec.replace(at, text.size(), text);
}

// Messages of 1-4 text records, numbered 1000-9998 over and over as the
// board's four-digit field does, but for the one sought.
void MakeMessages() {
    std::mt19937 rng(3);
    std::string body;
    long long records = 1;
    for (int m = 0; m < MessageCount; ++m) {
        const int texts = 1 + static_cast<int>(rng() % 4);
        std::string head(128, ' ');
        Put(head, 1, std::to_string(m == SoughtAt ? SoughtNumber : 1000 + m % 8999));
        Put(head, 5, "SENDER NUMBER " + std::to_string(m % 97));
        Put(head, 75, "Subject of the message");
        head[115] = static_cast<char>(MessageActive);
        Put(head, 116, std::to_string(texts + 1));
        body += head;
        for (int t = 0; t < texts; ++t) {
            std::string text(128, ' ');
            Put(text, 0,
                " A line of the message text\xE3"
                "another line of it\xE3");
            body += text;
        }
        records += texts + 1;
    }
    std::string cp(128, ' ');
    Put(cp, 0, std::to_string(SoughtNumber));
    Put(cp, 67, "2");
    Put(cp, 74, std::to_string(records + 1));
    std::ofstream("MSG.DAT", std::ios::binary) << cp << body;
}

// ---- The jobs, each in a fresh process ----

struct Output {
    Output() : file(std::fopen("JOB.OUT", "wb")) {}
    ~Output() {
        if (file) std::fclose(file);
    }
    void Line(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fputs("\r\n", file);
    }
    FILE* file;
};

int MessageLoad() {
    const int handle = OpenFile("MSG.DAT");
    if (handle <= 0) return 1;
    MessageFileReader file(handle);
    MessageRecord checkpoint;
    file.Read(1, checkpoint);
    const MessageBounds bounds = CheckpointBounds(checkpoint);
    long long lines = 0;
    MessageText text;
    WalkHeaders(bounds, file, [&](long long r, const MessageRecord& h) {
        file.ReadText(r, HeaderBlockCount(h), text);
        lines += static_cast<long long>(text.LineCount());
        return true;
    });
    CloseFile(handle);
    Output out;
    out.Line(std::to_string(lines));
    return lines > 0 ? 0 : 1;
}

int MessageSearch() {
    const int handle = OpenFile("MSG.DAT");
    if (handle <= 0) return 1;
    MessageFileReader file(handle);
    MessageRecord checkpoint, header;
    file.Read(1, checkpoint);
    MessageCursor cursor;
    cursor.bounds = CheckpointBounds(checkpoint);
    const long long found = SearchTarget(cursor, file, SoughtNumber);
    if (found == 0 || !file.Read(found, header)) return 1;
    Output out;
    out.Line(FieldText(header, HeaderField::MessageNumber));
    out.Line(FieldText(header, HeaderField::From));
    out.Line(FieldText(header, HeaderField::Subject));
    for (const std::string& line : file.ReadText(found, HeaderBlockCount(header)).Lines())
        out.Line(line);
    CloseFile(handle);
    return HeaderMessageNumber(header) == SoughtNumber ? 0 : 1;
}

// The yardstick of the search, in its own process: the plain way to find a
// number in a file of 128-byte records, a buffered read of the whole file
// with the four bytes of every record's number field compared.
int RecordScan() {
    FILE* in = std::fopen("MSG.DAT", "rb");
    if (!in) return 1;
    std::vector<char> buffer(8192 * MessageRecordLength);
    const std::string number = std::to_string(SoughtNumber);
    char hit[MessageRecordLength];
    bool found = false;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        for (std::size_t at = 0; at + MessageRecordLength <= got; at += MessageRecordLength)
            if (std::memcmp(buffer.data() + at + 1, number.data(), 4) == 0) {
                std::memcpy(hit, buffer.data() + at, MessageRecordLength);
                found = true;
            }
    }
    std::fclose(in);
    if (!found) return 1;
    FILE* out = std::fopen("YARD.OUT", "wb");
    if (!out) return 1;
    std::fwrite(hit, 1, MessageRecordLength, out);
    return std::fclose(out) == 0 ? 0 : 1;
}

int RunJob(const std::string& task) {
    if (task == "record_scan") return RecordScan();
    if (task == "message_load") return MessageLoad();
    if (task == "message_search") return MessageSearch();
    return 2;
}

// ---- Measuring ----

struct Task {
    std::string name;
    long long size;
    std::string yard, yardCommand; // a shell command, or a job of this program
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--job") == 0) return RunJob(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--make") == 0) {
        MakeMessages();
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The files are made by another process: a child started from this one
    // would otherwise count this one's memory as its own peak.
    if (!Spawn({self, "--make"}).ok) return 1;
    std::system("cat MSG.DAT > /dev/null; sync -f .");
    const std::vector<Task> tasks = {
        {"message_load", MessageCount, "cat", "cat MSG.DAT > /dev/null"},
        {"message_search", MessageCount, "record_scan", ""},
    };
    bool ok = true;
    for (const Task& t : tasks) {
        // The message rows are the median of BenchRuns() runs taken in turn.
        const int runs = t.name.rfind("message_", 0) == 0 ? BenchRuns() : 1;
        std::vector<Measure> tarnRuns, yardRuns;
        for (int i = 0; i < runs; ++i) {
            tarnRuns.push_back(Spawn({self, "--job", t.name}));
            yardRuns.push_back(t.yardCommand.empty() ? Spawn({self, "--job", t.yard})
                                                     : Spawn({"/bin/sh", "-c", t.yardCommand}));
        }
        const Measure tarn = MedianOf(tarnRuns), yard = MedianOf(yardRuns);
        ok = ok && tarn.ok && yard.ok;
        std::printf("BENCH task=%s size=%lld tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f "
                    "peak_mib=%.1f%s\n",
                    t.name.c_str(), t.size, tarn.ms, t.yard.c_str(), yard.ms,
                    yard.ms > 0 ? tarn.ms / yard.ms : 0.0, tarn.peakMib,
                    tarn.ok && yard.ok ? "" : " failed=1");
    }
    for (const char* f : {"MSG.DAT", "JOB.OUT", "YARD.OUT"})
        std::filesystem::remove(f);
    return ok ? 0 : 1;
}
