#pragma once

#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>

namespace tavrel::testing {

// Show files whose manifest validates but whose other documents cannot be read, made from a good
// show file at source.

// A copy with the entry's content replaced (broken JSON, for example).
inline void writeWithEntryReplaced(const std::filesystem::path &source,
                                   const std::filesystem::path &target, const std::string &entry,
                                   const QByteArray &content)
{
    const ZipReader reader = ZipReader::fromFile(source);
    ZipWriter writer(target);
    for (const ZipEntryInfo &info : reader.entries()) {
        if (info.isDirectory) {
            writer.addDirectoryEntry(info.name);
            continue;
        }
        // Stored, so that a test can find the entry's headers and bytes in the file.
        const ZipCompression compression =
            info.name == entry ? ZipCompression::stored() : compressionForFileName(info.name);
        writer.addBytes(info.name,
                        info.name == entry ? content
                                           : reader.readEntry(info.name, info.size).value(),
                        compression);
    }
    writer.commit();
}

// A copy whose entry names compression method 9 (Deflate64, as some archivers re-zip large
// files), which the zip reader does not inflate. Its bytes and checksum stay those of the entry.
inline void writeWithEntryInDeflate64(const std::filesystem::path &source,
                                      const std::filesystem::path &target, const std::string &entry)
{
    const ZipReader reader = ZipReader::fromFile(source);
    QByteArray content;
    for (const ZipEntryInfo &info : reader.entries())
        if (info.name == entry)
            content = reader.readEntry(info.name, info.size).value();
    writeWithEntryReplaced(source, target, entry, content);

    QFile file(QString::fromStdString(target.string()));
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot rewrite " + target.string());
    QByteArray bytes = file.readAll();
    const QByteArray name = QByteArray::fromStdString(entry);
    auto u16 = [&bytes](qsizetype at) {
        return int(std::uint8_t(bytes[at])) | (int(std::uint8_t(bytes[at + 1])) << 8);
    };
    int patched = 0;
    // Local headers (method at 8, name at 30) and central headers (method at 10, name at 46).
    for (const auto &[signature, methodAt, nameLengthAt, nameAt] :
         {std::tuple{QByteArray("PK\x03\x04", 4), 8, 26, 30},
          std::tuple{QByteArray("PK\x01\x02", 4), 10, 28, 46}}) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0;
             at = bytes.indexOf(signature, at + 4)) {
            if (at + nameAt > bytes.size() || u16(at + nameLengthAt) != name.size() ||
                bytes.mid(at + nameAt, name.size()) != name)
                continue;
            bytes[at + methodAt] = char(9);
            bytes[at + methodAt + 1] = char(0);
            ++patched;
        }
    }
    if (patched != 2)
        throw std::runtime_error("the entry's headers were not found in " + target.string());
    file.seek(0);
    file.write(bytes);
}

} // namespace tavrel::testing
