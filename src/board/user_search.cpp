#include "board/user_search.h"

#include "console/text_utils.h"

namespace {

// The record bytes searched for: Security as its two stored bytes.
std::string SearchBytes(UserSearchField field, const std::string& value) {
    if (field != UserSearchField::Security) return value;
    const int n = TextToInt(value);
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// The field holds the value exactly as typed (case counts, "?" is itself).
bool Confirmed(const UserRecord& rec, UserSearchField field, const std::string& value) {
    switch (field) {
    case UserSearchField::Name:
        return GetText(rec, UserField::Name).find(value) != std::string::npos;
    case UserSearchField::CityState:
        return GetText(rec, UserField::CityState).find(value) != std::string::npos;
    case UserSearchField::Password:
        return GetText(rec, UserField::Password).find(value) != std::string::npos;
    default:
        return GetInt(rec, UserField::Security) == TextToInt(value);
    }
}

// The first slot from `from` on whose bytes hold the pattern, or -1.
long long ScanFrom(const UserSlots& slots, long long from, const std::string& pattern) {
    if (from < 1 || from > slots.Count()) return -1;
    long long count = slots.Count() - from;
    std::string p = pattern;
    FindRecordText(&slots.records[static_cast<size_t>(from)], UserRecordLength, count, p, true);
    return count < 0 ? -1 : from + count;
}

} // namespace

UserFind FindUser(const UserSlots& slots, long long from, UserSearchField field,
                  const std::string& value) {
    const std::string pattern = SearchBytes(field, value);
    UserFind result;
    for (long long hit = ScanFrom(slots, from, pattern); hit > 0;
         hit = ScanFrom(slots, hit + 1, pattern)) {
        result.lastHit = hit;
        if (Confirmed(slots.records[static_cast<size_t>(hit)], field, value)) {
            result.confirmed = hit;
            break;
        }
    }
    return result;
}
