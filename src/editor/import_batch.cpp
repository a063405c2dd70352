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

// The names the loaded listing gives its entries, in upper case, without
// the security mark.
std::unordered_set<std::string> ListedNames() {
    std::unordered_set<std::string> names;
    const int32_t count = FmsStore.Count();
    names.reserve(static_cast<size_t>(count));
    for (int32_t n = 1; n <= count; ++n) {
        const std::string_view line = FmsStore.LineAt(n);
        if (LineKind(line) != FmsLineKind::Entry) continue;
        std::string name = EntryName(line);
        if (!name.empty() && std::string_view("\\*=/").find(name[0]) != std::string_view::npos)
            name.erase(0, 1);
        names.insert(Upper(name));
    }
    return names;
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

// What the directory's new files became, in the directory's order: a
// notice or an entry each, and the entries waiting to be placed.
struct Gathered {
    std::vector<Pending> pending;
    std::vector<ShuntCopy> copies; // when shunting, one per entry
    std::vector<PendingEntry> entries;
};

// One new upload: passed over (told), or its entry made as the form makes
// it, with the description found in it. The size and date come from the
// open file, and the description is taken only while the name still holds
// that file, unchanged.
void GatherUpload(const Upload& upload, const std::string& prefix, const std::string& code,
                  bool shunting, Gathered& g) {
    if (!upload.passed.empty()) {
        g.pending.push_back(Pending{upload.shown, upload.passed, false});
        return;
    }
    const int D = ManagerConfig.DescLength;
    const std::string path = prefix + upload.name;
    OpenedUpload file;
    std::string passed = OpenUpload(path, file);
    if (!passed.empty()) {
        g.pending.push_back(Pending{upload.name, passed, false});
        return;
    }
    // The description comes from the file that was opened, whatever the
    // name holds by now.
    ArchiveDescription d = ReadUploadDescription(file.handle);
    passed = UploadUnchanged(path, file);
    const std::string slot = UploadSlot(upload.name, file.size, file.written, D);
    CloseUpload(file);
    if (!passed.empty()) {
        g.pending.push_back(Pending{upload.name, passed, false});
        return;
    }
    std::vector<std::string> lines;
    if (d.kind == DescriptionKind::Found) lines = DescriptionLines(d.text, MostDescriptionLines);
    FillUploadEntry(slot, code, lines, D);
    g.pending.push_back(Pending{upload.name, DescriptionNotice(d), true});
    if (shunting) g.copies.push_back(ShuntCopy{EntryBuffer, Flag(ExtLinesPending)});
    g.entries.push_back(PendingEntry{EntryInsertLines()});
}

// Every upload the listing does not name yet, gathered in turn.
void GatherUploads(const ToolRequest& request, const std::string& prefix,
                   const std::vector<Upload>& uploads, bool shunting, Gathered& g) {
    std::unordered_set<std::string> listed = ListedNames();
    size_t done = 0;
    for (const Upload& upload : uploads) {
        if (request.progress)
            request.progress(static_cast<int>(done++ * 100 / uploads.size()), "importing");
        if (!upload.name.empty() && !listed.insert(Upper(upload.name)).second) continue;
        GatherUpload(upload, prefix, request.code, shunting, g);
    }
    ClearEntryBuffer();
}

// The added entries' texts; the notices, and the entries that found no
// place, go to the findings.
std::vector<std::string> TellPlaced(const Gathered& g, const std::vector<bool>& placed,
                                    std::vector<std::string>& findings) {
    std::vector<std::string> added;
    for (size_t i = 0, e = 0; i < g.pending.size(); ++i) {
        const Pending& p = g.pending[i];
        if (!p.notice.empty()) findings.push_back(p.name + ": " + p.notice);
        if (!p.entry) continue;
        if (placed[e])
            added.push_back(AddedText(g.entries[e]));
        else
            findings.push_back(p.name + ": " + Msg(kErrorFirstLetterFile));
        ++e;
    }
    return added;
}

// The listing written with the added entries; false (the listing let go,
// the failure in `out`) when it was not.
bool WriteAdded(const ToolRequest& request, std::vector<std::string> added, ToolOutcome& out) {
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
    return true;
}

} // namespace

bool BatchImport(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    // The directory as a prefix of its files' names ("" for the current one).
    const std::string prefix = JoinDosPath(request.importDir, "");
    std::vector<Upload> uploads;
    const int scanError = ScanUploads(prefix, uploads);
    if (scanError != DosOk && CannotLocate(scanError))
        return Fail(out, scanError, prefix + "*.*" + Msg(kEmptyCannotLocate));
    if (scanError != DosOk) return Fail(out, scanError, prefix + "*.* " + ErrorNotice(scanError));
    if (uploads.empty()) return true; // nothing to import: the listing is not even read

    // The entries go into the listing as it stands on disk.
    if (!LoadListingForTool(out, LoadErrorText::Numbered, ListingSource::Disk)) return false;
    const bool shunting = Flag(ShuntOn) && !ShuntFile.empty();
    Gathered g;
    GatherUploads(request, prefix, uploads, shunting, g);

    // All placed at once: the same listing as placing each in turn.
    std::vector<bool> placed;
    StoreReport placing = PlaceEntries(g.entries, placed);
    if (placing.refused || placing.error != 0) {
        UnloadListing();
        return Fail(out, placing.error,
                    placing.text.empty() ? CurFile + Msg(kNotWritten) : placing.text);
    }
    std::vector<std::string> added = TellPlaced(g, placed, out.findings);
    if (shunting) ShuntPlaced(g.copies, placed, out.findings);
    if (!added.empty() && !WriteAdded(request, std::move(added), out)) return false;
    out.lines = FmsStore.Count();
    UnloadListing();
    out.status = out.findings.empty() ? ToolStatus::Ok : ToolStatus::Findings;
    return true;
}
