// The user editor (Files > Users Edit): pages through the board's users
// file, finds a caller by name, city, password or security level, edits a
// record field by field and marks a caller as deleted. Every change is
// written, one record at its own offset, right after its confirmation.
#pragma once

void RunUserEditor();
