// A listing of any bytes, cut into records as the store loads it, through
// the sort's parse, keys and written forms: every extended line is either
// kept by exactly one entry or counted as dropped, an entry takes at most
// five, each key orders as the text it stands for, and every written line
// ends in CR LF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fms/fms_line.h"
#include "fuzz_require.h"
#include "tools/sort_parse.h"

namespace {

void WrittenLine(std::string_view text) {
    std::string line;
    AppendSortedEntryLine(line, text);
    Require(SortedEntryLineSize(text) == line.size());
    Require(line.empty() || line.compare(line.size() - 2, 2, "\r\n") == 0);
}

class Check : public SortParseSink {
  public:
    explicit Check(int d) : d_(d) {}
    void Header(int32_t, std::string_view text) override { WrittenLine(text); }
    int32_t Extended(std::string_view stored) override {
        Require(stored.size() <= static_cast<size_t>(d_ + 33));
        std::string line;
        AppendSortedExtendedLine(line, stored, d_);
        Require(line.size() == static_cast<size_t>(d_ + 38));
        return ++table_;
    }
    void Entry(int32_t, std::string_view text, char mark, const int32_t* refs, int n) override {
        Require(n >= 0 && n <= 5);
        for (int i = 0; i < n; ++i)
            Require(refs[i] > taken_ && refs[i] <= table_);
        taken_ += n;
        char key[6];
        DateKey(text, key);
        for (char c : key)
            Require(c == '~' || (c >= '0' && c <= '9'));
        Require(DateKeyNumber(text) ==
                (key[0] == '~' ? 1000000u : static_cast<uint32_t>(std::stoul(std::string(key, 6)))));
        (void)BaseNameKey(text, mark);
        if (!previous_.empty()) {
            int full = CompareAlpha(text, mark, previous_, previousMark_);
            int back = CompareAlpha(previous_, previousMark_, text, mark);
            Require((full > 0) == (back < 0) && (full == 0) == (back == 0));
            uint64_t a = AlphaPrefix(text, mark, 1), b = AlphaPrefix(previous_, previousMark_, 1);
            Require(a == b || (a > b) == (full > 0));
        }
        previous_ = std::string(text);
        previousMark_ = mark;
        WrittenLine(text);
    }
    int32_t Table() const { return table_; }
    int32_t Taken() const { return taken_; }

  private:
    int d_;
    int32_t table_ = 0, taken_ = 0;
    std::string previous_;
    char previousMark_ = ' ';
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int d = MinDescLength + data[0] % (MaxDescLength - MinDescLength + 1);
    const size_t r = RecordWidth(d);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Check check(d);
    SortParser parser(d, check);
    int32_t number = 0;
    int64_t extended = 0;
    for (size_t at = 0; at < bytes.size(); at += r) {
        std::string line = PadLine(bytes.substr(at, r));
        extended += LineKind(line) == FmsLineKind::Extended;
        parser.Line(++number, line);
    }
    parser.End();
    Require(check.Taken() + parser.Dropped() == extended && check.Taken() <= check.Table());
    return 0;
}
