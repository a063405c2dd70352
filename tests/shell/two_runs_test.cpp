// Every batch command run twice in one process: the second run, on another
// board with another configuration, listing and memory, says and writes
// exactly what the same run says and writes in a process of its own. No
// state of the first run (configuration, listing, store, expanded-memory
// pages, work files, locks, directory index) reaches the second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fms/ems_store.h"
#include "platform/ems_manager.h"
#include "shell/batch_command.h"
#include "shell/batch_table.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh sample board in `dir` (made, or made again after removing it).
bool MakeBoard(const std::string& dir) {
    fs::current_path(fs::path(dir).parent_path()); // not inside what goes
    fs::remove_all(dir);
    const char* source = std::getenv("TARN_SOURCE_DIR");
    if (!source) return false;
    return std::system((std::string(source) + "/scripts/make-sample-board.sh '" + dir + "' >/dev/null")
                           .c_str()) == 0;
}

// The other configuration of the first run: entries placed by name, the
// listing in expanded memory.
void UseOtherConfiguration(const std::string& dir) {
    std::string cfg = Read(dir + "/TARN-MGR.CFG");
    for (auto [from, to] : {std::pair<std::string, std::string>{"DATE                ;", "NAME                ;"},
                            {"NO                  ; expanded", "YES                 ; expanded"}}) {
        size_t at = cfg.find(from);
        if (at != std::string::npos) cfg.replace(at, from.size(), to);
    }
    Write(dir + "/TARN-MGR.CFG", cfg);
}

// One batch run on the board in `dir` through the real table, with a clock
// that gives the same seconds every time; status, stdout and stderr.
std::string RunOn(const std::string& dir, const std::vector<std::string>& args) {
    fs::current_path(dir);
    ::setenv("TARN_DRIVE_D", (dir + "/drive_d").c_str(), 1);
    std::string out, err;
    long long clock = 0;
    BatchStreams io;
    io.out = [&](std::string_view t) { out += t; };
    io.err = [&](std::string_view t) { err += t; };
    io.nowMs = [&] { return clock += 10; };
    io.sleepMs = [&](long long ms) { clock += ms; };
    const int status = RunBatch(BatchCommands(), args, io);
    return "status " + std::to_string(status) + "\nout:\n" + out + "err:\n" + err;
}

// Runs `work` in a child process (the test's own process never runs a
// command, so each child starts as a fresh program would) and returns
// what it printed.
std::string InChild(const std::function<std::string()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const std::string said = work();
        size_t done = 0;
        while (done < said.size()) {
            ssize_t n = write(pipeFds[1], said.data() + done, said.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child failed:\n" + said;
}

// Every file under `dir` but board.env (which names the directory): its
// bytes, and under drive_d (where datesize sets dates) its time too.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), dir).string();
        if (name == "board.env") continue;
        std::string content = Read(e.path());
        if (name.rfind("drive_d/", 0) == 0)
            content += "\ntime " + std::to_string(e.last_write_time().time_since_epoch().count());
        files[name] = content;
    }
    return files;
}

// The names of the files that one tree has and the other has not, or has
// with other bytes or another time.
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [name, content] : a)
        if (!b.count(name) || b.at(name) != content) names += name + " ";
    for (const auto& [name, content] : b)
        if (!a.count(name)) names += name + " ";
    return names;
}

class TwoRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarn-two-runs.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        old_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(scratch_);
    }
    std::string scratch_;
    fs::path old_;
};

TEST_F(TwoRuns, TheSecondRunIsAFreshRun) {
    const std::vector<std::vector<std::string>> commands = {
        {"reconcile", "--chained"}, {"sort"},     {"format"}, {"tagged"},
        {"download"},               {"datesize", "--apply"}, {"codes"},
        {"import", "D:\\IMPORT"},  {"publish", "SITE"},
    };
    ASSERT_EQ(commands.size(), BatchCommands().size()) << "every command of the table";
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const std::string twice = scratch_ + "/twice", fresh = scratch_ + "/fresh";
        std::vector<std::string> first = args;
        first.insert(first.end(), {"--listing", "DIR02.FMS", "--json"});
        std::vector<std::string> second = args;
        second.push_back("--json");

        const std::string secondSaid = InChild([&] {
            if (!MakeBoard(twice)) return std::string("no board");
            UseOtherConfiguration(twice);
            std::string firstSaid = RunOn(twice, first);
            int32_t unallocated = 0, total = 0;
            EmsGetPageCounts(unallocated, total);
            firstSaid += "pages held after it: " + std::to_string(total - unallocated) + "\n";
            // The same directory made again, as the other board.
            if (!MakeBoard(twice)) return std::string("no board");
            return RunOn(twice, second) + "first:\n" + firstSaid;
        });
        const std::string freshSaid = InChild([&] {
            if (!MakeBoard(fresh)) return std::string("no board");
            return RunOn(fresh, second);
        });
        const size_t cut = secondSaid.find("first:\n");
        ASSERT_NE(cut, std::string::npos) << secondSaid;
        // The first run did run, on the other listing, and gave back its pages.
        EXPECT_NE(secondSaid.find("\"listing\": \"DIR02.FMS\"", cut), std::string::npos) << secondSaid;
        EXPECT_NE(secondSaid.find("pages held after it: 0\n", cut), std::string::npos) << secondSaid;
        EXPECT_EQ(secondSaid.substr(0, cut), freshSaid);
        EXPECT_EQ(Differences(Files(twice), Files(fresh)), "");
        fs::remove_all(twice);
        fs::remove_all(fresh);
    }
}

} // namespace
