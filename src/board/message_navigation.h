// Where the message editor's commands go in the message file.
//
// The editor keeps a current record C (0 at start; after a message is shown,
// the record just after it) and the block count B of the message shown
// last. Each command names the record whose message is to be shown next
// (0: nothing is shown); the editor shows it and then calls Shown.
#pragma once

#include "board/message_file.h"

struct MessageCursor {
    MessageBounds bounds;     // F, L and A, read once at start
    long long current = 0;    // C
    long long lastBlocks = 0; // B
};

// After the message at `record` of `blockCount` records has been shown.
void Shown(MessageCursor& cursor, long long record, long long blockCount);

// Next: the message at C, or the first message when C is not past F.
long long NextTarget(MessageCursor& cursor);
// Prev: the nearest record below the message shown last, down to F, whose
// MessageNumber is greater than F; C is left on the header of the message
// shown last when there is none. When C is not past F, the first message.
long long PrevTarget(MessageCursor& cursor, MessageFileReader& file);
// First: the message at F.
long long FirstTarget(MessageCursor& cursor);
// Last: the record from A down to 1 whose MessageNumber is L.
long long LastTarget(const MessageCursor& cursor, MessageFileReader& file);
// Search: the record whose MessageNumber is `number`, looked for from A down
// to F when L / 3 <= number, otherwise from F up to A.
long long SearchTarget(const MessageCursor& cursor, MessageFileReader& file, long long number);
// Delete: the header of the message shown last (C moves back to it), or 0
// when C is not past F.
long long KillTarget(MessageCursor& cursor);
