/*
 * Turns files, archives and manifests into byte arrays that the storage tests can compare whole,
 * and gives each StorageTest a Storage of its own. SetUp creates it on the fixture's scratch
 * directory, and TearDown lets go of it before that directory is deleted. readBytes throws when a
 * file cannot be opened, while a missing archive entry comes back as empty bytes.
 */
#include "storage_test_support.h"

#include "support/scratch_user_folders.h"

#include "core/models/json_fields.h"
#include "core/models/manifest_model.h"
#include "core/zip/zip_reader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tavrel::testing {

namespace {

// Registered while globals are initialised, which is before main runs the tests. GoogleTest owns
// the object and deletes it.
[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScratchUserFolders);

} // namespace

QByteArray readBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    return QByteArray(content.data(), qsizetype(content.size()));
}

void writeBytes(const fs::path &file, const QByteArray &bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

QByteArray sampleBytes(int seed, int size)
{
    // The unsigned product wraps around instead of overflowing. Seed 0 starts the generator with
    // 1, seed 1 with 2654435762, and the standard fixes what mt19937 yields from there.
    std::mt19937 random(std::uint32_t(seed) * 2654435761u + 1);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

std::map<std::string, QByteArray> filesBelow(const fs::path &folder)
{
    std::map<std::string, QByteArray> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        // is_regular_file follows links, so a link to a file would count as one without the second
        // condition.
        if (entry.is_regular_file() && !entry.is_symlink())
            files[fs::relative(entry.path(), folder).generic_string()] = readBytes(entry.path());
    }
    return files;
}

std::vector<std::string> entryNames(const QByteArray &archive)
{
    std::vector<std::string> names;
    const ZipReader reader = ZipReader::fromBytes(archive);
    for (const ZipEntryInfo &entry : reader.entries())
        names.push_back(entry.name);
    return names;
}

std::vector<std::string> entryNames(const fs::path &archive)
{
    return entryNames(readBytes(archive));
}

QByteArray entryContent(const QByteArray &archive, const std::string &name)
{
    return ZipReader::fromBytes(archive).readEntry(name, 1 << 30).value_or(QByteArray());
}

QByteArray manifestJson(std::int64_t fileVersion)
{
    ManifestModel manifest;
    manifest.showId = "show-1";
    manifest.fileName = "Tonight";
    manifest.fileVersion = fileVersion;
    return QByteArray::fromStdString(json::dump(manifest.toMap()));
}

void StorageTest::SetUp()
{
    ASSERT_TRUE(m_temp.isValid());
    m_storage = await(Storage::create(temporaryDirectory()));
    ASSERT_TRUE(m_storage);
}

void StorageTest::TearDown()
{
    m_storage.reset();
}

} // namespace tavrel::testing
