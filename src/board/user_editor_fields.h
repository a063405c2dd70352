// The user editor's record screen: the labels, the values of one record,
// and the field-by-field edit of a record (shared by user_editor.cpp).
#pragma once

#include "board/user_record.h"

// Draws every label once (the viewer frame is open).
void DrawUserLabels();
// Shows the record of slot `slot`; the password is masked.
void DrawUserRecord(const UserRecord& rec, long long slot);
// Edits the record in place; true when the sysop asked to save it (the
// record then holds the edited values), false when the edit was dropped
// (the record is as it was).
bool EditUserRecord(UserRecord& rec);
