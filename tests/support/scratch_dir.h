// A scratch directory for file tests: made fresh in the temporary
// directory ($TMPDIR, else /tmp), mapped as drive C: (TARN_DRIVE_C) and
// made the current directory; everything is put back and removed at the
// end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A test's name as the last part of one directory's name: a parameterised
// test's "Name/0" would otherwise make a directory inside another, and
// removing the inner one would leave the outer behind.
inline std::string OneDirName(std::string testName) {
    for (char& c : testName)
        if (c == '/') c = '-';
    return testName;
}

class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarn-test-XXXXXX").string();
        // Without a directory of its own there is nothing the test may
        // remove at the end: stop here rather than clear the shared one.
        if (!::mkdtemp(tmpl.data())) {
            std::perror("ScratchDir: mkdtemp");
            std::abort();
        }
        path_ = std::filesystem::canonical(tmpl).string();
        oldCwd_ = std::filesystem::current_path().string();
        const char* drive = std::getenv("TARN_DRIVE_C");
        hadDrive_ = drive != nullptr;
        if (drive) oldDrive_ = drive;
        ::setenv("TARN_DRIVE_C", path_.c_str(), 1);
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(oldCwd_);
        if (hadDrive_) ::setenv("TARN_DRIVE_C", oldDrive_.c_str(), 1);
        else ::unsetenv("TARN_DRIVE_C");
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string Host(const std::string& rel) const { return path_ + "/" + rel; }

    // Writes a file (making its directories) with exactly these bytes.
    void Write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = Host(rel);
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before Write returns.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& rel) const {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(Host(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(Host(rel)); }

  private:
    std::string path_, oldCwd_, oldDrive_;
    bool hadDrive_ = false;
};
