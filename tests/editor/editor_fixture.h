// Small listings for the editor's scenario tests. Everything here runs in
// the scenario's child: it writes a listing into the working directory and
// loads it into the store, in ordinary or expanded memory.
#pragma once

#include <string>
#include <vector>

#include "support/scenario.h"

namespace fixture {

constexpr int D = 44; // description length of every fixture listing

// The lines of a listing, without their line ends.
std::string Entry(const std::string& name, const std::string& size, const std::string& date,
                  const std::string& desc, const std::string& code = "GA ");
std::string Ext(const std::string& text);
std::string Comment(const std::string& text);

// A listing of `count` entries named F0000001.ZIP .. dated in order.
std::vector<std::string> NumberedEntries(int count);

// Sets the shared state for a listing test (attributes, description
// length, menus), writes the lines to LISTING.FMS and loads it.
void Load(const std::vector<std::string>& lines, bool ems);

// The same for a listing file given byte for byte (misaligned or odd
// lines).
void LoadRaw(const std::string& bytes, bool ems, int descLength = D);

// The loaded listing, one line a report-line: each line's text with its
// trailing blanks and line end removed, lines joined by '\n'.
std::string ListingText();
// The file as written on disk, the same way.
std::string FileText(const std::string& name);

// A fresh directory for one scenario, removed with its files afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path_; }
    ScenarioOptions Options() const { return ScenarioOptions{path_, {}, {}}; }

  private:
    std::string path_;
};

} // namespace fixture
