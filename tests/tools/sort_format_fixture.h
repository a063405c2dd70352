// Shared pieces of the sort and format check tests: listing records built from their
// fields, and the listing fixture of the store tests (a scratch directory
// made current, the store in either memory mode).
#pragma once

#include "console/keys.h"
#include "fms/listing_fixture.h"

#include <string>
#include <vector>

namespace tools_test {

using listing_test::Exists;
using listing_test::In;
using listing_test::ListingTest;
using listing_test::Mode;
using listing_test::ModeName;
using listing_test::ReadAll;
using listing_test::WriteAll;

// The R bytes of an entry line as a listing file holds them.
inline std::string EntryRecord(const std::string& name, const std::string& date, int d,
                               const std::string& code = "ABC") {
    return BuildEntryLine({name, "1234", date, "about " + name, code}, d).substr(0, RecordWidth(d));
}
inline std::string ExtRecord(const std::string& text, int d) {
    return BuildExtendedLine(text, d).substr(0, RecordWidth(d));
}
// Any visible text as a record: padded or cut to W, then CR LF.
inline std::string TextRecord(const std::string& visible, int d) {
    return WithLineEnd(visible, d).substr(0, RecordWidth(d));
}

inline std::string Join(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records)
        out += r;
    return out;
}

// The lines of a file split after each CR LF (a rest without one last).
inline std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        end = end == std::string::npos ? bytes.size() : end + 2;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

} // namespace tools_test
