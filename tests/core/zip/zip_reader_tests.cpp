/*
 * Checks ZipReader against archives built in memory, patched by hand or written by ZipWriter.
 * Tests open an archive with fromBytes or fromFile, then fetch entries with readEntry or unpack
 * everything with extractTo. A bad archive or an exceeded limit has to end in a ZipError, while
 * entries that would escape the target or touch a link are listed as skipped and the rest
 * unpacked. Tests that use the disk work below a temporary folder of their own from the fixture.
 */
#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"

#include "core/zip/zip_test_support.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using namespace tavrel::testing;

// Each test gets its own instance and so its own folder. The paths depend on the members declared
// before them, so the order of the three has to stay.
class ZipReaderTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    fs::path m_root = tempPath(m_dir);
    // Not created here, so a test can also see whether extractTo makes the folder itself.
    fs::path m_target = m_root / "target";
};

TEST(ZipReaderOpenTest, InputThatIsNoZipArchiveIsRefusedAlike)
{
    const QByteArray valid = makeRawArchive({{"manifest.json", "{}"}});
    struct Row
    {
        const char *label;
        QByteArray bytes;
    };
    // The last row keeps the start of a real archive but loses the central directory at its end,
    // without which the entries can't be listed. All rows must give the same kind and the same
    // text.
    const Row rows[] = {
        {"zero bytes", QByteArray()},
        {"text", QByteArray("this is not a zip archive, just some text")},
        {"one byte", QByteArray(1, 'P')},
        {"head of an archive", valid.left(valid.size() / 2)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        try {
            ZipReader::fromBytes(row.bytes);
            // Ends the test if no error came; an exception of another type isn't caught below and
            // fails the test as well.
            FAIL();
        } catch (const ZipError &error) {
            EXPECT_EQ(error.kind(), ZipErrorKind::NotAZipArchive);
            EXPECT_STREQ(error.what(), "Not a zip archive");
        }
    }
}

TEST_F(ZipReaderTest, FromFileTellsAMissingFileFromAnEmptyOne)
{
    try {
        ZipReader::fromFile(m_root / "missing.tavrel");
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::FileSystem);
    }
    // The file now exists and can be opened, so the error has to be about its content and no
    // longer about the file system.
    writeFile(m_root / "empty.tavrel", "");
    try {
        ZipReader::fromFile(m_root / "empty.tavrel");
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::NotAZipArchive);
    }
}

TEST(ZipReaderOpenTest, TwoEntriesOfOneNameMakeTheArchiveInvalid)
{
    // libzip refuses a second name on write, so the second name is patched in afterwards.
    QByteArray bytes = makeRawArchive({{"manifest.json", "{\"a\":1}"}, {"manifesT.json", "{}"}});
    // Swapping one letter keeps the length, so the offsets stored in the archive stay right. All
    // places that hold the name change together, which leaves the repeated name as the only fault.
    bytes.replace("manifesT.json", "manifest.json");
    try {
        ZipReader::fromBytes(bytes);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::InvalidArchive);
        EXPECT_STREQ(error.what(),
                     "Invalid zip archive: it holds two entries named \"manifest.json\"");
    }
}

TEST(ZipReaderEntryTest, ReadsOnlyTheEntryOfThatExactName)
{
    const QByteArray bytes = makeRawArchive({{"show/manifest.json", "{\"nested\":true}"},
                                             {"empty.json", ""},
                                             {"big.json", QByteArray(5000, ' '), true}});
    ZipReader reader = ZipReader::fromBytes(bytes);
    // The archive does hold a manifest.json, but under show/, and the lookup must not match on the
    // last part of the path. Absence is reported as an empty optional, not as an error.
    EXPECT_EQ(reader.readEntry("manifest.json", 1000), std::nullopt);
    EXPECT_FALSE(reader.contains("manifest.json"));
    EXPECT_TRUE(reader.contains("show/manifest.json"));
    EXPECT_EQ(reader.readEntry("show/manifest.json", 1000), QByteArray("{\"nested\":true}"));
    // Present but empty is not missing.
    const std::optional<QByteArray> empty = reader.readEntry("empty.json", 1000);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    // Exactly at the limit is allowed; one byte less, as in the next call, is refused.
    EXPECT_EQ(reader.readEntry("big.json", 5000)->size(), 5000);
    try {
        reader.readEntry("big.json", 4999);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::LimitExceeded);
        EXPECT_STREQ(error.what(), "The zip entry \"big.json\" unpacks to more than 4999 bytes");
    }
}

TEST(ZipReaderEntryTest, DamagedContentIsAnInvalidArchive)
{
    const QByteArray text(2000, 'x');
    QByteArray bytes = makeRawArchive({{"a.json", text}});
    // Finds the content only because it is stored uncompressed.
    const qsizetype at = bytes.indexOf(text);
    // The length stays at 2000, so the damage shows only in the checksum, and only once the entry
    // is read: opening the archive must still succeed.
    bytes[at + 1000] = 'y';
    ZipReader reader = ZipReader::fromBytes(bytes);
    try {
        reader.readEntry("a.json", 10000);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::InvalidArchive);
        EXPECT_NE(std::string(error.what()).find("a.json"), std::string::npos);
    }
}

TEST_F(ZipReaderTest, ExtractsFilesAndFoldersReplacingExistingFiles)
{
    // Has more bytes than the new content, so a file that was overwritten but not shortened would
    // fail the comparison below.
    writeFile(m_target / "manifest.json", "old content that is longer");
    const QByteArray bytes = makeRawArchive({{"headshots/", ""},
                                             {"headshots/a.jpg", "jpeg"},
                                             {"thumbs/sub/deep.png", "png", true},
                                             {"manifest.json", "{}", true},
                                             {"empty/", ""},
                                             {"café.json", "ü"}});
    const ZipExtractResult result = ZipReader::fromBytes(bytes).extractTo(m_target);

    EXPECT_TRUE(result.skipped.empty());
    // The list follows the order of the archive and leaves out the two folder entries, which are
    // checked on disk instead.
    EXPECT_EQ(result.files, (std::vector<fs::path>{m_target / "headshots/a.jpg",
                                                   m_target / "thumbs/sub/deep.png",
                                                   m_target / "manifest.json",
                                                   m_target / "café.json"}));
    EXPECT_EQ(readFile(m_target / "headshots/a.jpg"), "jpeg");
    EXPECT_EQ(readFile(m_target / "thumbs/sub/deep.png"), "png");
    EXPECT_EQ(readFile(m_target / "manifest.json"), "{}");
    EXPECT_EQ(readFile(m_target / "café.json"), "ü");
    EXPECT_TRUE(fs::is_directory(m_target / "empty"));
    EXPECT_EQ(namesIn(m_target), (std::vector<std::string>{"café.json", "empty", "headshots",
                                                           "manifest.json", "thumbs"}));
}

TEST_F(ZipReaderTest, NamesThatLeaveTheTargetAreSkipped)
{
    // Covers a step up at the start, an absolute path, a step up hidden in the middle, one that
    // stays inside after all, and one written with a backslash. Only ./fine.txt is harmless, so
    // five entries are skipped.
    const QByteArray bytes = makeRawArchive({{"../evil.txt", "evil"},
                                             {"/abs.txt", "abs"},
                                             {"a/../../evil2.txt", "evil"},
                                             {"a/../inside.txt", "dotdot"},
                                             {"..\\evil3.txt", "evil"},
                                             {"./fine.txt", "fine"}});
    const ZipExtractResult result = ZipReader::fromBytes(bytes).extractTo(m_target);

    EXPECT_EQ(result.files, std::vector<fs::path>{m_target / "fine.txt"});
    ASSERT_EQ(result.skipped.size(), 5u);
    EXPECT_EQ(result.skipped[0].name, "../evil.txt");
    EXPECT_EQ(result.skipped[0].reason, "its path leaves the target folder");
    EXPECT_EQ(result.skipped[1].name, "/abs.txt");
    EXPECT_EQ(result.skipped[1].reason, "its name is an absolute path");
    // Names with one step too many would have landed here, beside the target.
    EXPECT_EQ(namesIn(m_root), std::vector<std::string>{"target"});
    EXPECT_EQ(namesIn(m_target), std::vector<std::string>{"fine.txt"});
    EXPECT_FALSE(fs::exists("/abs.txt") && readFile("/abs.txt") == "abs");
}

TEST_F(ZipReaderTest, LinksAreNeverCreatedNorWrittenThrough)
{
    const fs::path outside = m_root / "outside";
    writeFile(outside / "victim.txt", "untouched");
    fs::create_directories(m_target);
    // Both links are in place before the extraction: one where an entry needs a folder, one where
    // an entry needs its file. Following either would change the outside folder.
    fs::create_directory_symlink(outside, m_target / "linkdir");
    fs::create_symlink(outside / "victim.txt", m_target / "victim.txt");

    const QByteArray bytes = makeRawArchive({{"link", "/etc/passwd", false, true},
                                             {"linkdir/victim.txt", "overwritten"},
                                             {"linkdir/new.txt", "new"},
                                             {"victim.txt", "overwritten"},
                                             {"plain.txt", "plain"}});
    ZipReader reader = ZipReader::fromBytes(bytes);
    EXPECT_TRUE(reader.entries()[0].isLink);
    const ZipExtractResult result = reader.extractTo(m_target);

    EXPECT_EQ(result.files, std::vector<fs::path>{m_target / "plain.txt"});
    ASSERT_EQ(result.skipped.size(), 4u);
    EXPECT_EQ(result.skipped[0].reason, "it is a link");
    EXPECT_EQ(result.skipped[1].reason, "its path passes through a link");
    EXPECT_EQ(result.skipped[3].reason, "a link stands at its place");
    // Asks about the link itself and not about what it points to, so even a dangling link would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_target / "link")));
    EXPECT_EQ(readFile(outside / "victim.txt"), "untouched");
    EXPECT_EQ(namesIn(outside), std::vector<std::string>{"victim.txt"});
}

TEST_F(ZipReaderTest, ZipBombStopsAtTheEntryCapAndLeavesNoPartialFile)
{
    const QByteArray bytes = makeRawArchive(
        {{"small.txt", "small"}, {"bomb.bin", QByteArray(20 << 20, '\0'), true}});
    // Makes sure the bomb is small while packed: 20 MiB of zeros in less than 100 KiB.
    ASSERT_LT(bytes.size(), 100 << 10);
    ZipReadLimits limits;
    limits.maxEntryBytes = 1 << 20;
    try {
        ZipReader::fromBytes(bytes).extractTo(m_target, limits);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::LimitExceeded);
        EXPECT_STREQ(error.what(), "The zip entry \"bomb.bin\" unpacks to more than 1048576 bytes");
    }
    // Files finished before the error remain; the one that broke the limit leaves nothing, not
    // even its first part.
    EXPECT_EQ(namesIn(m_target), std::vector<std::string>{"small.txt"});
}

TEST_F(ZipReaderTest, SizesTheArchiveDeclaresFalselyDoNotLiftTheCap)
{
    // The declared sizes say 16 bytes; the data inflates to 20 MiB.
    QByteArray bytes = makeRawArchive({{"bomb.bin", QByteArray(20 << 20, '\0'), true}});
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    // The false size goes into the local header at byte 22 and into the central directory at byte
    // 24, so comparing the two records shows no difference.
    putLe32(bytes, local + 22, 16);
    putLe32(bytes, central + 24, 16);
    ZipReadLimits limits;
    limits.maxEntryBytes = 1 << 20;

    ZipReader reader = ZipReader::fromBytes(bytes);
    EXPECT_EQ(reader.entries()[0].size, 16u);
    // Trusting the declared 16 bytes would let the entry through under the limit of 1 MiB. Both
    // ways of reading must refuse it by what comes out.
    EXPECT_THROW(reader.extractTo(m_target, limits), ZipError);
    EXPECT_THROW(reader.readEntry("bomb.bin", 1 << 20), ZipError);
    EXPECT_TRUE(namesIn(m_target).empty());
    // Under a cap it passes, the lie itself makes the entry invalid.
    try {
        // 1 GiB leaves room for all 20 MiB, so the limit can't be what fails here.
        reader.readEntry("bomb.bin", 1 << 30);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::InvalidArchive);
    }

    // The total counts the bytes that come out, not the declared ones.
    ZipReadLimits total;
    // Set above the 20 MiB of the entry on purpose, so that the total of 1 MiB is the limit that
    // is hit, as the message confirms.
    total.maxEntryBytes = 30 << 20;
    total.maxTotalBytes = 1 << 20;
    try {
        reader.extractTo(m_target, total);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::LimitExceeded);
        EXPECT_STREQ(error.what(), "The zip archive unpacks to more than 1048576 bytes");
    }
    EXPECT_TRUE(namesIn(m_target).empty());
}

TEST_F(ZipReaderTest, TotalAndEntryCountCapsHoldAcrossEntries)
{
    // 614400 bytes each: one entry fits the limit of 1048576, two make 1228800 and don't. The
    // entry limit below has the same value and is not reached, so the error must come from the
    // total.
    const QByteArray bytes = makeRawArchive({{"a.bin", QByteArray(600 << 10, 'a'), true},
                                             {"b.bin", QByteArray(600 << 10, 'b'), true}});
    ZipReader reader = ZipReader::fromBytes(bytes);

    ZipReadLimits total;
    total.maxEntryBytes = 1 << 20;
    total.maxTotalBytes = 1 << 20;
    try {
        reader.extractTo(m_target, total);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::LimitExceeded);
        EXPECT_STREQ(error.what(), "The zip archive unpacks to more than 1048576 bytes");
    }

    ZipReadLimits count;
    // One less than the archive holds; the other limits keep their defaults.
    count.maxEntries = 1;
    EXPECT_THROW(reader.extractTo(m_target, count), ZipError);
    // Neither failed call may leave a file, so a.bin must not remain although it fits the total
    // alone.
    EXPECT_TRUE(!fs::exists(m_target) || namesIn(m_target).empty());
}

TEST_F(ZipReaderTest, ArchivesOfTheWriterReadBack)
{
    writeFile(m_root / "staging" / "headshots" / "x.jpg", "photo");
    writeFile(m_root / "staging" / "manifest.json", "{}");
    ZipWriter writer(m_root / "show.tavrel");
    // The second argument is the folder name inside the archive, so the photo is expected back at
    // headshots/x.jpg. The manifest takes the other way in, as a single deflated file.
    writer.addDirectoryTree(m_root / "staging" / "headshots", "headshots");
    writer.addFile("manifest.json", m_root / "staging" / "manifest.json",
                   ZipCompression::deflated());
    // Has to come before fromFile below, which reads the finished archive from the same path.
    writer.commit();

    const ZipExtractResult result = ZipReader::fromFile(m_root / "show.tavrel").extractTo(m_target);
    EXPECT_EQ(result.files.size(), 2u);
    EXPECT_EQ(readFile(m_target / "headshots" / "x.jpg"), "photo");
    EXPECT_EQ(readFile(m_target / "manifest.json"), "{}");
}

} // namespace
} // namespace tavrel
