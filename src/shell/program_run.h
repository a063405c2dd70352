// What one run of the program owns: the shared state (the configuration,
// CurFile, the state flags), the loaded listing, the expanded-memory pages,
// the files it holds open and the work files it made. A batch command
// builds one for each attempt; the menu program holds one for its life.
// Its end gives all of it back, on every path: the listing let go, the
// pages released, the work files it left removed, its open files (and
// their locks) closed, the shared state as the program starts. The next
// attempt starts from nothing that this one held.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ProgramRun {
public:
    // A run of one batch attempt: it owns what is made from now on.
    ProgramRun();
    // The run of the menu program, which is the whole process: it owns
    // every file and work file the process holds, and it is given back
    // by every ending of the program (EndProgram), which runs no
    // destructor.
    enum WholeProgram { ForTheProgram };
    explicit ProgramRun(WholeProgram);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Without the screen: reads the configuration file `config`, sets
    // CurFile (`listing`, or the configuration's listing) and, with UseEms
    // on, takes the expanded-memory pages for it. Empty when the run is
    // ready, else the system's text for why not (nothing is then held).
    std::string PrepareQuietly(const std::string& config, const std::string& listing);
    // Why expanded memory is not used although the configuration asks for
    // it (no driver device, a driver older than 3.2); empty otherwise. The
    // listing then lives in ordinary memory.
    const std::string& Notice() const { return notice_; }

    // Gives back everything the run holds, as its end does; once.
    void Release();

private:
    bool released_ = false;
    bool wholeProgram_ = false;
    std::vector<int> handlesBefore_;
    std::size_t workFilesBefore_ = 0;
    std::string notice_;
};
