/*
 * Packs one file into a zip with libarchive, entirely in memory, and supplies a shell script that
 * prints version lines and can serve as that file's content.
 */
#pragma once

#include <QByteArray>

#include <archive.h>
#include <archive_entry.h>

// A zip archive, in memory, holding one executable file: what a Deno release
// looks like.
inline QByteArray zip_holding(const QByteArray &name, const QByteArray &content) {
    // The spare 4096 bytes hold the zip headers and directory around the content; libarchive does
    // not grow a buffer it was handed.
    QByteArray zip(content.size() + 4096, '\0');
    size_t used = 0;
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_memory(writer, zip.data(), size_t(zip.size()), &used);
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0755);
    archive_entry_set_size(entry, content.size());
    archive_write_header(writer, entry);
    archive_write_data(writer, content.constData(), size_t(content.size()));
    archive_entry_free(entry);
    // Closing writes the zip's central directory, so used is final, and the truncation below
    // correct, only after it.
    archive_write_close(writer);
    archive_write_free(writer);
    zip.truncate(qsizetype(used));
    return zip;
}

// What a Deno answers to --version.
inline QByteArray fake_deno_script() {
    return "#!/bin/sh\necho 'deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)'\n"
           "echo 'v8 14.0.365.5-rusty'\necho 'typescript 5.9.2'\n";
}
