#pragma once

#include <QByteArray>

#include <zip.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tavrel::testing {

// The entries of a zip archive by name, with their bytes; nullopt when it does not open.
inline std::optional<std::map<std::string, QByteArray>>
zipEntries(const std::filesystem::path &archive)
{
    int error = 0;
    zip_t *zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return std::nullopt;
    std::map<std::string, QByteArray> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        QByteArray bytes(qsizetype(stat.size), '\0');
        if (zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
        }
        entries[stat.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

} // namespace tavrel::testing
