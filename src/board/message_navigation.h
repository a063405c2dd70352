// Where the message editor's commands go in the message file.
//
// The editor keeps a current record C (0 at start; after a message is shown,
// the record just after it) and the block count B of the message shown
// last. Each command names the record whose message is to be shown next
// (0: nothing is shown); the editor shows it and then calls Shown.
//
// Message headers are only the records reached by the chain from F: each
// header's BlockCount leads to the next. A text record is never taken for a
// header, whatever its bytes read as. The chain ends after a header whose
// count is 0, before A (when A lies past F) and before a record that does
// not lie whole in the file, so a walk visits each record at most once and
// a hostile chain (a count of 0, one reaching past the end) ends at once.
#pragma once

#include <algorithm>

#include "board/message_file.h"

struct MessageCursor {
    MessageBounds bounds;     // F, L and A, read once at start
    long long current = 0;    // C
    long long lastBlocks = 0; // B
};

// Calls visit(record, header) for each header of the chain in file order
// until it returns false.
template <class Visit>
void WalkHeaders(const MessageBounds& bounds, MessageFileReader& file, Visit visit) {
    long long limit = file.WholeRecordCount();
    if (bounds.available > bounds.first) limit = std::min(limit, bounds.available - 1);
    MessageRecord header;
    for (long long r = std::max(bounds.first, 1LL); r <= limit;) {
        file.Read(r, header);
        if (!visit(r, header)) return;
        const long long blocks = HeaderBlockCount(header);
        if (blocks == 0) return;
        r += blocks;
    }
}

// Whether `record` is a header of the chain.
bool IsMessageHeader(const MessageBounds& bounds, MessageFileReader& file, long long record);

// After the message at `record` of `blockCount` records has been shown.
void Shown(MessageCursor& cursor, long long record, long long blockCount);

// Next: the message at C, or the first message when C is not past F; 0 when
// that record is not a header.
long long NextTarget(MessageCursor& cursor, MessageFileReader& file);
// Prev: the header before the message shown last; C is left on the header
// of the message shown last when there is none. When C is not past F, the
// first message.
long long PrevTarget(MessageCursor& cursor, MessageFileReader& file);
// First: the message at F.
long long FirstTarget(MessageCursor& cursor);
// Last: the header nearest A whose MessageNumber is L.
long long LastTarget(const MessageCursor& cursor, MessageFileReader& file);
// Search: the header whose MessageNumber is `number`, looked for from A down
// to F when L / 3 <= number, otherwise from F up to A.
long long SearchTarget(const MessageCursor& cursor, MessageFileReader& file, long long number);
// Delete: the record of the message shown last (C moves back to it), or 0
// when C is not past F. Whether it is a header is for IsMessageHeader.
long long KillTarget(MessageCursor& cursor);
