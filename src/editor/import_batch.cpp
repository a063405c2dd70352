#include "editor/import_batch.h"

#include "platform/text_basics.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "editor/add_file_form.h"
#include "editor/archive_description.h"
#include "editor/entry_placement.h"
#include "editor/import_dir.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "fms/tool_listing_load.h"
#include "platform/dos_fs.h"

namespace {

constexpr size_t MostDescriptionLines = 6; // the description and five extended lines

// The names the loaded listing gives its entries, in upper case, without
// the security mark.
std::unordered_set<std::string> ListedNames() {
    std::unordered_set<std::string> names;
    const int32_t count = FmsStore.Count();
    names.reserve(static_cast<size_t>(count));
    for (int32_t n = 1; n <= count; ++n) {
        std::string line = FmsStore.LineAt(n);
        if (LineKind(line) != FmsLineKind::Entry) continue;
        std::string name = EntryName(line);
        if (!name.empty() && std::string_view("\\*=/").find(name[0]) != std::string_view::npos)
            name.erase(0, 1);
        names.insert(Upper(name));
    }
    return names;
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

// A new file's entry waiting to be placed, with what its import told.
struct Pending {
    std::string name;
    std::string notice;
    bool entry = false; // false: the file was passed over, told by its notice
};
// An entry's EntryBuffer, kept for the shunt file only.
struct ShuntCopy {
    EntryBufferData buffer;
    bool extPending = false;
};

// The placed entries appended to the shunt file, in the order of the
// directory, as each insert would; a failure is told with the findings.
void ShuntPlaced(const std::vector<ShuntCopy>& copies, const std::vector<bool>& placed,
                 std::vector<std::string>& findings) {
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!placed[i]) continue;
        EntryBuffer = copies[i].buffer;
        SetFlag(ExtLinesPending, copies[i].extPending);
        StoreReport report = ShuntEntryCore();
        if (!report.text.empty()) findings.push_back(report.text);
    }
    ClearEntryBuffer();
}

// An added entry as the summary lists it: its entry line, without the
// line end and the trailing blanks.
std::string AddedText(const PendingEntry& entry) {
    if (entry.lines.empty()) return "";
    return std::string(
        TrimBlanksRight(std::string_view(entry.lines.back()).substr(0, static_cast<size_t>(VisibleWidth()))));
}

bool Fail(ToolOutcome& out, int error, const std::string& text) {
    out.status = ToolStatus::Failed;
    out.error = error;
    out.errorText = text;
    return false;
}

} // namespace

bool BatchImport(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    // The directory as a prefix of its files' names ("" for the current one).
    const std::string prefix = JoinDosPath(request.importDir, "");
    const std::string pattern = prefix + "*.*";
    std::vector<Upload> uploads;
    const int scanError = ScanUploads(prefix, uploads);
    if (scanError != DosOk) return Fail(out, scanError, pattern + Msg(kEmptyCannotLocate));
    if (uploads.empty()) return true; // nothing to import: the listing is not even read

    if (!LoadListingForTool(out, LoadErrorText::Numbered)) return false;

    std::string hostDir;
    if (DosHostPath(prefix.empty() ? "." : prefix, false, hostDir) != DosOk) hostDir.clear();
    const int D = ManagerConfig.DescLength;
    std::unordered_set<std::string> listed = ListedNames();
    const bool shunting = Flag(ShuntOn) && !ShuntFile.empty();
    std::vector<Pending> pending;
    std::vector<ShuntCopy> copies;
    std::vector<PendingEntry> entries;
    size_t done = 0;
    for (const Upload& upload : uploads) {
        if (request.progress)
            request.progress(static_cast<int>(done++ * 100 / uploads.size()), "importing");
        if (!upload.name.empty() && !listed.insert(Upper(upload.name)).second) continue;
        if (!upload.passed.empty()) {
            pending.push_back(Pending{upload.shown, upload.passed, false});
            continue;
        }
        // The size and date come from the open file, and the description is
        // taken only while the name still holds that file, unchanged.
        const std::string path = prefix + upload.name;
        OpenedUpload file;
        std::string passed = OpenUpload(path, file);
        if (!passed.empty()) {
            pending.push_back(Pending{upload.name, passed, false});
            continue;
        }
        std::string host;
        if (DosHostPath(path, false, host) != DosOk) host = hostDir + "/" + upload.name;
        ArchiveDescription d = ReadArchiveDescription(host);
        passed = UploadUnchanged(path, file);
        const std::string slot = UploadSlot(upload.name, file.size, file.written, D);
        CloseUpload(file);
        if (!passed.empty()) {
            pending.push_back(Pending{upload.name, passed, false});
            continue;
        }
        std::vector<std::string> lines;
        if (d.kind == DescriptionKind::Found) lines = DescriptionLines(d.text, MostDescriptionLines);
        FillEntryBuffer(FieldsFor(slot, request.code, lines, D), D);
        pending.push_back(Pending{upload.name, DescriptionNotice(d), true});
        if (shunting) copies.push_back(ShuntCopy{EntryBuffer, Flag(ExtLinesPending)});
        entries.push_back(PendingEntry{EntryInsertLines()});
    }
    ClearEntryBuffer();

    // All placed at once: the same listing as placing each in turn.
    std::vector<bool> placed;
    StoreReport placing = PlaceEntries(entries, placed);
    if (placing.refused || placing.error != 0) {
        UnloadListing();
        return Fail(out, placing.error,
                    placing.text.empty() ? CurFile + Msg(kNotWritten) : placing.text);
    }
    std::vector<std::string> added;
    for (size_t i = 0, e = 0; i < pending.size(); ++i) {
        if (!pending[i].notice.empty())
            out.findings.push_back(pending[i].name + ": " + pending[i].notice);
        if (!pending[i].entry) continue;
        if (placed[e])
            added.push_back(AddedText(entries[e]));
        else
            out.findings.push_back(pending[i].name + ": " + Msg(kErrorFirstLetterFile));
        ++e;
    }
    if (shunting) ShuntPlaced(copies, placed, out.findings);

    if (!added.empty()) {
        if (request.progress) request.progress(100, "writing");
        StoreReport write = WriteListingCore(false);
        if (!write.written) {
            UnloadListing();
            out.findings.clear();
            out.changedOnDisk = write.changedOnDisk;
            return Fail(out, write.error, write.text);
        }
        out.written.push_back(CurFile);
        out.added = std::move(added);
        // Written, but the backup or the final sync failed: told with the rest.
        if (write.error != 0) out.findings.push_back(write.text);
    }
    out.lines = FmsStore.Count();
    UnloadListing();
    out.status = out.findings.empty() ? ToolStatus::Ok : ToolStatus::Findings;
    return true;
}
