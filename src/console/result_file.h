// Report and result files written whole and then put in place.
//
// A tool that produces a file ("FILECOMP.DAT", "SORTED.FMS", ...) writes
// it through a ResultFile: the text goes to a work file beside the target
// (the target's name with the extension "$$$", or with one more "$" when
// the target itself ends in ".$$$"), is flushed to the disk, and then
// replaces the target in one rename. Until Finish succeeds the previous
// target is untouched; a failure at any step removes the work file and
// keeps the file services' error number in `error`.
//
// Writes are buffered; the first failed write is kept and later writes do
// nothing. A ResultFile that goes out of scope unfinished removes its work
// file, so every way out of a tool (Esc, errors) leaves no work file.
#pragma once

#include <string>
#include <string_view>

#include "console/file_replace.h"

class ResultFile {
public:
    ResultFile() = default;
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Creates the work file for `target`. False (error set) when it cannot
    // be created; no work file is then left.
    bool Begin(const std::string& target);
    // Appends bytes as they are.
    void Write(std::string_view text);
    // Appends text followed by CR LF.
    void Line(std::string_view text);
    // Flushes, closes and puts the work file in the target's place. False
    // (error set, work file removed, target as it was) on any failure.
    bool Finish();
    // Closes and removes the work file; the target stays as it was.
    void Abandon();

    bool Open() const { return replace_.WorkHandle() > 0; }
    int Error() const { return error_; }
    const std::string& Target() const { return target_; }
    const std::string& WorkName() const { return work_; }

private:
    void Drain();
    std::string target_, work_, buffer_;
    FileReplace replace_;
    int error_ = 0;
};

// The work file name ResultFile uses for a target.
std::string ResultWorkName(const std::string& target);

// "Error 61 occurred - Disk is full": the notice for a failed file
// operation, from its error number.
std::string ErrorNotice(int number);
