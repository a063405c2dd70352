// Archives made with libarchive for tests and benchmarks: members given as
// (name, bytes), in ZIP (deflated, or stored and encrypted with a
// passphrase), a gzipped tar or a xar.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <utility>
#include <vector>

using ArchiveMembers = std::vector<std::pair<std::string, std::string>>;

enum class ArchiveForm { Zip, ZipStored, ZipEncrypted, TarGz, Xar };

inline std::string BuildArchive(const ArchiveMembers& members, ArchiveForm form = ArchiveForm::Zip) {
    archive* a = archive_write_new();
    if (form == ArchiveForm::TarGz) {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    } else if (form == ArchiveForm::Xar) {
        archive_write_set_format_xar(a);
    } else {
        archive_write_set_format_zip(a);
        if (form != ArchiveForm::Zip) archive_write_set_options(a, "zip:compression=store");
        if (form == ArchiveForm::ZipEncrypted) {
            archive_write_set_options(a, "zip:encryption=zipcrypt");
            archive_write_set_passphrase(a, "secret");
        }
    }
    archive_write_set_bytes_in_last_block(a, 1);
    // Kept between calls to reuse its memory, one for each thread, so builds on different threads
    // don't share it.
    static thread_local std::vector<char> buffer;
    // Room for headers is 256 bytes a member plus 65536, and the loop then adds each member's size
    // and an eighth more: two members of 800 bytes give 512 + 65536 + 2 * 900 = 67848.
    buffer.assign(members.size() * 256 + 65536, 0);
    for (const auto& m : members) buffer.resize(buffer.size() + m.second.size() + m.second.size() / 8);
    size_t used = 0;
    // libarchive keeps this pointer and counts into used as it writes, so the buffer must have its
    // full size by now; a later resize could move it.
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const auto& [name, bytes] : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_mtime(e, 662688000, 0);
        archive_write_header(a, e);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(e);
    }
    // Closing writes what the format puts last, such as the ZIP directory, so used is the
    // archive's length only after this.
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}
