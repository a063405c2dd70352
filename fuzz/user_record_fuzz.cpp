// User records of any bytes: every field decodes and shows without reading
// outside the record; decoding a field and encoding the value again gives
// back its bytes wherever the encoding has one form for the value; setting
// one field (to a value taken from the input) changes no byte outside it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/user_record.h"

namespace {

constexpr int FieldCount = static_cast<int>(UserField::TimeUsedLastOn) + 1;

void Check(bool ok) {
    if (!ok) std::abort();
}

bool SameOutside(const UserRecord& a, const UserRecord& b, const UserFieldLayout& s) {
    for (int i = 0; i < UserRecordLength; ++i)
        if ((i < s.offset || i >= s.offset + s.width) && a.bytes[size_t(i)] != b.bytes[size_t(i)])
            return false;
    return true;
}

// Decode then encode: the bytes come back where the value has one form.
void RoundTrip(const UserRecord& rec, UserField field) {
    const UserFieldLayout s = FieldLayout(field);
    UserRecord again = rec;
    switch (s.encoding) {
    case UserEncoding::Text:
        SetText(again, field, GetText(rec, field));
        break;
    case UserEncoding::Integer:
    case UserEncoding::Byte:
        SetInt(again, field, GetInt(rec, field));
        break;
    case UserEncoding::Single:
        if (rec.bytes[size_t(s.offset + 3)] <= 2) return; // 0 has many forms
        Check(SetSingle(again, field, GetSingle(rec, field)));
        break;
    case UserEncoding::PackedDate: {
        const UserDate d = GetPackedDate(rec);
        if (!SetPackedDate(again, d.year, d.month, d.day)) return;
        break;
    }
    default:
        return;
    }
    Check(again.bytes == rec.bytes);
}

// Sets the field from four input bytes and decodes it again.
void SetFrom(const UserRecord& rec, UserField field, const uint8_t v[4]) {
    const UserFieldLayout s = FieldLayout(field);
    UserRecord changed = rec;
    int32_t n;
    std::memcpy(&n, v, 4);
    switch (s.encoding) {
    case UserEncoding::Text: {
        const std::string text(reinterpret_cast<const char*>(v), 4);
        SetText(changed, field, text);
        Check(GetText(changed, field).substr(0, std::min(4, s.width)) ==
              text.substr(0, size_t(std::min(4, s.width))));
        break;
    }
    case UserEncoding::Integer:
    case UserEncoding::Byte:
        SetInt(changed, field, n);
        Check(GetInt(changed, field) == (s.width == 1 ? (n & 0xFF) : int16_t(n & 0xFFFF)));
        break;
    case UserEncoding::Single: {
        float f;
        std::memcpy(&f, v, 4);
        if (SetSingle(changed, field, f))
            Check(GetSingle(changed, field) == f || std::fpclassify(f) == FP_SUBNORMAL ||
                  f == 0.0f);
        else
            Check(changed.bytes == rec.bytes);
        break;
    }
    case UserEncoding::PackedDate:
        if (SetPackedDate(changed, 1980 + v[0] % 130, v[1] % 14, v[2] % 33)) {
            const UserDate d = GetPackedDate(changed);
            Check(d.year == 1980 + v[0] % 130 && d.month == v[1] % 14 && d.day == v[2] % 33);
        } else {
            Check(changed.bytes == rec.bytes);
        }
        break;
    default:
        return;
    }
    Check(SameOutside(changed, rec, s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UserRecord rec;
    std::memcpy(rec.bytes.data(), data, std::min<size_t>(size, UserRecordLength));
    uint8_t extra[5] = {};
    if (size > UserRecordLength)
        std::memcpy(extra, data + UserRecordLength, std::min<size_t>(size - UserRecordLength, 5));

    for (int f = 0; f < FieldCount; ++f) {
        const auto field = static_cast<UserField>(f);
        (void)DisplayForm(rec, field);
        RoundTrip(rec, field);
    }
    for (int bit = 0; bit < 12; ++bit)
        (void)ToggleDisplay(rec, bit);
    UserRecord prefs = rec;
    SetPreferenceText(prefs, PreferenceText(rec));
    Check(prefs.bytes == rec.bytes);

    SetFrom(rec, static_cast<UserField>(extra[0] % FieldCount), extra + 1);

    UserRecord gone = rec;
    ClearAsDeleted(gone);
    for (int f = 0; f < FieldCount; ++f)
        (void)DisplayForm(gone, static_cast<UserField>(f));
    return 0;
}
