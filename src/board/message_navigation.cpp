#include "board/message_navigation.h"

void Shown(MessageCursor& cursor, long long record, long long blockCount) {
    cursor.current = record + blockCount;
    cursor.lastBlocks = blockCount;
}

long long NextTarget(MessageCursor& cursor) {
    if (cursor.bounds.first >= cursor.current) cursor.current = cursor.bounds.first;
    return cursor.current;
}

long long PrevTarget(MessageCursor& cursor, MessageFileReader& file) {
    const long long first = cursor.bounds.first;
    if (first >= cursor.current) return cursor.current = first;
    cursor.current -= cursor.lastBlocks;
    const long long found =
        file.Find(cursor.current - 1, first, -1, [first](int number) { return number > first; });
    if (found) cursor.current = found;
    return found;
}

long long FirstTarget(MessageCursor& cursor) {
    return cursor.current = cursor.bounds.first;
}

long long LastTarget(const MessageCursor& cursor, MessageFileReader& file) {
    const long long last = cursor.bounds.lastNumber;
    return file.Find(cursor.bounds.available, 1, -1, [last](int number) { return number == last; });
}

long long SearchTarget(const MessageCursor& cursor, MessageFileReader& file, long long number) {
    const MessageBounds& b = cursor.bounds;
    auto match = [number](int n) { return n == number; };
    return b.lastNumber / 3 <= number ? file.Find(b.available, b.first, -1, match)
                                      : file.Find(b.first, b.available, 1, match);
}

long long KillTarget(MessageCursor& cursor) {
    if (cursor.bounds.first >= cursor.current) return 0;
    return cursor.current -= cursor.lastBlocks;
}
