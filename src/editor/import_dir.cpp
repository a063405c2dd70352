#include "editor/import_dir.h"
#include "platform/text_basics.h"

#include <cstdio>
#include <vector>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "editor/add_file_form.h"
#include "editor/archive_description.h"
#include "editor/import_common.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "fms/service_failure.h"
#include "platform/cp437.h"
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

// Whether the entries take their descriptions from the uploads' FILE_ID.DIZ
// (asked in a box at row 10; N, Esc and Enter keep the plain entries).
bool AskForDescriptions() {
    const std::string& question = Msg(kTakeFileIdDescriptions);
    const int width = static_cast<int>(question.size()) + 3;
    MessageBox(question, width, 10);
    std::string answer = "N";
    int key = 0;
    // The answer after the question, inside the box centred as MessageBox
    // centres it.
    const int left = std::max(1, 40 - (width + 4) / 2);
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11,
              left + 3 + static_cast<int>(question.size()));
    CloseBox();
    return key == 'Y';
}

// Whether one of the uploads to import holds a FILE_ID.DIZ; the question
// is asked only then.
bool AnyDescription(const std::string& dir, const std::vector<Upload>& uploads) {
    for (const Upload& upload : uploads) {
        if (!upload.passed.empty()) continue;
        OpenedUpload file;
        if (!OpenUpload(JoinDosPath(dir, upload.name), file).empty()) continue;
        const bool found = ReadUploadDescription(file.handle).kind == DescriptionKind::Found;
        CloseUpload(file);
        if (found) return true;
    }
    return false;
}

// The form's fields for a file, as the Add File form fills them in Import
// mode from the directory's entry, with the description lines put in.
FormFields FieldsFor(const std::string& slot, const std::string& code,
                     const std::vector<std::string>& description, int D) {
    FormFields f;
    FieldsFromEntryLine(f, slot, D);
    f.code = code;
    if (!description.empty()) f.desc = description[0].substr(0, static_cast<size_t>(D));
    for (size_t k = 1; k < description.size() && k <= f.ext.size(); ++k)
        f.ext[k - 1] = description[k].substr(0, static_cast<size_t>(D) + 31);
    return f;
}

// The EntryBuffer as the form leaves it when it ends with these fields.
void FillEntryBuffer(const FormFields& f, int D) {
    ClearEntryBuffer();
    EntryBuffer.slot[0] = ComposeEntryLine(f, D);
    int n = 0;
    for (int k = 1; k <= 5; ++k)
        if (!f.ext[static_cast<size_t>(k - 1)].empty()) n = k;
    for (int k = 1; k <= n; ++k) EntryBuffer.slot[k] = ComposeExtLine(f.ext[static_cast<size_t>(k - 1)], D);
    EntryBuffer.count = n;
    SetFlag(ExtLinesPending, n > 0);
}

// A host name as a notice shows it: UTF-8 characters that code page 437
// has become those codes, anything else (control codes, invalid bytes,
// characters it lacks) a "?", so that no name can break a line of the
// summary or draw on the screen.
std::string ShownHostName(const std::string& host) {
    std::string shown;
    for (size_t i = 0; i < host.size();) {
        const auto c = static_cast<unsigned char>(host[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        char32_t u = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool valid = length > 0 && length <= 4 && i + length <= host.size() && c < 0xF5;
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(host[i + k]);
            valid = (next & 0xC0) == 0x80;
            u = (u << 6) | (next & 0x3F);
        }
        if (!valid) {
            shown += '?';
            ++i;
            continue;
        }
        const int code = u < 0x20 || u == 0x7F ? -1 : UnicodeToCp437(u);
        shown += code < 0 ? '?' : static_cast<char>(code);
        i += length;
    }
    return shown;
}

const char* KindNotice(DosFileKind kind) {
    switch (kind) {
    case DosFileKind::Link: return "is a link; passed over";
    case DosFileKind::Directory: return "is a directory; passed over";
    case DosFileKind::Other: return "is not a regular file (a FIFO, device or socket); passed over";
    case DosFileKind::Missing: return "is gone; passed over";
    case DosFileKind::Regular: break;
    }
    return "";
}

ProgramEnd ImportDirectory() {
    std::string dir;
    if (!ChooseDirectory(dir)) return {};
    const std::string pattern = JoinDosPath(dir, "*.*");
    std::vector<Upload> uploads;
    const int err = ScanUploads(JoinDosPath(dir, ""), uploads);
    if (err != 0 && !CannotLocate(err)) return TellServiceFailure(ErrorNotice(err));
    if (err != 0 || uploads.empty()) {
        ImportNotice(pattern + Msg(kEmptyCannotLocate));
        return {};
    }
    const long long files = static_cast<long long>(uploads.size());
    if (files * 128 + 2560 >= FreeMemoryBytes()) {
        ImportNotice(Msg(kTooManyFilesNot));
        return {};
    }
    const bool descriptions = AnyDescription(dir, uploads) && AskForDescriptions();
    ShowFreeMemory();
    PutText(PadRight(pattern, 25), 25, 10, Attr.Frame);
    const int D = ManagerConfig.DescLength;
    for (long long k = 0; k < files; ++k) {
        const Upload& upload = uploads[static_cast<size_t>(k)];
        std::string passed = upload.passed;
        if (passed.empty()) {
            OpenedUpload file;
            const std::string path = JoinDosPath(dir, upload.name);
            passed = OpenUpload(path, file);
            std::string told;
            std::vector<std::string> lines;
            if (passed.empty() && descriptions) {
                // From the very file whose size and date the entry takes.
                const ArchiveDescription d = ReadUploadDescription(file.handle);
                passed = UploadUnchanged(path, file);
                if (d.kind == DescriptionKind::Found)
                    lines = DescriptionLines(d.text, MostDescriptionLines);
                told = DescriptionNotice(d);
            }
            if (passed.empty()) {
                const std::string slot = UploadSlot(upload.name, file.size, file.written, D);
                if (lines.empty()) {
                    ClearEntryBuffer();
                    EntryBuffer.slot[0] = slot;
                } else {
                    FillUploadEntry(slot, "", lines, D);
                }
                CloseUpload(file);
                if (!told.empty()) ImportNotice(upload.shown + ": " + told);
                ImportEntry();
            } else {
                CloseUpload(file);
            }
        }
        // A file passed over is told, and the import goes on as after an entry.
        if (!passed.empty()) ImportNotice(upload.shown + ": " + passed);
        if (!ContinueImport(k + 1, files, kContinueImport36)) break;
    }
    return {};
}

} // namespace

void FillUploadEntry(const std::string& slot, const std::string& code,
                     const std::vector<std::string>& description, int D) {
    FillEntryBuffer(FieldsFor(slot, code, description, D), D);
}

std::string DirEntrySlot(const DirRecord& record, int D) {
    std::string slot(static_cast<size_t>(RecordWidth(D)), ' ');
    PutField(slot, NameCol, NameWidth - 1, DirRecordName(record));
    const std::string size = std::to_string(DirRecordSize(record));
    PutField(slot, SizeCol, static_cast<int>(size.size()), size);
    // The record's date without its blanks; a one-digit month gets its 0.
    char digits[8];
    size_t n = 0;
    for (size_t i = 15; i < 23; ++i)
        if (record[i] != ' ') digits[n++] = record[i];
    std::string date(n == 7 ? 1 : 0, '0');
    date.append(digits, n);
    PutField(slot, DateCol, DateWidth, date);
    slot[static_cast<size_t>(D) + 36] = '\r';
    slot[static_cast<size_t>(D) + 37] = '\n';
    return slot;
}

ProgramEnd ImportDirCommand() {
    return RunImport(ImportDirectory);
}

std::string UploadSlot(const std::string& name, int64_t size, const DosDateTime& written, int D) {
    std::string slot(static_cast<size_t>(RecordWidth(D)), ' ');
    PutField(slot, NameCol, NameWidth - 1, name);
    const std::string digits = std::to_string(size);
    PutField(slot, SizeCol, static_cast<int>(digits.size()), digits);
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", written.month % 100, written.day % 100,
                  written.year % 100);
    PutField(slot, DateCol, DateWidth, date);
    slot[static_cast<size_t>(D) + 36] = '\r';
    slot[static_cast<size_t>(D) + 37] = '\n';
    return slot;
}

bool CannotLocate(int err) {
    return err == DosErrPathNotFound || err == DosErrFileNotFound || err == DosErrInvalidDrive ||
           err == DosErrBadFileName;
}

int ScanUploads(const std::string& dir, std::vector<Upload>& uploads) {
    uploads.clear();
    std::vector<DosRawEntry> entries;
    if (int err = DosListEntries(dir, entries)) return err;
    uploads.reserve(entries.size());
    for (const DosRawEntry& e : entries) {
        if (e.kind == DosFileKind::Missing) continue; // gone since the directory was read
        Upload u;
        u.name = e.dos;
        u.shown = e.dos.empty() ? ShownHostName(e.host) : e.dos;
        if (e.kind != DosFileKind::Regular)
            u.passed = KindNotice(e.kind);
        else if (e.dos.empty())
            u.passed = "has no DOS name of its own; passed over";
        uploads.push_back(std::move(u));
    }
    return DosOk;
}

std::string OpenUpload(const std::string& path, OpenedUpload& file) {
    file = OpenedUpload{};
    DosFileKind kind = DosFileKind::Missing;
    int err = DosOpenUntrusted(path, DosOpenMode::Read, file.handle, kind);
    if (err != DosOk) {
        file.handle = -1;
        if (kind != DosFileKind::Regular && (kind != DosFileKind::Missing || err == DosErrFileNotFound))
            return KindNotice(kind);
        return ErrorNotice(err) + Msg(kPassedOver);
    }
    long long length = 0;
    err = DosLength(file.handle, length);
    if (err == DosOk) err = DosGetStamp(file.handle, file.written);
    if (err == DosOk) err = DosHandleIdentity(file.handle, file.id);
    if (err != DosOk) {
        CloseUpload(file);
        return ErrorNotice(err) + Msg(kPassedOver);
    }
    file.size = length;
    if (!SizeFitsField(length)) {
        CloseUpload(file);
        return std::to_string(length) + Msg(kBytesDoNotFitSizeField);
    }
    return "";
}

std::string UploadUnchanged(const std::string& path, const OpenedUpload& file) {
    DosFileKind kind = DosFileKind::Missing;
    DosFileId now;
    if (DosKindOf(path, kind) != DosOk || kind != DosFileKind::Regular || DosIdentity(path, now) != DosOk ||
        !(now == file.id))
        return "changed while it was read; passed over";
    return "";
}

void CloseUpload(OpenedUpload& file) {
    if (file.handle > 0) DosClose(file.handle);
    file.handle = -1;
}
