/*
 * Turns the files of a disk directory into listing entries. Once the directory is settled, its
 * records are read into memory together, and each becomes slot 0 of EntryBuffer and goes through
 * the shared form step before the next is built. RunImport wraps the loop, so the early returns
 * leave the screen and buffer to it.
 */
#include "editor/import_dir.h"

#include <vector>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "editor/import_common.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "fms/service_failure.h"
#include "platform/memory.h"
#include "console/free_memory_figure.h"

namespace {

// The directory to import: the default one, or the one typed. False on Esc.
bool ChooseDirectory(std::string& dir) {
    const std::string& question = Msg(kUseDefaultImportDir);
    // Three columns more than the text keep the answer at column 51
    // inside the box.
    MessageBox(question, static_cast<int>(question.size()) + 3, 10);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11, 51);
    CloseBox();
    dir = ManagerConfig.DefaultDir;
    if (key == 'Y' || key == Key::Enter) return true;
    return AskImportName(Msg(kEnterDirectoryImportCurFile), ManagerConfig.DefaultDir, dir);
}

void ImportDirectory() {
    std::string dir;
    if (!ChooseDirectory(dir)) return;
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    const std::string pattern = dir + "\\*.*";
    const long long count = CountMatches(pattern);
    if (count <= 0) {
        ImportNotice(pattern + Msg(kEmptyCannotLocate));
        return;
    }
    // The estimate comes before the records are read: 100 files need 100 * 128 + 2560 = 15360
    // bytes, and exactly that much free memory is still refused.
    if (count * 128 + 2560 >= FreeMemoryBytes()) {
        ImportNotice(Msg(kTooManyFilesNot));
        return;
    }
    uint32_t total = 0;
    std::vector<DirRecord> records = ReadDirectory(pattern, total);
    if (ErrorOccurred()) {
        EndProgramUnlessUnwritten(ErrorNotice(LastError()));
        return;
    }
    ShowFreeMemory();
    PutText(PadRight(pattern, 25), 25, 10, Attr.Frame);
    const int D = ManagerConfig.DescLength;
    const long long files = static_cast<long long>(records.size());
    for (long long k = 0; k < files; ++k) {
        // Without this, extended lines left from the previous entry could be carried into this
        // one.
        ClearEntryBuffer();
        EntryBuffer.slot[0] = DirEntrySlot(records[static_cast<size_t>(k)], D);
        ImportEntry();
        if (!ContinueImport(k + 1, files, kContinueImport36)) break;
    }
}

} // namespace

std::string DirEntrySlot(const DirRecord& record, int D) {
    std::string slot(static_cast<size_t>(RecordWidth(D)), ' ');
    PutField(slot, NameCol, NameWidth - 1, DirRecordName(record));
    const std::string size = std::to_string(DirRecordSize(record));
    PutField(slot, SizeCol, static_cast<int>(size.size()), size);
    std::string date;
    // Offsets 15 to 22 hold the date; " 1-05-94" loses its blank, is seven long and becomes
    // "01-05-94".
    for (int i = 15; i < 23; ++i)
        if (record[static_cast<size_t>(i)] != ' ') date += record[static_cast<size_t>(i)];
    if (date.size() == 7) date.insert(0, "0");
    PutField(slot, DateCol, DateWidth, date);
    // CR and LF fill the last two of the D + 38 characters: offsets 82 and 83 when D is 46.
    slot[static_cast<size_t>(D) + 36] = '\r';
    slot[static_cast<size_t>(D) + 37] = '\n';
    return slot;
}

void ImportDirCommand() {
    RunImport(ImportDirectory);
}
