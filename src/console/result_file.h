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
// Writes are buffered (a piece larger than the buffer goes straight to
// the disk); the first failed write is kept and later writes do nothing.
// A ResultFile that goes out of scope unfinished removes its work file,
// so every way out of a tool (Esc, errors) leaves no work file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    friend class ResultBatch;
    bool BeginAs(const std::string& target, const std::string& work);
    // The batch's steps of Finish (the batch takes the target's lock when
    // the file is added): all written; then closed and renamed over the
    // target without flush or directory sync (the batch makes them
    // durable together).
    bool Prepare();
    bool Place();
    void Drain();
    std::string target_, work_, buffer_;
    FileReplace replace_;
    int error_ = 0;
};

// Several result files of one run written together (one file per
// category code):
//
//   ResultBatch batch;
//   ResultFile* f = batch.Add("DOWNLOAD.ABC"); // nullptr: Error() tells
//   f->Line("...");
//   batch.Finish();
//
// The k-th file's work file is its ResultFile work name followed by k
// ("DOWNLOAD.$$$7"), so that targets sharing a stem never share a work
// file, and no work name is a plain 8.3 name a target could have.
//
// Add takes the target's sharing lock (86 while another program holds
// it) and keeps it to the end. Finish writes what every file still
// buffers, makes all the work files durable with one syncfs of their file system,
// makes sure that every work file still stands at its name (one read of
// the directory), then renames each over its target in the order added,
// and syncs the directory once. Each target holds its old file or its new one, whole:
// a failure before the first rename leaves every target as it was; a
// failed rename leaves the files renamed before it new and the rest old.
// Work files not put in place are removed; so are all of them when the
// batch goes out of scope unfinished.
//
// Every file keeps two descriptors open until Finish (its work file and
// its target's lock), so a batch holds at most MaxBatchFiles files.
class ResultBatch {
  public:
    static constexpr size_t MaxBatchFiles = 256;

    ResultBatch() = default;
    ~ResultBatch() { Abandon(); }
    ResultBatch(const ResultBatch&) = delete;
    ResultBatch& operator=(const ResultBatch&) = delete;

    // Begins the work file of one more target; nullptr (error set, the
    // files added before it kept) when it cannot be created or the batch
    // is full (error 78, too many handles).
    ResultFile* Add(const std::string& target);
    // Puts every file in place (see above). False with the error set.
    bool Finish();
    // Removes every work file not yet in place; no target changes.
    void Abandon();

    int Error() const { return error_; }
    // Targets that hold their new file, in order.
    const std::vector<std::string>& Placed() const { return placed_; }
    size_t Size() const { return files_.size(); }

  private:
    bool Fail(int error);
    std::vector<std::unique_ptr<ResultFile>> files_;
    std::vector<std::string> placed_;
    int error_ = 0;
};

// The work file name ResultFile uses for a target.
std::string ResultWorkName(const std::string& target);

