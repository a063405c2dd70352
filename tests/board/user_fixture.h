// Small users files for the user editor's tests, made record by record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/user_editor.h"
#include "board/user_record.h"
#include "console/app_state.h"

namespace users {

// Builds users files in memory and starts the editor on them. A Caller becomes a filled record
// through Record, Bytes turns it into raw text, and File joins such texts without separators, so
// the third record starts at byte 256. Editor wraps the run for a scenario, which must have
// written USERS.DAT beforehand.
struct Caller {
    std::string name, password, city;
    int security = 5;
    float bytesDown = 0, bytesUp = 0;
    int prefs = 0;
};

inline UserRecord Record(const Caller& c) {
    UserRecord rec;
    SetText(rec, UserField::Name, c.name);
    SetText(rec, UserField::Password, c.password);
    SetText(rec, UserField::CityState, c.city);
    SetInt(rec, UserField::Security, c.security);
    SetInt(rec, UserField::TimesLoggedOn, 12);
    SetText(rec, UserField::ProtocolPreference, "Z");
    SetInt(rec, UserField::MarginWidth, 79);
    SetInt(rec, UserField::PreferenceFlags, c.prefs);
    SetPackedDate(rec, 1991, 6, 3);
    SetInt(rec, UserField::PageLength, 24);
    SetText(rec, UserField::WhoEchos, "N");
    // Control bytes rather than text: a whole-file comparison then shows if an edit elsewhere
    // disturbs them.
    SetText(rec, UserField::Spare, "\x01\x02\x03");
    SetSingle(rec, UserField::BytesDownloadedTotal, c.bytesDown);
    SetSingle(rec, UserField::BytesUploadedTotal, c.bytesUp);
    SetText(rec, UserField::DateLastOn, "03-21-93 10:02");
    SetInt(rec, UserField::FilesDownloadedTotal, 3);
    return rec;
}

inline std::string Bytes(const UserRecord& rec) {
    return std::string(rec.bytes.begin(), rec.bytes.end());
}

inline std::string File(const std::vector<UserRecord>& recs) {
    std::string out;
    for (const UserRecord& r : recs)
        out += Bytes(r);
    return out;
}

// The program of a scenario: the editor on USERS.DAT of the working
// directory, after `before` (fault injection and the like).
inline std::function<int()> Editor(std::function<void()> before = {}) {
    // The hook is captured by copy because the returned function runs after Editor's parameter is
    // gone. It runs once the settings are in place but before the editor opens, so it can still
    // override them.
    return [before] {
        Attr = ColourAttributes;
        ManagerConfig.UsersFile = "USERS.DAT";
        if (before) before();
        RunUserEditor();
        return 0;
    };
}

} // namespace users
