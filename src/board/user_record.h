// The board's users file: one 128-byte UserRecord per caller, no header.
// Record n (from 1) is bytes (n - 1) * 128 .. n * 128 - 1. The editor works
// with size / 128 + 1 slots: the last one lies after the last whole record
// (zeros, or the start of a partial record), and writing it adds a record.
//
//   offset width field                  encoding
//        0    31 Name                   text, blank-padded
//       31    15 Password               text
//       46     2 Security               integer
//       48     2 TimesLoggedOn          integer  -+
//       50     2 LastMessageRead        integer   |
//       52     1 ProtocolPreference     character |
//       53     1 GraphicsPreference     byte      | one block of 14 bytes,
//       54     2 MarginWidth            integer   | blanked as a unit on
//       56     2 PreferenceFlags        bit set   | delete
//       58     2 SubscriptionDate       packed date
//       60     1 PageLength             byte      |
//       61     1 WhoEchos               character-+
//       62    24 CityState              text
//       86     3 Spare                  not interpreted
//       89     4 FilesDownloadedToday   MBF single
//       93     4 BytesDownloadedToday   MBF single
//       97     4 BytesDownloadedTotal   MBF single
//      101     4 BytesUploadedTotal     MBF single
//      105    14 DateLastOn             text
//      119     3 DateLastDirList        three bytes: year of century, month, day
//      122     2 FilesDownloadedTotal   integer
//      124     2 FilesUploadedTotal     integer
//      126     2 TimeUsedLastOn         integer
//
// Integer: 16-bit two's complement, least significant byte first. MBF
// single: bytes 0-2 the 23 fraction bits (byte 0 lowest), the sign in the
// top bit of byte 2, byte 3 the exponent (0 = the value 0); the value is
// (1 + fraction / 2^23) * 2^(exponent - 129). Packed date: the DOS date
// word (year - 1980 in bits 15-9, month in 8-5, day in 4-0) stored most
// significant byte first. PreferenceFlags bits 0-11 are the twelve toggles
// of the editor; bits 12-15 are never changed.
//
// A record is kept as its raw bytes: every access reads or writes only the
// bytes of its own field, so fields this program does not interpret pass
// through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int UserRecordLength = 128;

struct UserRecord {
    std::array<uint8_t, UserRecordLength> bytes{};
};

// The fields of a record, in the order of the layout above.
enum class UserField {
    Name,
    Password,
    Security,
    TimesLoggedOn,
    LastMessageRead,
    ProtocolPreference,
    GraphicsPreference,
    MarginWidth,
    PreferenceFlags,
    SubscriptionDate,
    PageLength,
    WhoEchos,
    CityState,
    Spare,
    FilesDownloadedToday,
    BytesDownloadedToday,
    BytesDownloadedTotal,
    BytesUploadedTotal,
    DateLastOn,
    DateLastDirList,
    FilesDownloadedTotal,
    FilesUploadedTotal,
    TimeUsedLastOn,
};

enum class UserEncoding { Text, Integer, Byte, Single, PackedDate, ThreeByteDate, Raw };

struct UserFieldLayout {
    int offset;
    int width;
    UserEncoding encoding;
};

UserFieldLayout FieldLayout(UserField field);

// Slots for a users file of `fileSize` bytes: size / 128 + 1.
long long UserSlotCount(long long fileSize);

// ---- Field access by encoding ----

std::string GetText(const UserRecord& rec, UserField field);
// The text cut or blank-padded to the field's width.
void SetText(UserRecord& rec, UserField field, const std::string& text);
int GetInt(const UserRecord& rec, UserField field);       // integer or byte fields
void SetInt(UserRecord& rec, UserField field, int value); // low 16 (or 8) bits

// MBF singles. A value whose exponent byte is 0, 1 or 2 reads as 0.
float MbfToFloat(const uint8_t mbf[4]);
// False (and `mbf` untouched) when the value lies beyond the MBF range
// (the largest IEEE binade, infinities, not-a-number); zero and denormal
// values give four zero bytes.
bool FloatToMbf(float value, uint8_t mbf[4]);
float GetSingle(const UserRecord& rec, UserField field);
bool SetSingle(UserRecord& rec, UserField field, float value);

struct UserDate {
    int year, month, day; // the packed date's year in full; the three-byte date's year byte
};
UserDate GetPackedDate(const UserRecord& rec);
// False (record untouched) for a year outside 1980-2107, a month outside
// 1-12 or a day outside 1-31.
bool SetPackedDate(UserRecord& rec, int year, int month, int day);
UserDate GetDirListDate(const UserRecord& rec);

// ---- Preference bits ----

// Sixteen digits 0/1, most significant bit first: bit k is character 16 - k.
std::string PreferenceText(const UserRecord& rec);
// Sets exactly the bits whose character is the digit 1.
void SetPreferenceText(UserRecord& rec, const std::string& text);

// ---- Display forms ----

// BASIC's text of a single: at most seven significant digits, no leading
// blank; integral values below 10 000 000 plain, others with a decimal
// point or in exponent form (1E+07, 1.234568E+07).
std::string SingleText(float value);
// What the editor shows for a field (see the display rules in the .cpp).
std::string DisplayForm(const UserRecord& rec, UserField field);
// Bit `bit` (0-11) of PreferenceFlags as "0" or "1".
std::string ToggleDisplay(const UserRecord& rec, int bit);

// ---- The deleted record ----

void ClearAsDeleted(UserRecord& rec);
