/*
 * Turns each entry line of a text file into an entry buffer and runs the entry form on it. The
 * file is read whole and closed before the first form opens. Extended lines gather in EntryBuffer
 * from slot 1 up, the entry line fills slot 0, and the buffer is cleared before the next entry
 * starts.
 */
#include "editor/import_lines.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "editor/import_common.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "fms/text_lines.h"

namespace {

// Columns taken over from the line: size, date, and the description with
// the category code (its width set by D).
void CopyColumns(std::string& slot, std::string_view line, int col, int width) {
    PutField(slot, col, width, FieldText(line, col, width));
}

// The import itself; the caller saves and restores the screen.
void ImportFormattedLines() {
    std::string start;
    if (!ManagerConfig.DownloadDirs.empty()) start = ManagerConfig.DownloadDirs[0];
    std::string name;
    if (!AskImportName(Msg(kEnterFileNameImportCurFile), start, name)) return;
    if (name.empty() || !FileExists(name)) {
        ImportNotice(Msg(kCannotFind) + " " + name);
        return;
    }
    const int handle = OpenConfigured(name);
    if (handle <= 0) return;
    TextLines file;
    const bool read = ReadTextLines(handle, file, ImportLineLimit);
    CloseFile(handle);
    if (!read) {
        ImportNotice(name + " " + ErrorNotice(LastError()));
        return;
    }
    const long long count = static_cast<long long>(file.spans.size());
    // Checked before EntryBuffer is touched, so a file with 201 lines imports nothing rather than
    // its first 200.
    if (count > ImportLineLimit) {
        ImportNotice(Msg(kN200LineLimitImport));
        return;
    }
    const int D = ManagerConfig.DescLength;
    ClearEntryBuffer();
    int collected = 0;
    for (size_t k = 0; k < file.spans.size(); ++k) {
        std::string_view line = file.Line(k).substr(0, ImportLineWidth);
        if (line.empty()) continue; // an empty line holds no entry
        // A line of one blank is neither empty nor extended, so it goes on as an entry.
        if (ImportExtendedLine(line)) {
            if (collected < MaxExtendedLines) {
                // The increment comes first, so the first extended line lands in slot 1 and slot 0
                // stays free for the entry; lines past the maximum are dropped silently.
                EntryBuffer.slot[++collected] = std::string(line);
                EntryBuffer.count = collected;
                SetFlag(ExtLinesPending, true);
            }
            continue;
        }
        EntryBuffer.slot[0] = ImportEntrySlot(line, D);
        ImportEntry();
        // The position passed is the line number in the file, with empty and extended lines
        // counted, not the number of entries.
        if (!ContinueImport(static_cast<long long>(k) + 1, count, kContinueImport)) break;
        ClearEntryBuffer();
        collected = 0;
    }
}

} // namespace

bool ImportExtendedLine(std::string_view line) {
    return line.size() >= 2 && line[0] == ' ' && line[1] == ' ';
}

std::string ImportEntrySlot(std::string_view line, int D) {
    std::string name = FieldText(line, NameCol, NameWidth);
    // "*TEST.ZIP" becomes "TEST.ZIP". A mark was found, so the name has at least one character and
    // substr(1) stays in range.
    if (name.find_first_of("\\*=/") != std::string::npos) name = TrimBlanks(name.substr(1));
    std::string slot(static_cast<size_t>(RecordWidth(D)), ' ');
    PutField(slot, NameCol, NameWidth - 1, name);
    CopyColumns(slot, line, SizeCol, SizeWidth);
    CopyColumns(slot, line, DateCol, DateWidth);
    CopyColumns(slot, line, DescCol, D + CodeWidth);
    // With D = 46 the slot has 84 characters and the line end takes indexes 82 and 83, the last
    // two.
    slot[static_cast<size_t>(D) + 36] = '\r';
    slot[static_cast<size_t>(D) + 37] = '\n';
    return slot;
}

void ImportLinesCommand() {
    RunImport([] {
        ImportFormattedLines();
        return ProgramEnd{};
    });
}
