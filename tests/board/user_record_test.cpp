// The 128-byte user record: encodings, display forms, the deleted record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "board/user_record.h"

namespace {

// Checks the record's encodings against bytes written out by hand, so that an error shared by a
// setter and its getter cannot hide. WithBytes plants raw bytes at an offset to test reading
// alone, while other cases go through a setter and then look at the bytes or the display form. The
// last tests cover whole-record effects: writes staying inside their field, preference bits
// passing through text, and the exact image of a deleted record.
UserRecord WithBytes(int offset, std::initializer_list<int> bytes) {
    UserRecord rec;
    for (int b : bytes)
        rec.bytes[static_cast<size_t>(offset++)] = static_cast<uint8_t>(b);
    return rec;
}

// A partial record still needs a slot, and a file of whole records gets an empty one at its end. 8
// * 128 + 44 bytes is 1068, which divided by 128 gives 8, plus one is 9.
TEST(UserRecord, SlotsAreSizeOver128PlusOne) {
    EXPECT_EQ(UserSlotCount(0), 1);
    EXPECT_EQ(UserSlotCount(127), 1);
    EXPECT_EQ(UserSlotCount(8 * 128), 9);
    EXPECT_EQ(UserSlotCount(8 * 128 + 44), 9);
}

// The bytes stand in file order: mantissa from its low byte up, then the exponent. The sign takes
// the top bit of the third byte, where the mantissa's implied leading 1 would be.
struct MbfCase {
    float value;
    uint8_t mbf[4];
};

// 12345678 is 0xBC614E; without its leading 1 bit that is 3C 61 4E, stored reversed. It lies below
// 2^24, so the exponent is 128 + 24 = 0x98.
TEST(UserRecord, MbfSinglesBothWays) {
    const MbfCase cases[] = {
        {0.0f, {0, 0, 0, 0}},
        {1.0f, {0, 0, 0x00, 0x81}},
        {-1.0f, {0, 0, 0x80, 0x81}},
        {0.5f, {0, 0, 0x00, 0x80}},
        {9999999.0f, {0x7F, 0x96, 0x18, 0x98}},
        {10000000.0f, {0x80, 0x96, 0x18, 0x98}},
        {12345678.0f, {0x4E, 0x61, 0x3C, 0x98}},
    };
    for (const MbfCase& c : cases) {
        // Starting from nines makes the 0.0 case prove that all four bytes are written.
        uint8_t got[4] = {9, 9, 9, 9};
        ASSERT_TRUE(FloatToMbf(c.value, got)) << c.value;
        EXPECT_EQ(0, std::memcmp(got, c.mbf, 4)) << c.value;
        EXPECT_EQ(MbfToFloat(c.mbf), c.value);
    }
}

TEST(UserRecord, MbfEdgesFlushOrRefuse) {
    // Exponent 0 means zero whatever the mantissa holds. 1 and 2 stand for 2^-128 and 2^-127,
    // below the smallest normal float, and are expected to read as zero too.
    for (uint8_t exponent : {0, 1, 2}) {
        const uint8_t mbf[4] = {0xFF, 0xFF, 0xFF, exponent};
        EXPECT_EQ(MbfToFloat(mbf), 0.0f) << int(exponent);
    }
    const uint8_t largest[4] = {0xFF, 0xFF, 0x7F, 0xFF};
    EXPECT_EQ(MbfToFloat(largest), std::ldexp(float(0xFFFFFF) / float(1 << 23), 126));

    uint8_t out[4] = {1, 2, 3, 4};
    // 2^127 would need exponent 127 + 129 = 256, one more than a byte holds, so 2^126 with 255 is
    // the last power of two accepted.
    for (float bad :
         {std::numeric_limits<float>::max(), std::ldexp(1.0f, 127),
          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(FloatToMbf(bad, out)) << bad;
    EXPECT_EQ(out[0], 1) << "a refused value leaves the bytes alone";
    // Too small is not an error: the value is accepted and stored as zero, unlike one that is too
    // large.
    ASSERT_TRUE(FloatToMbf(std::numeric_limits<float>::denorm_min(), out));
    EXPECT_EQ(out[3], 0);
    ASSERT_TRUE(FloatToMbf(std::ldexp(1.0f, 126), out));
    EXPECT_EQ(out[3], 255);
}

TEST(UserRecord, SingleTextAndItsDisplay) {
    struct Case {
        float value;
        const char* text;
        const char* shown;
    };
    // Seven digits stay plain and eight switch to an exponent. Each text here with a decimal point
    // displays as empty, while those without one are shown whole.
    const Case cases[] = {
        {9999999.0f, "9999999", "9999999"},
        {12345678.0f, "1.234568E+07", ""},
        {10000000.0f, "1E+07", "1E+07"},
        {0.0f, "0", "0"},
        {-61440.0f, "-61440", "-61440"},
        {0.5f, ".5", ""},
        {123.25f, "123.25", ""},
        {2e20f, "2E+20", "2E+20"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleText(c.value), c.text);
        UserRecord rec;
        ASSERT_TRUE(SetSingle(rec, UserField::BytesDownloadedTotal, c.value));
        EXPECT_EQ(DisplayForm(rec, UserField::BytesDownloadedTotal), c.shown) << c.text;
    }
}

TEST(UserRecord, PackedAndThreeByteDates) {
    // The high byte comes first: years since 1980 times two, plus the top bit of the month; then
    // the month's low three bits above five bits of day. So 20 is year 10, and 33 is 1 * 32 + 1,
    // January 1st.
    EXPECT_EQ(DisplayForm(WithBytes(58, {20, 33}), UserField::SubscriptionDate), "01-01-90");
    EXPECT_EQ(DisplayForm(WithBytes(58, {0, 33}), UserField::SubscriptionDate), "01-01-80");
    const UserDate d = GetPackedDate(WithBytes(58, {26, 195})); // 1993-06-03
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 19930603);

    UserRecord rec;
    EXPECT_TRUE(SetPackedDate(rec, 1993, 6, 3));
    EXPECT_EQ(rec.bytes[58], 26);
    EXPECT_EQ(rec.bytes[59], 195);
    EXPECT_TRUE(SetPackedDate(rec, 2107, 12, 31));
    for (auto [y, m, dd] : {std::tuple{1979, 1, 1}, {2108, 1, 1}, {1990, 13, 1}, {1990, 1, 0}})
        EXPECT_FALSE(SetPackedDate(rec, y, m, dd)) << y << "-" << m << "-" << dd;
    // Still the date stored before the loop, so the refused dates changed nothing. 2107 is 1980 +
    // 127, the most seven bits can hold.
    EXPECT_EQ(DisplayForm(rec, UserField::SubscriptionDate), "12-31-07");

    EXPECT_EQ(DisplayForm(WithBytes(119, {93, 3, 21}), UserField::DateLastDirList), "03-21-93");
    // Stored as year, month, day but shown month first. Nothing is validated: month 123 keeps its
    // last two digits, and a one-digit year is padded with a space, not a zero.
    EXPECT_EQ(DisplayForm(WithBytes(119, {5, 123, 7}), UserField::DateLastDirList), "23-07- 5");
    EXPECT_EQ(DisplayForm(UserRecord{}, UserField::DateLastDirList), "00-00- 0");
}

TEST(UserRecord, IntegerDisplayForms) {
    UserRecord rec = WithBytes(46, {0x18, 0xFC}); // Security -1000
    EXPECT_EQ(DisplayForm(rec, UserField::Security), "-1000");
    rec.bytes[53] = 2;
    EXPECT_EQ(DisplayForm(rec, UserField::GraphicsPreference), " 2");
    // The column shows 79 and negative margins, but 80 and 300 come out empty.
    for (auto [margin, shown] : {std::pair{79, "79"}, {80, ""}, {-5, "-5"}, {300, ""}}) {
        SetInt(rec, UserField::MarginWidth, margin);
        EXPECT_EQ(DisplayForm(rec, UserField::MarginWidth), shown) << margin;
    }
    SetText(rec, UserField::DateLastOn, "03-21-93 10:02");
    // Only the first nine characters are shown, so the time is cut off and the space before it
    // remains.
    EXPECT_EQ(DisplayForm(rec, UserField::DateLastOn), "03-21-93 ");
}

// Every setter touches the bytes of its own field and nothing else.
TEST(UserRecord, EachFieldWritesOnlyItsOwnBytes) {
    // The fixed seed makes a failure repeatable. Random bytes also expose a stray write of zeros,
    // which an empty record would hide.
    std::mt19937 rng(7);
    UserRecord base;
    for (uint8_t& b : base.bytes)
        b = static_cast<uint8_t>(rng());
    // The loop ends at TimeUsedLastOn, so a field added after it in the enum is not checked until
    // this bound moves.
    for (int f = 0; f <= static_cast<int>(UserField::TimeUsedLastOn); ++f) {
        const auto field = static_cast<UserField>(f);
        const UserFieldLayout layout = FieldLayout(field);
        UserRecord rec = base;
        switch (layout.encoding) {
        case UserEncoding::Text:
            SetText(rec, field, "Q");
            break;
        case UserEncoding::Integer:
        case UserEncoding::Byte:
            SetInt(rec, field, 0x5A5A);
            break;
        case UserEncoding::Single:
            ASSERT_TRUE(SetSingle(rec, field, 3.0f));
            break;
        case UserEncoding::PackedDate:
            ASSERT_TRUE(SetPackedDate(rec, 1991, 2, 3));
            break;
        default:
            continue;
        }
        for (int i = 0; i < UserRecordLength; ++i) {
            if (i >= layout.offset && i < layout.offset + layout.width) continue;
            EXPECT_EQ(rec.bytes[size_t(i)], base.bytes[size_t(i)])
                << "field " << f << " byte " << i;
        }
    }
}

TEST(UserRecord, PreferenceTextKeepsBitsTwelveToFifteen) {
    UserRecord rec = WithBytes(56, {0x03, 0xA0}); // bits 0, 1, 13, 15
    std::string text = PreferenceText(rec);
    EXPECT_EQ(text, "1010000000000011");
    // Toggle numbers are bit numbers from 0: bit 1 is set in 0xA003 and bit 2 is not. In the text
    // the highest bit comes first, so bit n is character 15 - n.
    EXPECT_EQ(ToggleDisplay(rec, 1), "1");
    EXPECT_EQ(ToggleDisplay(rec, 2), "0");
    text[15] = '0'; // bit 0 off
    text[4] = 'x';  // bit 11: anything but 1 is 0
    text[5] = '1';  // bit 10 on
    SetPreferenceText(rec, text);
    // 0xA003 loses bit 0 and gains bit 10, giving 0xA402. The mask lets the comparison hold even
    // if the 16-bit value comes back negative.
    EXPECT_EQ(GetInt(rec, UserField::PreferenceFlags) & 0xFFFF, 0xA402);
}

TEST(UserRecord, DeletedRecordBytesAndDisplay) {
    UserRecord rec;
    // Filler that occurs nowhere in the expected image, so any byte the clearing skips shows up.
    rec.bytes.fill(0x77);
    ClearAsDeleted(rec);
    std::string want = "deleted user" + std::string(19, ' ') + std::string(15, ' ');
    want += std::string("\x18\xFC", 2);
    // Explicit lengths keep the zero bytes, which would otherwise end the literal.
    want += std::string("\0\0\0\0", 4) + std::string(6, ' ') + "\x14\x21" + "  ";
    want += std::string(24 + 3 + 16 + 14, ' ') + std::string(9, '\0');
    ASSERT_EQ(want.size(), 128u);
    EXPECT_EQ(std::string(rec.bytes.begin(), rec.bytes.end()), want);

    EXPECT_EQ(DisplayForm(rec, UserField::SubscriptionDate), "01-01-90");
    EXPECT_EQ(DisplayForm(rec, UserField::DateLastDirList), "00-00- 0");
    EXPECT_EQ(DisplayForm(rec, UserField::MarginWidth), "");
    // Four spaces give exponent 0x20, that is 2^(32 - 129) times about 1.25, roughly 7.9E-30.
    for (UserField f : {UserField::FilesDownloadedToday, UserField::BytesDownloadedToday,
                        UserField::BytesDownloadedTotal, UserField::BytesUploadedTotal})
        EXPECT_EQ(DisplayForm(rec, f), "") << "blank bytes read as a tiny fraction";
}

} // namespace
