// Finding a caller in the loaded users file: a scan of the record bytes
// for the value (letters in either case, "?" any byte), each hit confirmed
// against the chosen field.
#pragma once

#include <string>

#include "board/user_file.h"

enum class UserSearchField { Name = 1, CityState, Password, Security };

struct UserFind {
    long long confirmed = -1; // the first confirmed slot, or -1
    long long lastHit = -1;   // the last slot whose bytes held the value, or -1
};

// Searches slots `from`..Count() for `value` (as typed: upper case, blanks
// trimmed; Security as its decimal text).
UserFind FindUser(const UserSlots& slots, long long from, UserSearchField field,
                  const std::string& value);
