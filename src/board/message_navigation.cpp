/*
 * Turns the editor's commands into record numbers, walking the chain forward from F where a header
 * has to be found. Next, Prev and delete start from the cursor that Shown leaves behind, so Shown
 * has to run after each message displayed. Last and search leave the cursor untouched.
 */
#include "board/message_navigation.h"

namespace {

// The last header of the chain whose MessageNumber is `number`; 0 when none.
long long LastNumbered(const MessageBounds& bounds, MessageFileReader& file, long long number) {
    long long found = 0;
    WalkHeaders(bounds, file, [&](long long r, const MessageRecord& h) {
        // No stop at a match: a later header with the same number replaces it.
        if (HeaderMessageNumber(h) == number) found = r;
        return true;
    });
    return found;
}

long long FirstNumbered(const MessageBounds& bounds, MessageFileReader& file, long long number) {
    long long found = 0;
    WalkHeaders(bounds, file, [&](long long r, const MessageRecord& h) {
        if (HeaderMessageNumber(h) == number) found = r;
        return found == 0;
    });
    return found;
}

} // namespace

bool IsMessageHeader(const MessageBounds& bounds, MessageFileReader& file, long long record) {
    bool found = false;
    WalkHeaders(bounds, file, [&](long long r, const MessageRecord&) {
        found = r == record;
        // Stops at the first header at or past `record`: with headers 2, 5 and 9, asking for 6
        // ends at 9 with false.
        return r < record;
    });
    return found;
}

void Shown(MessageCursor& cursor, long long record, long long blockCount) {
    cursor.current = record + blockCount;
    cursor.lastBlocks = blockCount;
}

long long NextTarget(MessageCursor& cursor, MessageFileReader& file) {
    if (cursor.bounds.first >= cursor.current) cursor.current = cursor.bounds.first;
    return IsMessageHeader(cursor.bounds, file, cursor.current) ? cursor.current : 0;
}

long long PrevTarget(MessageCursor& cursor, MessageFileReader& file) {
    if (cursor.bounds.first >= cursor.current) return NextTarget(cursor, file);
    // With headers 2, 5 and 9 and the message at 5 just shown, C is 9 and B is 4: C goes back to 5
    // and the walk yields 2.
    cursor.current -= cursor.lastBlocks;
    const long long shown = cursor.current;
    long long found = 0;
    WalkHeaders(cursor.bounds, file, [&](long long r, const MessageRecord&) {
        if (r >= shown) return false;
        found = r;
        return true;
    });
    if (found) cursor.current = found;
    return found;
}

long long FirstTarget(MessageCursor& cursor) {
    return cursor.current = cursor.bounds.first;
}

long long LastTarget(const MessageCursor& cursor, MessageFileReader& file) {
    return LastNumbered(cursor.bounds, file, cursor.bounds.lastNumber);
}

long long SearchTarget(const MessageCursor& cursor, MessageFileReader& file, long long number) {
    const MessageBounds& b = cursor.bounds;
    // Both walks start at F, so the choice changes the result only when numbers repeat. With L =
    // 100, 33 takes the last match and 32 the first.
    return b.lastNumber / 3 <= number ? LastNumbered(b, file, number)
                                      : FirstNumbered(b, file, number);
}

long long KillTarget(MessageCursor& cursor) {
    if (cursor.bounds.first >= cursor.current) return 0;
    return cursor.current -= cursor.lastBlocks;
}
