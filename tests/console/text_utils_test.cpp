/*
 * Checks the text, search, byte moving and record sorting helpers, mostly with small inputs whose
 * results can be worked out by hand. The record search and the byte count are also compared with
 * simple loops over many generated inputs, and the sort is run on large arrays in awkward orders.
 * Random generators have fixed seeds, so a failing round comes up again on the next run. Records
 * are flat byte arrays of fixed length, with keys stored little-endian at a given offset.
 */
#include "console/text_utils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Spaces are skipped even between digits, so " 12 3x" gives 123, and the first other character
// after the digits ends the number. The result wraps to a signed 16-bit value: 32768 becomes
// -32768, and 65537 - 65536 leaves 1. 10^20 is a multiple of 65536, which is why one less has all
// low bits set.
TEST(TextToInt, ParsesTheWayEveryNumericFieldDoes) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {" 12 3x", 123}, {"-45", -45}, {"abc", 0},   {"+7", 7},        {"", 0},
        {"   ", 0},      {"-", 0},     {"32767", 32767}, {"-32768", -32768},
        {"32768", -32768}, {"65537", 1},
        {"99999999999999999999", -1}, // 10^20 - 1, low 16 bits all ones
        {"12-3", 12},    {"0007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(BlankHandling, BlanksAndNulsCount) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("   "));
    // A NUL counts as a blank. The explicit length is needed to get it into the string, as a plain
    // literal would stop there.
    EXPECT_TRUE(IsBlank(std::string(" \0 ", 3)));
    EXPECT_FALSE(IsBlank(" a"));
    EXPECT_EQ(LeadingBlanks(std::string(" \0 x ", 5)), 3);
    EXPECT_EQ(LeadingBlanks("x "), 0);
    EXPECT_EQ(LeadingBlanks("  "), 2);
}

TEST(BlankHandling, RemoveBlanksKeepsQuotedBlanks) {
    std::string t = "A B \"C D\" E";
    RemoveBlanks(t);
    EXPECT_EQ(t, "AB\"C D\"E");
    // A quote that is never closed protects the rest of the text: the blank before it goes, the
    // one after it stays.
    std::string open = "a \"b c";
    RemoveBlanks(open);
    EXPECT_EQ(open, "a\"b c");
    std::string r = "a.b.c";
    ReplaceChar(r, '.', '-');
    EXPECT_EQ(r, "a-b-c");
}

TEST(CharacterSets, PositionsCountFromOne) {
    EXPECT_EQ(FirstOfSet(1, "C:\\DIR\\X.TXT", "\\:"), 2);
    EXPECT_EQ(FirstOfSet(3, "C:\\DIR\\X.TXT", "\\:"), 3);
    // The start is 1-based, and the result counts from the beginning of the text, not from the
    // start: searching from 4 finds the second backslash at 7. No match gives 0, and a start of 0
    // works like 1.
    EXPECT_EQ(FirstOfSet(4, "C:\\DIR\\X.TXT", "\\:"), 7);
    EXPECT_EQ(FirstOfSet(8, "C:\\DIR\\X.TXT", "\\:"), 0);
    EXPECT_EQ(FirstOfSet(100, "abc", "c"), 0);
    EXPECT_EQ(FirstOfSet(0, "abc", "a"), 1);
    EXPECT_EQ(FirstOfSet(1, "abc", ""), 0);
    EXPECT_EQ(CountOfSet("C:\\DIR\\X.TXT", "\\:."), 4);
    EXPECT_EQ(FirstCode(""), -1);
    EXPECT_EQ(FirstCode("\xE9x"), 0xE9);
}

TEST(CountWild, CountsWithoutOverlap) {
    // '?' stands for any one character, and the search goes on behind a match. After the first
    // "ABA" just "BAB" is left, so the overlapping match at the third character is not counted.
    EXPECT_EQ(CountWild("ABABAB", "A?A"), 1);
    EXPECT_EQ(CountWild("ABCABC", "?B"), 2);
    EXPECT_EQ(CountWild("AAAA", "AA"), 2);
    EXPECT_EQ(CountWild("AB", "ABC"), 0);
    EXPECT_EQ(CountWild("AB", ""), 0);
}

TEST(FindRecordText, SearchesCountPlusOneRecords) {
    const char records[] = "AAAAAAAA"
                           "BBBBBBBB"
                           "FILE.ZIP";
    std::string pattern = "?ZIP";
    // On entry count is the index of the last record to search, so 2 means three records. On
    // return it is the 0-based index of the first record that matches, or -1. It must therefore be
    // set again before the next call.
    long long count = 2;
    FindRecordText(records, 8, count, pattern, false);
    EXPECT_EQ(count, 2);

    count = 0;
    FindRecordText(records, 8, count, pattern, false);
    EXPECT_EQ(count, -1);

    pattern = "b";
    count = 2;
    FindRecordText(records, 8, count, pattern, true);
    EXPECT_EQ(count, 1);
    // When case is ignored, the caller's pattern itself is turned into capitals.
    EXPECT_EQ(pattern, "B");

    pattern = "file";
    count = 2;
    FindRecordText(records, 8, count, pattern, false);
    EXPECT_EQ(count, -1);

    pattern = "LE.ZIP.";
    count = 2;
    FindRecordText(records, 8, count, pattern, false);
    EXPECT_EQ(count, -1) << "a match must not run into the next record";
}

TEST(FindRecordText, FindsPastThe16BitLimit) {
    const int n = 70000;
    std::vector<char> recs(static_cast<std::size_t>(n) * 4, 'x');
    // The one match sits in the last record, index 69999, which a 16-bit index could not hold. It
    // starts at the record's second byte, so matches need not begin at the record start.
    std::memcpy(&recs[static_cast<std::size_t>(n - 1) * 4], "ab?d", 4);
    std::string pattern = "B?D";
    long long count = n - 1;
    FindRecordText(recs.data(), 4, count, pattern, true);
    EXPECT_EQ(count, n - 1);
}

TEST(MoveBytes, OverlapStaysIntact) {
    for (bool backward : {true, false}) {
        char area[16] = "0123456789ABCDE";
        // Source first, then destination. Here the destination lies above the source, and a plain
        // byte-by-byte copy from the front would read bytes it had already overwritten and repeat
        // "01". The result must be the same for both values of backward.
        MoveBytes(area, area + 2, 10, backward);
        EXPECT_EQ(std::string(area, 12), "010123456789") << backward;
        char down[16] = "0123456789ABCDE";
        MoveBytes(down + 2, down, 10, backward);
        // The ten moved bytes are "23456789AB"; the final "AB" is the old content of places 10 and
        // 11, which the move does not reach.
        EXPECT_EQ(std::string(down, 12), "23456789ABAB") << backward;
    }
}

// Records of 6 bytes: a 2-byte tag and a 4-byte key area.
std::vector<unsigned char> Int16Records(const std::vector<int16_t>& keys) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Going through uint16_t gives the two's complement bytes: -3 is 0xFFFD, stored as FD FF.
        uint16_t v = static_cast<uint16_t>(keys[i]);
        unsigned char rec[6] = {static_cast<unsigned char>('a' + i), '.',
                                static_cast<unsigned char>(v & 0xFF),
                                static_cast<unsigned char>(v >> 8), 0, 0};
        out.insert(out.end(), rec, rec + 6);
    }
    return out;
}

// Reads the keys back from bytes 2 and 3 of each record, low byte first; the reverse of
// Int16Records.
std::vector<int16_t> Int16Keys(const std::vector<unsigned char>& recs) {
    std::vector<int16_t> out;
    for (std::size_t i = 0; i + 6 <= recs.size(); i += 6)
        out.push_back(static_cast<int16_t>(recs[i + 2] | (recs[i + 3] << 8)));
    return out;
}

TEST(SortRecords, Int16KeysAndWholeRecordsMove) {
    auto recs = Int16Records({5, -3, 2});
    // Arguments after the count: descending, record length 6, key offset 2, key type. The tags
    // checked below show that the whole record moved with its key: a, c, b for 5, 2, -3.
    SortRecords(recs.data(), 3, true, 6, 2, KeyInt16);
    EXPECT_EQ(Int16Keys(recs), (std::vector<int16_t>{5, 2, -3}));
    EXPECT_EQ(recs[0], 'a');
    EXPECT_EQ(recs[6], 'c');
    EXPECT_EQ(recs[12], 'b');
    SortRecords(recs.data(), 3, false, 6, 2, KeyInt16);
    EXPECT_EQ(Int16Keys(recs), (std::vector<int16_t>{-3, 2, 5}));
}

TEST(SortRecords, FewRecordsOrBadKeyLeaveTheArray) {
    auto recs = Int16Records({5, -3, 2});
    const auto before = recs;
    SortRecords(recs.data(), 1, false, 6, 2, KeyInt16);
    SortRecords(recs.data(), 0, false, 6, 2, KeyInt16);
    // Offset 4 plus a 4-byte key ends at 8, beyond the 6-byte record.
    SortRecords(recs.data(), 3, false, 6, 4, KeyInt32); // key runs past the record
    SortRecords(recs.data(), 3, false, 6, 0, -9);
    EXPECT_EQ(recs, before);
}

TEST(SortRecords, TextKeysCompareAsUnsignedBytes) {
    // Capitals before small letters, code 233 after both; the rest of each
    // record travels with its key.
    std::string recs = "b1\xE9"
                       "2a3B4";
    // A positive key type is the length of a text key, here one byte at offset 0 of 2-byte
    // records.
    SortRecords(recs.data(), 4, false, 2, 0, 1);
    // The literal is split because "\xE92" would be read as a single hex escape.
    EXPECT_EQ(recs, "B4a3b1\xE9"
                    "2");
}

// Copies the value bytewise, so the destination needs no alignment for T.
template <typename T> void PutLE(unsigned char* p, T v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T)); // the test machine is little-endian
    std::memcpy(p, bytes, sizeof(T));
}

TEST(SortRecords, WideAndFloatKeys) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int. The
    // values of 70000 would be out of order if just 16 bits were compared.
    const int32_t ints[] = {70000, -70000, 0, 2147483647, -2147483647 - 1};
    unsigned char r32[5 * 4];
    for (int i = 0; i < 5; ++i) PutLE(r32 + 4 * i, ints[i]);
    SortRecords(r32, 5, false, 4, 0, KeyInt32);
    int32_t got[5];
    std::memcpy(got, r32, sizeof got);
    EXPECT_EQ(std::vector<int32_t>(got, got + 5),
              (std::vector<int32_t>{-2147483647 - 1, -70000, 0, 70000, 2147483647}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so a plain less-than gives the sort no consistent order.
    // The expected rule is that NaNs come after all numbers, even 1e300, when ascending. They are
    // checked with isnan because NaN does not equal itself.
    const double ds[] = {1.5, nan, -2.25, 1e300, nan, 0.0};
    unsigned char r64[6 * 8];
    for (int i = 0; i < 6; ++i) PutLE(r64 + 8 * i, ds[i]);
    SortRecords(r64, 6, false, 8, 0, KeyFloat64);
    double d[6];
    std::memcpy(d, r64, sizeof d);
    EXPECT_EQ(d[0], -2.25);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[2], 1.5);
    EXPECT_EQ(d[3], 1e300);
    EXPECT_TRUE(std::isnan(d[4]) && std::isnan(d[5]));

    const float fs[] = {3.5f, -1.0f, 2.0f};
    unsigned char r[3 * 4];
    for (int i = 0; i < 3; ++i) PutLE(r + 4 * i, fs[i]);
    SortRecords(r, 3, true, 4, 0, KeyFloat32);
    float f[3];
    std::memcpy(f, r, sizeof f);
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{3.5f, 2.0f, -1.0f}));
}

// Large inputs in the shapes that make a naive quicksort quadratic: sorted,
// reversed, all equal, few distinct keys; past 32767 records. Each result is
// checked for order and for holding the same records as before.
TEST(SortRecords, LargeAdversarialInputs) {
    const int n = 200000;
    std::mt19937 rng(7);
    for (int shape = 0; shape < 5; ++shape) {
        std::vector<unsigned char> recs(static_cast<std::size_t>(n) * 8);
        for (int i = 0; i < n; ++i) {
            int32_t key = shape == 0   ? i
                          : shape == 1 ? n - i
                          : shape == 2 ? 42
                          : shape == 3 ? static_cast<int32_t>(rng() % 3)
                                       : static_cast<int32_t>(rng());
            PutLE(&recs[static_cast<std::size_t>(i) * 8], key);
            // The original index travels behind the key. After the sort, n tags that are all in
            // range and all different prove that no record was lost or doubled.
            PutLE(&recs[static_cast<std::size_t>(i) * 8 + 4], static_cast<int32_t>(i));
        }
        SortRecords(recs.data(), n, false, 8, 0, KeyInt32);
        std::vector<bool> seen(n);
        int32_t prev = std::numeric_limits<int32_t>::min();
        for (int i = 0; i < n; ++i) {
            int32_t key, tag;
            std::memcpy(&key, &recs[static_cast<std::size_t>(i) * 8], 4);
            std::memcpy(&tag, &recs[static_cast<std::size_t>(i) * 8 + 4], 4);
            ASSERT_LE(prev, key) << "shape " << shape << " at " << i;
            ASSERT_TRUE(tag >= 0 && tag < n && !seen[tag]) << "shape " << shape;
            seen[tag] = true;
            prev = key;
        }
    }
}

} // namespace

// The one-pass search against a plain scan of every record at every
// place, on random records over a small alphabet (many near matches,
// matches across record boundaries, "?" anywhere in the pattern).
TEST(FindRecordText, AgreesWithAPlainScan) {
    std::mt19937 rng(11);
    // The length 7 keeps the NUL and the space behind it in the alphabet.
    const std::string alphabet("aAbB?\0 ", 7);
    auto pick = [&] { return alphabet[rng() % alphabet.size()]; };
    for (int round = 0; round < 3000; ++round) {
        const int length = 1 + int(rng() % 9), count = 1 + int(rng() % 6);
        std::string records(size_t(length * count), ' ');
        for (char& c : records) c = pick();
        // Patterns have 0 to 4 characters and records 1 to 9, so a pattern can be longer than a
        // record; the plain scan then has no place to try and want stays -1.
        std::string pattern(rng() % 5, ' ');
        for (char& c : pattern) c = pick();
        const bool ignoreCase = rng() % 2;
        // The scan needs its own copy in capitals, since FindRecordText is given pattern to
        // change. A '?' in a record is ordinary data; just the one in the pattern matches
        // anything.
        std::string p = pattern;
        if (ignoreCase)
            for (char& c : p) c = char(std::toupper(static_cast<unsigned char>(c)));
        long long want = -1;
        for (int r = 0; r < count && want < 0; ++r)
            for (int at = 0; at + int(p.size()) <= length && want < 0; ++at) {
                bool same = true;
                for (size_t k = 0; k < p.size() && same; ++k) {
                    char c = records[size_t(r * length + at) + k];
                    if (ignoreCase) c = char(std::toupper(static_cast<unsigned char>(c)));
                    same = p[k] == '?' || c == p[k];
                }
                if (same) want = r;
            }
        // Passed as the last index to search, not as the number of records.
        long long got = count - 1;
        FindRecordText(records.data(), length, got, pattern, ignoreCase);
        ASSERT_EQ(got, want) << "round " << round;
    }
}

// The byte count agrees with a plain count at every length and alignment
// around its vector widths, and past the 255 steps its counters take
// before they are summed.
TEST(CountByteTest, AgreesWithAPlainCount) {
    std::mt19937 random(7);
    std::string data(40000, ' ');
    for (char& c : data)
        c = random() % 4 == 0 ? '\r' : static_cast<char>('a' + random() % 3);
    // 16337 matching bytes: two full runs of 255 steps of 32 bytes and a tail of 17. An 8-bit
    // counter that took one more step before being summed would go from 255 to 0 and lose 256
    // matches.
    std::string allMatch(255 * 32 * 2 + 17, '\r');
    auto plain = [](const char* p, size_t n, char v) {
        long long k = 0;
        for (size_t i = 0; i < n; ++i)
            k += p[i] == v;
        return k;
    };
    // The largest offset and size together reach 39031, within the 40000 bytes of data.
    for (size_t offset : {0, 1, 7, 31}) {
        for (size_t size : {0, 1, 15, 16, 31, 32, 33, 63, 64, 100, 8191, 8192, 8193, 39000})
            EXPECT_EQ(CountByte(data.data() + offset, size, '\r'), plain(data.data() + offset, size, '\r'))
                << offset << " " << size;
    }
    EXPECT_EQ(CountByte(allMatch.data(), allMatch.size(), '\r'), static_cast<long long>(allMatch.size()));
    EXPECT_EQ(CountByte(allMatch.data(), allMatch.size(), '\n'), 0);
    // Code 255 is negative where char is signed, and must still be found.
    EXPECT_EQ(CountByte("\xff\xff", 2, '\xff'), 2);
}
