#pragma once

#include <QByteArray>

#include <zip.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::testing {

// One entry of a hand-made archive; a name ending in "/" is a folder entry.
struct RawEntry
{
    std::string name;
    QByteArray content;
    bool deflate = false;
    bool isLink = false;            // marked as a symbolic link in the Unix mode bits
    const char *password = nullptr; // encrypted with traditional PKWARE encryption
};

// Builds an archive in memory with libzip, names taken as they are: the program's own writer
// refuses many of the names the tests need.
inline QByteArray makeRawArchive(const std::vector<RawEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t *za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!za)
        throw std::runtime_error("zip_open_from_source failed");
    for (const RawEntry &entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.ends_with('/')) {
            index = zip_dir_add(za, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *source = zip_source_buffer(za, entry.content.constData(),
                                                     zip_uint64_t(entry.content.size()), 0);
            index = zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(za));
        if (!entry.name.ends_with('/'))
            zip_set_file_compression(za, zip_uint64_t(index),
                                     entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (entry.password && zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                                      entry.password) != 0)
            throw std::runtime_error(std::string("zip_file_set_encryption: ") + zip_strerror(za));
        if (entry.isLink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             (0120777u) << 16);
    }
    if (zip_close(za) != 0)
        throw std::runtime_error(std::string("zip_close: ") + zip_strerror(za));
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    QByteArray bytes(qsizetype(size), '\0');
    zip_source_read(target, bytes.data(), zip_uint64_t(size));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace tavrel::testing
