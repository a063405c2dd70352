#include "board/user_record.h"
#include "platform/text_basics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by the numeric value of UserField, so the rows must stay in the order of that enum. Each
// offset is the previous offset plus its width (31 + 15 = 46), and the last row ends at 126 + 2 =
// 128.
constexpr UserFieldLayout Layouts[] = {
    {0, 31, UserEncoding::Text},           // Name
    {31, 15, UserEncoding::Text},          // Password
    {46, 2, UserEncoding::Integer},        // Security
    {48, 2, UserEncoding::Integer},        // TimesLoggedOn
    {50, 2, UserEncoding::Integer},        // LastMessageRead
    {52, 1, UserEncoding::Text},           // ProtocolPreference
    {53, 1, UserEncoding::Byte},           // GraphicsPreference
    {54, 2, UserEncoding::Integer},        // MarginWidth
    {56, 2, UserEncoding::Integer},        // PreferenceFlags
    {58, 2, UserEncoding::PackedDate},     // SubscriptionDate
    {60, 1, UserEncoding::Byte},           // PageLength
    {61, 1, UserEncoding::Text},           // WhoEchos
    {62, 24, UserEncoding::Text},          // CityState
    {86, 3, UserEncoding::Raw},            // Spare
    {89, 4, UserEncoding::Single},         // FilesDownloadedToday
    {93, 4, UserEncoding::Single},         // BytesDownloadedToday
    {97, 4, UserEncoding::Single},         // BytesDownloadedTotal
    {101, 4, UserEncoding::Single},        // BytesUploadedTotal
    {105, 14, UserEncoding::Text},         // DateLastOn
    {119, 3, UserEncoding::ThreeByteDate}, // DateLastDirList
    {122, 2, UserEncoding::Integer},       // FilesDownloadedTotal
    {124, 2, UserEncoding::Integer},       // FilesUploadedTotal
    {126, 2, UserEncoding::Integer},       // TimeUsedLastOn
};

const uint8_t* At(const UserRecord& rec, UserField f) {
    return rec.bytes.data() + FieldLayout(f).offset;
}
uint8_t* At(UserRecord& rec, UserField f) {
    return rec.bytes.data() + FieldLayout(f).offset;
}

// Keeps the last two digits, so a full year can be passed: 1990 gives "90", 5 gives "05".
std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

// The exponent form of BASIC: the significant digits with a point after
// the first, then E, the sign and at least two exponent digits.
std::string ExponentForm(const std::string& digits, int exponent) {
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

// Fixed form: the digits with the point placed for 10^exponent of the first.
std::string FixedForm(const std::string& digits, int exponent) {
    if (exponent < 0) return WithBefore('.', std::string(static_cast<size_t>(-exponent - 1), '0') + digits);
    const auto whole = static_cast<size_t>(exponent + 1);
    if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
    return digits.substr(0, whole) + "." + digits.substr(whole);
}

} // namespace

UserFieldLayout FieldLayout(UserField field) {
    return Layouts[static_cast<int>(field)];
}

long long UserSlotCount(long long fileSize) {
    // A negative size counts as an empty file, which still has one slot. 300 bytes give 300 / 128
    // = 2 whole records and so 3 slots.
    return (fileSize < 0 ? 0 : fileSize / UserRecordLength) + 1;
}

// ---- Field access ----

std::string GetText(const UserRecord& rec, UserField field) {
    // The explicit length keeps trailing blanks and zero bytes, so the result has exactly the
    // field's width.
    return std::string(reinterpret_cast<const char*>(At(rec, field)),
                       static_cast<size_t>(FieldLayout(field).width));
}

void SetText(UserRecord& rec, UserField field, const std::string& text) {
    uint8_t* p = At(rec, field);
    const int width = FieldLayout(field).width;
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<size_t>(i) < text.size()
                   ? static_cast<uint8_t>(text[static_cast<size_t>(i)])
                   : uint8_t{' '};
}

int GetInt(const UserRecord& rec, UserField field) {
    const uint8_t* p = At(rec, field);
    if (FieldLayout(field).width == 1) return p[0];
    // The cast through int16_t restores the sign: bytes 18 FC (hex) form FC18, which reads as
    // -1000. One-byte fields return above as 0 to 255.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void SetInt(UserRecord& rec, UserField field, int value) {
    uint8_t* p = At(rec, field);
    p[0] = static_cast<uint8_t>(value & 0xFF);
    // The width test keeps a byte field from spilling over: GraphicsPreference at 53 is followed
    // directly by MarginWidth at 54.
    if (FieldLayout(field).width == 2) p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

float MbfToFloat(const uint8_t mbf[4]) {
    // The MBF exponent is biased by 129 and the IEEE one by 127, hence the subtraction of 2 below.
    // Exponent bytes up to 2 would leave no normal IEEE exponent, so they read as 0. Bytes 00 00
    // 00 81 (hex) give 129 - 2 = 127, the value 1.
    if (mbf[3] <= 2) return 0.0f;
    const uint32_t bits = (static_cast<uint32_t>(mbf[2] & 0x80) << 24) |
                          (static_cast<uint32_t>(mbf[3] - 2) << 23) |
                          (static_cast<uint32_t>(mbf[2] & 0x7F) << 16) |
                          (static_cast<uint32_t>(mbf[1]) << 8) | mbf[0];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool FloatToMbf(float value, uint8_t mbf[4]) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // Adding 2 to 254 or more would not fit the exponent byte. 253 is the largest that does,
    // stored as 255.
    if (exponent >= 254) return false;
    if (exponent == 0) {
        mbf[0] = mbf[1] = mbf[2] = mbf[3] = 0;
        return true;
    }
    mbf[0] = static_cast<uint8_t>(bits & 0xFF);
    mbf[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
    // The sign moves from bit 31 to bit 7 of this byte; the 7F mask drops the lowest IEEE exponent
    // bit, which would otherwise land there.
    mbf[2] = static_cast<uint8_t>(((bits >> 24) & 0x80) | ((bits >> 16) & 0x7F));
    mbf[3] = static_cast<uint8_t>(exponent + 2);
    return true;
}

float GetSingle(const UserRecord& rec, UserField field) {
    return MbfToFloat(At(rec, field));
}

bool SetSingle(UserRecord& rec, UserField field, float value) {
    return FloatToMbf(value, At(rec, field));
}

UserDate GetPackedDate(const UserRecord& rec) {
    const uint8_t* p = At(rec, UserField::SubscriptionDate);
    // The month is split across the bytes: its top bit is the lowest bit of the first, the other
    // three lead the second. Bytes 27 and 143 give 1993, 1 * 8 + 4 = 12 and 15. Nothing is
    // range-checked, so a month of 0 or a day of 0 can come back.
    return {p[0] / 2 + 1980, (p[0] % 2) * 8 + p[1] / 32, p[1] % 32};
}

bool SetPackedDate(UserRecord& rec, int year, int month, int day) {
    // 2107 is the last year that fits: 127 * 2 + 1 = 255.
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    uint8_t* p = At(rec, UserField::SubscriptionDate);
    p[0] = static_cast<uint8_t>((year - 1980) * 2 + month / 8);
    p[1] = static_cast<uint8_t>((month % 8) * 32 + day);
    return true;
}

UserDate GetDirListDate(const UserRecord& rec) {
    const uint8_t* p = At(rec, UserField::DateLastDirList);
    return {p[0], p[1], p[2]};
}

// ---- Preference bits ----

std::string PreferenceText(const UserRecord& rec) {
    // The unsigned cast matters when bit 15 is set, because GetInt then returns a negative number.
    const auto flags = static_cast<uint16_t>(GetInt(rec, UserField::PreferenceFlags));
    std::string text(16, '0');
    for (int k = 0; k < 16; ++k)
        if (flags & (1u << k)) text[static_cast<size_t>(15 - k)] = '1';
    return text;
}

void SetPreferenceText(UserRecord& rec, const std::string& text) {
    // Starts from zero and replaces all sixteen bits, so a caller changing one toggle must pass
    // the other digits along as PreferenceText gave them.
    unsigned flags = 0;
    for (int k = 0; k < 16; ++k) {
        const auto at = static_cast<size_t>(15 - k);
        // Positions count from the left, and missing characters mean 0: the text "1" alone sets
        // bit 15.
        if (at < text.size() && text[at] == '1') flags |= 1u << k;
    }
    SetInt(rec, UserField::PreferenceFlags, static_cast<int>(flags));
}

// ---- Display forms ----

std::string SingleText(float value) {
    if (value == 0.0f || std::isnan(value)) return "0";
    if (std::isinf(value)) return value < 0 ? "-1.701412E+38" : "1.701412E+38";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(value)));
    // The buffer has the form d.dddddde+XX, so the digits are character 0 and characters 2 to 7,
    // and the exponent starts at 9. It is read after rounding, so a carry is already included.
    std::string digits = std::string(buf, 1) + std::string(buf + 2, 6);
    const int exponent = std::atoi(buf + 9);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // For 0.05 the digits are "5" and the exponent -2, giving 2 places and the fixed form .05.
    // Digits 1234568 with exponent -3 need 9 places, so they take the exponent form.
    const int places = -exponent - 1 + static_cast<int>(digits.size()); // after the point
    const bool fixed = exponent >= 0 ? exponent < 7 : places <= 7;
    const std::string text = fixed ? FixedForm(digits, exponent) : ExponentForm(digits, exponent);
    return value < 0 ? "-" + text : text;
}

// Text fields as stored (DateLastOn only its first 9 characters);
// integers in decimal, GraphicsPreference with the leading blank of a
// positive number; singles blank when their text holds a decimal point;
// MarginWidth blank from 80 on; the dates as MM-DD-YY (the three-byte
// date's year as the last two characters of " " + its decimal value).
std::string DisplayForm(const UserRecord& rec, UserField field) {
    switch (field) {
    case UserField::DateLastOn:
        return GetText(rec, field).substr(0, 9);
    case UserField::GraphicsPreference:
        return WithBefore(' ', std::to_string(GetInt(rec, field)));
    case UserField::MarginWidth: {
        const int margin = GetInt(rec, field);
        return margin < 80 ? std::to_string(margin) : "";
    }
    case UserField::SubscriptionDate: {
        const UserDate d = GetPackedDate(rec);
        return TwoDigits(d.month) + "-" + TwoDigits(d.day) + "-" + TwoDigits(d.year);
    }
    case UserField::DateLastDirList: {
        const UserDate d = GetDirListDate(rec);
        const std::string year = WithBefore(' ', std::to_string(d.year));
        return TwoDigits(d.month) + "-" + TwoDigits(d.day) + "-" + year.substr(year.size() - 2);
    }
    default:
        break;
    }
    switch (FieldLayout(field).encoding) {
    case UserEncoding::Integer:
    case UserEncoding::Byte:
        return std::to_string(GetInt(rec, field));
    case UserEncoding::Single: {
        std::string text = SingleText(GetSingle(rec, field));
        return text.find('.') == std::string::npos ? text : "";
    }
    default:
        return GetText(rec, field);
    }
}

std::string ToggleDisplay(const UserRecord& rec, int bit) {
    return (GetInt(rec, UserField::PreferenceFlags) >> bit) & 1 ? "1" : "0";
}

// ---- The deleted record ----

void ClearAsDeleted(UserRecord& rec) {
    // Must come first, as it overwrites the whole record. Singles left as blanks hold a tiny
    // nonzero value whose text has a point, so DisplayForm shows them empty; a blank MarginWidth
    // reads 8224 and is hidden too.
    rec.bytes.fill(' ');
    SetText(rec, UserField::Name, "deleted user");
    SetInt(rec, UserField::Security, -1000);
    SetInt(rec, UserField::TimesLoggedOn, 0);
    SetInt(rec, UserField::LastMessageRead, 0);
    SetPackedDate(rec, 1990, 1, 1);
    // These get binary zeros because a two-byte integer left as blanks would read 8224.
    for (UserField f : {UserField::DateLastDirList, UserField::FilesDownloadedTotal,
                        UserField::FilesUploadedTotal, UserField::TimeUsedLastOn}) {
        const UserFieldLayout s = FieldLayout(f);
        std::memset(rec.bytes.data() + s.offset, 0, static_cast<size_t>(s.width));
    }
}
