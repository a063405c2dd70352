// Writing a web site whole or not at all.
//
// The pages go into a new directory beside the site's directory DIR (in
// DIR's parent, named ".NAME.tarn-new"), are made durable together, and
// the new directory then takes DIR's place in one atomic exchange
// (renameat2 with RENAME_EXCHANGE; where the file system lacks it, DIR
// is first renamed to ".NAME.tarn-old" and the new directory to DIR).
// The old site is removed after. At every moment DIR holds a whole site,
// old or new; a run that fails or is killed leaves its work directory,
// which the next run removes before it begins.
//
// Everything is done relative to the parent directory opened once, and
// nothing is followed: DIR itself must be a directory (a link there is
// refused), files are created new (never through a link), and the
// removal of the old site or a leftover unlinks links and never enters
// them. DIR is replaced only when it is missing, empty, or holds the mark
// file ".tarn-site" that every published site carries, so a mistyped DIR
// never wipes a directory of other files. A run holds a lock on the
// parent directory while it works, so two runs never share a work
// directory: the second is refused with a sharing conflict.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class SiteWriter {
  public:
    SiteWriter() = default;
    // Removes the work directory unless Finish put it in place.
    ~SiteWriter();
    SiteWriter(const SiteWriter&) = delete;
    SiteWriter& operator=(const SiteWriter&) = delete;

    // Takes the lock, clears what an earlier run left, checks DIR (a host
    // path) and makes the new directory. 0, or the error number with
    // Problem() telling why.
    int Begin(const std::string& dir);
    // A file of the new site, written whole (`name` is a plain file name).
    int WriteFile(const std::string& name, std::string_view bytes);
    // A file written in pieces: Open, Append any number of times, Close.
    int OpenStream(const std::string& name);
    int Append(std::string_view bytes);
    int CloseStream();
    // Makes the new site durable and puts it in DIR's place, then removes
    // the old one. `swapped` tells whether DIR now holds the new site;
    // after a failure with `swapped` set the new site is in place but its
    // directory entry may not be durable yet. An old site that could not
    // be removed is told in `leftover` (the next run removes it).
    int Finish(bool& swapped, std::string& leftover);

    const std::string& Problem() const { return problem_; }

  private:
    int Refuse(int error, const std::string& why);
    int Clean(const std::string& name);
    int CheckTarget();
    int Flush();
    void Close();

    std::string dir_, parent_, name_, work_, old_;
    int parentFd_ = -1, workFd_ = -1;
    bool targetExists_ = false, made_ = false, placed_ = false;
    int streamFd_ = -1;
    long long streamAt_ = 0;
    std::string buffer_;
    std::string problem_;
};

// The name of the mark file of a published site.
extern const char* const SiteMarkName;

// Removes `name` in the directory open as `dirFd`: a file or link is
// unlinked, a directory emptied (entries never followed) and removed. A
// missing name is no error. 0 or the error number.
int RemoveTreeAt(int dirFd, const std::string& name);
