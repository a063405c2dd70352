// Message files of any bytes: the checkpoint, the headers and the text walk,
// driven through a run of editor commands, must stay inside the file, keep
// at most 99 lines, never stall, and a kill must change one byte at most.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/message_file.h"
#include "board/message_navigation.h"
#include "console/file_services.h"
#include "console/text_utils.h"

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadBack(const char* name) {
    std::string out;
    if (FILE* f = std::fopen(name, "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// The field reads are made only to exercise them on arbitrary bytes; the date text alone has a
// fixed width to check.
void ShowFields(const MessageRecord& h) {
    (void)FieldText(h, HeaderField::From);
    (void)TrimBlanks(FieldText(h, HeaderField::Subject));
    (void)FieldInt16(h, HeaderField::Security);
    Check(DateLastReadText(h).size() == 14);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first bytes choose the commands, the rest is the file.
    const std::size_t commands = std::min<std::size_t>(data[0] % 16, size - 1);
    // With a first byte of 18 and ten bytes in all, two command bytes follow and the file is the
    // last seven.
    const std::string file(reinterpret_cast<const char*>(data) + 1 + commands, size - 1 - commands);
    if (FILE* f = std::fopen("MSG.DAT", "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    const int handle = OpenFile("MSG.DAT");
    if (handle <= 0) return 0;
    MessageFileReader reader(handle);
    MessageRecord record;
    reader.Read(1, record);
    MessageCursor cursor;
    // The bounds come from record 1, so it is read before any command asks for a target.
    cursor.bounds = CheckpointBounds(record);
    // The whole input is also taken as one message text, whatever its headers say. An empty file
    // is possible, so only the upper limit is checked.
    Check(MessageText(file).LineCount() <= MessageMaxLines);
    for (std::size_t i = 0; i < commands; ++i) {
        const uint8_t c = data[1 + i];
        long long target = 0;
        // The remainder picks the command, and a search also takes the full byte as its argument:
        // 10 gives command 4 with the value 10.
        switch (c % 6) {
        case 0:
            target = NextTarget(cursor, reader);
            break;
        case 1:
            target = PrevTarget(cursor, reader);
            break;
        case 2:
            target = FirstTarget(cursor);
            break;
        case 3:
            target = LastTarget(cursor, reader);
            break;
        case 4:
            target = SearchTarget(cursor, reader, c);
            break;
        default: {
            const long long kill = KillTarget(cursor);
            // The copy must be taken before WriteStatus runs, since the comparison below needs the
            // file as it was.
            const std::string before = ReadBack("MSG.DAT");
            // The order matters: the status is written only once the target is nonzero and known
            // to be a message header.
            if (kill && IsMessageHeader(cursor.bounds, reader, kill) &&
                reader.WriteStatus(kill, MessageKilled).Ok()) {
                const std::string after = ReadBack("MSG.DAT");
                Check(after.size() == before.size());
                std::size_t changed = 0;
                for (std::size_t k = 0; k < after.size(); ++k)
                    changed += after[k] != before[k];
                // No byte changes when the status already held the killed value.
                Check(changed <= 1);
            }
            // The target is shown whether or not the kill took place.
            target = kill;
        }
        }
        // Zero means the command has nowhere to go. Such a command, or one whose record cannot be
        // read, skips the display and never reaches Shown.
        if (target == 0 || !reader.Read(target, record)) continue;
        ShowFields(record);
        const long long blocks = HeaderBlockCount(record);
        // The count comes from fuzzed header bytes and sets how much ReadText takes, so it is
        // checked before use.
        Check(blocks >= 0);
        const MessageText text = reader.ReadText(target, blocks);
        Check(text.LineCount() >= 1 && text.LineCount() <= MessageMaxLines);
        (void)text.Lines(text.LineCount(), 11);
        // The cursor learns what was displayed, and the next command starts from that state.
        Shown(cursor, target, blocks);
    }
    CloseFile(handle);
    return 0;
}
