/*
 * Builds zip archives, some with bytes patched afterwards, and checks what ZipReader makes of
 * them. An archive goes in through fromBytes or fromFile, and a test then reads single entries
 * with readEntry or unpacks them all with extractTo. Damage, broken limits and file system trouble
 * are expected as a ZipError, mostly checked by its kind and text. An entry that would leave the
 * target or meet a link is instead expected in the result's skipped list, while the other entries
 * still unpack. Tests that touch the disk share a fixture that gives each of them a fresh folder.
 */
#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"

#include "core/zip/zip_test_support.h"

#include <climits>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using namespace tavrel::testing;

// gtest builds a new fixture for each test, so no test sees files another one left. The members
// are initialised in the order they are declared, and each path is built from the member above it,
// so they can't be reordered.
class ZipReaderTest : public ::testing::Test
{
protected:
    // Deletes the folder with its content when the fixture goes, so the paths below are good for
    // one test only.
    QTemporaryDir m_dir;
    fs::path m_root = tempPath(m_dir);
    // Just a path: nothing creates the folder here. Tests that need something in it beforehand
    // make it themselves, and the others leave that to extractTo.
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
    // The half archive starts with a genuine header but has lost the directory records that a zip
    // file keeps at its end, so a look at the first bytes alone would wrongly accept it.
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
            // Reached only if nothing was thrown. FAIL also returns from the test, so the
            // remaining rows are not tried after it.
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
        // A file that can't be opened is a file system error, while one that opens but holds
        // nothing is judged by its content, like the zero bytes given to fromBytes.
        EXPECT_EQ(error.kind(), ZipErrorKind::FileSystem);
    }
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
    // Both names are 13 bytes long, so no offset in the archive moves. The replacement covers the
    // name in the entry's own header and in the central directory alike, and the checksums cover
    // only content, so the repeated name is the one thing wrong.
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
    // The nested manifest.json is there to catch a lookup that matches only the last part of a
    // path. The third field asks for deflate, so big.json is held packed.
    const QByteArray bytes = makeRawArchive({{"show/manifest.json", "{\"nested\":true}"},
                                             {"empty.json", ""},
                                             {"big.json", QByteArray(5000, ' '), true}});
    ZipReader reader = ZipReader::fromBytes(bytes);
    // A missing entry is an empty optional and not an error, which lets a caller tell it from an
    // entry that can't be read.
    EXPECT_EQ(reader.readEntry("manifest.json", 1000), std::nullopt);
    EXPECT_FALSE(reader.contains("manifest.json"));
    EXPECT_TRUE(reader.contains("show/manifest.json"));
    EXPECT_EQ(reader.readEntry("show/manifest.json", 1000), QByteArray("{\"nested\":true}"));
    // Present but empty is not missing.
    const std::optional<QByteArray> empty = reader.readEntry("empty.json", 1000);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    // The limit is inclusive: 5000 bytes pass under a limit of 5000, and the same entry fails
    // under 4999.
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
    // The search works because the entry is stored without compression, so its text lies in the
    // archive as it is.
    const qsizetype at = bytes.indexOf(text);
    // One changed byte keeps all sizes right, so only the entry's checksum can give the damage
    // away. Opening still succeeds, as the content isn't checked until it is read.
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
    // Longer than the new content of two bytes, so writing over the old file without cutting it
    // off would leave a visible tail.
    writeFile(m_target / "manifest.json", "old content that is longer");
    const QByteArray bytes = makeRawArchive({{"headshots/", ""},
                                             {"headshots/a.jpg", "jpeg"},
                                             {"thumbs/sub/deep.png", "png", true},
                                             {"manifest.json", "{}", true},
                                             {"empty/", ""},
                                             {"café.json", "ü"}});
    const ZipExtractResult result = ZipReader::fromBytes(bytes).extractTo(m_target);

    EXPECT_TRUE(result.skipped.empty());
    // Files are listed in archive order. The folder entries headshots/ and empty/ are missing from
    // the list although they are created, and thumbs/sub gets created without an entry of its own.
    EXPECT_EQ(result.files,
              (std::vector<fs::path>{m_target / "headshots/a.jpg", m_target / "thumbs/sub/deep.png",
                                     m_target / "manifest.json", m_target / "café.json"}));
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
    // With the target one level below m_root, the first and third names would land right beside
    // it, where the check of m_root finds them. The backslash name must be treated as a path too,
    // although a backslash is an ordinary character in a Linux file name.
    const QByteArray bytes = makeRawArchive({{"../evil.txt", "evil"},
                                             {"/abs.txt", "abs"},
                                             {"a/../../evil2.txt", "evil"},
                                             {"a/../inside.txt", "dotdot"},
                                             {"..\\evil3.txt", "evil"},
                                             {"./fine.txt", "fine"}});
    const ZipExtractResult result = ZipReader::fromBytes(bytes).extractTo(m_target);

    EXPECT_EQ(result.files, std::vector<fs::path>{m_target / "fine.txt"});
    // Five of six: a/../inside.txt is skipped as well, although it would end up inside the target.
    // A leading ./ does no harm and is dropped.
    ASSERT_EQ(result.skipped.size(), 5u);
    EXPECT_EQ(result.skipped[0].name, "../evil.txt");
    EXPECT_EQ(result.skipped[0].reason, "its path leaves the target folder");
    EXPECT_EQ(result.skipped[1].name, "/abs.txt");
    EXPECT_EQ(result.skipped[1].reason, "its name is an absolute path");
    EXPECT_EQ(namesIn(m_root), std::vector<std::string>{"target"});
    EXPECT_EQ(namesIn(m_target), std::vector<std::string>{"fine.txt"});
    // The machine may have a file of that name for its own reasons, so only one with this entry's
    // content counts as a failure.
    EXPECT_FALSE(fs::exists("/abs.txt") && readFile("/abs.txt") == "abs");
}

TEST_F(ZipReaderTest, LinksAreNeverCreatedNorWrittenThrough)
{
    const fs::path outside = m_root / "outside";
    writeFile(outside / "victim.txt", "untouched");
    // Must come before the links, since creating a link doesn't create the folder it stands in.
    fs::create_directories(m_target);
    fs::create_directory_symlink(outside, m_target / "linkdir");
    fs::create_symlink(outside / "victim.txt", m_target / "victim.txt");

    // The fourth field makes the first entry a link. The next two go through a linked folder
    // already on disk, and victim.txt meets a linked file at its own place, so both ways of
    // writing to the outside folder are tried.
    const QByteArray bytes = makeRawArchive({{"link", "/etc/passwd", false, true},
                                             {"linkdir/victim.txt", "overwritten"},
                                             {"linkdir/new.txt", "new"},
                                             {"victim.txt", "overwritten"},
                                             {"plain.txt", "plain"}});
    ZipReader reader = ZipReader::fromBytes(bytes);
    EXPECT_TRUE(reader.entries()[0].isLink);
    const ZipExtractResult result = reader.extractTo(m_target);

    EXPECT_EQ(result.files, std::vector<fs::path>{m_target / "plain.txt"});
    // One bad entry doesn't stop the rest: four are skipped, and plain.txt, the last one, is still
    // unpacked.
    ASSERT_EQ(result.skipped.size(), 4u);
    EXPECT_EQ(result.skipped[0].reason, "it is a link");
    EXPECT_EQ(result.skipped[1].reason, "its path passes through a link");
    EXPECT_EQ(result.skipped[3].reason, "a link stands at its place");
    // symlink_status looks at the link itself. Plain exists would follow it, and would miss a link
    // whose target is absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_target / "link")));
    EXPECT_EQ(readFile(outside / "victim.txt"), "untouched");
    EXPECT_EQ(namesIn(outside), std::vector<std::string>{"victim.txt"});
}

TEST_F(ZipReaderTest, ZipBombStopsAtTheEntryCapAndLeavesNoPartialFile)
{
    const QByteArray bytes =
        makeRawArchive({{"small.txt", "small"}, {"bomb.bin", QByteArray(20 << 20, '\0'), true}});
    // Proves the 20 MiB of zeros really were packed, to under 102400 bytes, so that the size of
    // the archive gives no hint of what comes out.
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
    // small.txt came first and stays, since a failed extraction doesn't undo finished files. The
    // unfinished bomb.bin must be gone.
    EXPECT_EQ(namesIn(m_target), std::vector<std::string>{"small.txt"});
}

// The bytes this process has handed to write(2) so far.
std::uint64_t bytesWrittenByProcess()
{
    // Linux keeps these counters as lines of a name with a colon and a number, so reading a word
    // and a number in turn walks through them. They cover the whole process, so the difference of
    // two readings also includes whatever else was written in between.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:")
            return value;
    }
    ADD_FAILURE() << "no wchar in /proc/self/io";
    return 0;
}

TEST_F(ZipReaderTest, EntryLongerThanItsDeclaredSizeIsRefusedAsSoonAsItPassesIt)
{
    // The headers say 16 bytes; the data inflates to 64 MiB, well under the default caps.
    QByteArray bytes = makeRawArchive({{"bomb.bin", QByteArray(64 << 20, '\0'), true}});
    // The size is given twice, in the entry's local header and in the central directory, and each
    // record is found by its signature. The unpacked size lies 22 bytes into the first and 24
    // bytes into the second; both are patched so that they agree on the false value.
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    putLe32(bytes, local + 22, 16);
    putLe32(bytes, central + 24, 16);
    ZipReader reader = ZipReader::fromBytes(bytes);
    ASSERT_EQ(reader.entries()[0].size, 16u);

    // Taken right before the extraction, so that building the archive doesn't count.
    const std::uint64_t writtenBefore = bytesWrittenByProcess();
    try {
        reader.extractTo(m_target);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::InvalidArchive);
        EXPECT_STREQ(error.what(), "The zip entry \"bomb.bin\" is damaged: its size differs "
                                   "from the size the archive gives");
    }
    // An empty folder alone would also be the result of writing all 64 MiB and deleting the file
    // afterwards. The counter rules that out: less than 64 KiB may have been written before the
    // refusal.
    EXPECT_LT(bytesWrittenByProcess() - writtenBefore, 64u << 10);
    EXPECT_TRUE(namesIn(m_target).empty());

    try {
        // A limit of 1 GiB is far above the 64 MiB that come out, so the false size is the only
        // possible reason for the refusal.
        reader.readEntry("bomb.bin", 1 << 30);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::InvalidArchive);
    }

    // Shorter than declared is as damaged.
    QByteArray shorter = makeRawArchive({{"short.bin", QByteArray(100, 's')}});
    // The central directory now says 200 while the content and the local header stay at 100.
    putLe32(shorter, shorter.indexOf(QByteArray("PK\x01\x02", 4)) + 24, 200);
    EXPECT_THROW(ZipReader::fromBytes(shorter).readEntry("short.bin", 1000), ZipError);
}

TEST(ZipReaderOpenTest, NamesSpellingOnePathDifferentlyMakeTheArchiveInvalid)
{
    struct Row
    {
        const char *first;
        const char *second;
    };
    // Each pair differs as text, so the archive can be written, but comes to one path once empty
    // parts and dots are dropped and backslashes are read as slashes. The last row shows that
    // folders are held to the same rule.
    const Row rows[] = {
        {"manifest.json", "./manifest.json"},     {"headshots/a.jpg", "headshots//a.jpg"},
        {"headshots/a.jpg", "headshots/./a.jpg"}, {"headshots/a.jpg", "headshots\\a.jpg"},
        {"headshots/", "./headshots//"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.first) + " and " + row.second);
        const QByteArray bytes = makeRawArchive({{row.first, "one"}, {row.second, "two"}});
        try {
            ZipReader::fromBytes(bytes);
            FAIL();
        } catch (const ZipError &error) {
            EXPECT_EQ(error.kind(), ZipErrorKind::InvalidArchive);
            // The message gives both names as the archive spells them, in archive order, and not
            // the path they share.
            EXPECT_EQ(std::string(error.what()),
                      std::string("Invalid zip archive: its entries \"") + row.first + "\" and \"" +
                          row.second + "\" name the same path");
        }
    }
}

TEST_F(ZipReaderTest, AnEntryIsFoundUnderThePathItUnpacksTo)
{
    const QByteArray bytes =
        makeRawArchive({{"./manifest.json", "{\"spelled\":true}"}, {"a//b.json", "ab"}});
    // Lookup goes by the cleaned path, so a caller asks for manifest.json however the archive
    // spells it. It still has to be the full path: b.json alone doesn't find a/b.json.
    ZipReader reader = ZipReader::fromBytes(bytes);
    EXPECT_TRUE(reader.contains("manifest.json"));
    EXPECT_EQ(reader.readEntry("manifest.json", 100), QByteArray("{\"spelled\":true}"));
    EXPECT_EQ(reader.readEntry("a/b.json", 100), QByteArray("ab"));
    EXPECT_FALSE(reader.contains("b.json"));

    reader.extractTo(m_target);
    EXPECT_EQ(readFile(m_target / "manifest.json"), "{\"spelled\":true}");
    EXPECT_EQ(readFile(m_target / "a" / "b.json"), "ab");
}

TEST_F(ZipReaderTest, DeepAndInterleavedPathsLandInPlaceAndLinksStillStopThem)
{
    // 120 folders of three characters each make 360 characters. Half of that is 180, which falls
    // exactly between two parts, so half is itself a path of 60 whole folders ending in a slash.
    std::string deep;
    for (int i = 0; i < 120; ++i)
        deep += "d" + std::to_string(i % 10) + "/";
    const std::string half = deep.substr(0, deep.size() / 2);
    const fs::path outside = m_root / "outside";
    fs::create_directories(outside);
    // The upper half exists before the extraction, so that a link can wait in the middle of the
    // path the deep entries take.
    fs::create_directories(m_target / half);
    fs::create_directory_symlink(outside, m_target / half / "link");

    // The order matters: entries leave the deep folder for the top or the middle and come back to
    // it, also right after one that is refused. Whatever the reader remembers of the last folder
    // must not send the next file to the wrong place or past the link check.
    const QByteArray bytes = makeRawArchive({{deep + "a.txt", "a"},
                                             {"top.txt", "top"},
                                             {deep + "b.txt", "b"},
                                             {half + "mid.txt", "mid"},
                                             {half + "link/x.txt", "through the link"},
                                             {deep + "sub/c.txt", "c"},
                                             {half + "mid.txt/under.txt", "under a file"},
                                             {"d0/d1/", ""},
                                             {deep + "d.txt", "d"}});
    const ZipExtractResult result = ZipReader::fromBytes(bytes).extractTo(m_target);

    EXPECT_EQ(result.files, (std::vector<fs::path>{
                                m_target / (deep + "a.txt"), m_target / "top.txt",
                                m_target / (deep + "b.txt"), m_target / (half + "mid.txt"),
                                m_target / (deep + "sub/c.txt"), m_target / (deep + "d.txt")}));
    for (const auto &[name, content] : {std::pair{deep + "a.txt", "a"},
                                        {deep + "b.txt", "b"},
                                        {deep + "sub/c.txt", "c"},
                                        {deep + "d.txt", "d"},
                                        {half + "mid.txt", "mid"},
                                        {std::string("top.txt"), "top"}})
        EXPECT_EQ(readFile(m_target / name), content) << name;
    // mid.txt was unpacked earlier from this same archive, so the entry below it finds a file
    // where it needs a folder. The entry d0/d1/ names a folder that is already there, which is
    // neither a skip nor a listed file.
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].reason, "its path passes through a link");
    EXPECT_EQ(result.skipped[1].reason, "a file stands where its folder should be");
    EXPECT_TRUE(namesIn(outside).empty());
}

TEST_F(ZipReaderTest, PathsTooLongToOpenAreRefused)
{
    std::string deep;
    // Each part has 200 characters, which file systems commonly allow for one name, so it is the
    // whole path that is too long. With a PATH_MAX of 4096, the loop stops after 21 rounds at 4221
    // characters.
    while (deep.size() < PATH_MAX) {
        deep.append(200, 'f');
        deep += '/';
    }
    try {
        ZipReader::fromBytes(makeRawArchive({{deep + "x.txt", "x"}})).extractTo(m_target);
        FAIL();
    } catch (const ZipError &error) {
        EXPECT_EQ(error.kind(), ZipErrorKind::FileSystem);
        // Unlike a path that leaves the target, this one ends the extraction with the system's own
        // error text and isn't put on the skipped list.
        EXPECT_NE(std::string(error.what()).find("File name too long"), std::string::npos);
    }
}

TEST_F(ZipReaderTest, TotalAndEntryCountCapsHoldAcrossEntries)
{
    // Each entry has 614400 bytes and fits the limit of 1048576 for one entry; together they have
    // 1228800, which only the total limit can catch.
    const QByteArray bytes = makeRawArchive(
        {{"a.bin", QByteArray(600 << 10, 'a'), true}, {"b.bin", QByteArray(600 << 10, 'b'), true}});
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
    count.maxEntries = 1;
    EXPECT_THROW(reader.extractTo(m_target, count), ZipError);
    // Holds for both failures above. Even a.bin, which fits the total by itself, must not be left
    // behind, so the target is either empty or was never made.
    EXPECT_TRUE(!fs::exists(m_target) || namesIn(m_target).empty());
}

// Bytes that deflate cannot shrink much, different for every seed.
QByteArray noise(qsizetype size, std::uint32_t seed)
{
    // Leaving the memory unset is fine because the loop writes each byte before anything reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    // Unsigned arithmetic wraps at 32 bits by definition. The multiplier is odd, so two different
    // seeds can't start from the same state.
    std::uint32_t state = seed * 2654435761u + 1u;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Takes the top eight bits, because the low bits of such a generator repeat after short
        // periods and would compress well.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

TEST_F(ZipReaderTest, AnArchiveFileReadsBackWhereverItsEntriesLieInTheFile)
{
    // Entries of all sizes around the reader's blocks of 1 MiB, stored and deflated, so that
    // entries start, end and lie inside a block, cross one, and exceed one.
    std::vector<RawEntry> entries;
    const qsizetype sizes[] = {10, 700 * 1024, 1,          1024 * 1024 - 7, 3 * 1024 * 1024 + 5,
                               0,  4096,       1536 * 1024};
    std::uint32_t seed = 1;
    for (const qsizetype size : sizes) {
        for (const bool deflate : {false, true}) {
            // The running number keeps the names apart and also seeds the content, so an entry
            // read from the wrong place can't pass for the right one. Eight sizes, each stored and
            // deflated, give 16 entries.
            entries.push_back({"e" + std::to_string(seed) + (deflate ? ".json" : ".jpg"),
                               noise(size, seed), deflate});
            ++seed;
        }
    }
    writeFile(m_root / "show.tavrel", makeRawArchive(entries).toStdString());

    const ZipReader reader = ZipReader::fromFile(m_root / "show.tavrel");
    ASSERT_EQ(reader.entries().size(), entries.size());
    // Backwards, so every read seeks away from the block read before.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        SCOPED_TRACE(it->name);
        const std::optional<QByteArray> content = reader.readEntry(it->name, 1u << 30);
        ASSERT_TRUE(content.has_value());
        // Compared inside EXPECT_TRUE so that a failure doesn't print megabytes of noise.
        EXPECT_TRUE(*content == it->content);
    }
    // The same reader now goes through the file again after the backward reads, so their last
    // position must not matter.
    const ZipExtractResult result = reader.extractTo(m_target);
    ASSERT_EQ(result.files.size(), entries.size());
    for (const RawEntry &entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(QByteArray::fromStdString(readFile(m_target / entry.name)) == entry.content);
    }
}

TEST_F(ZipReaderTest, AnArchiveFileDamagedOrCutShortAfterOpeningFailsTheEntryOnly)
{
    const QByteArray first = noise(2 * 1024 * 1024, 7);
    const QByteArray last = noise(2 * 1024 * 1024, 8);
    // Both are stored, so the content of b.jpg can be found in the archive by searching for it,
    // and a.jpg lies wholly before it.
    const QByteArray bytes = makeRawArchive({{"a.jpg", first}, {"b.jpg", last}});
    struct Row
    {
        const char *label;
        QByteArray fileAfterOpening;
    };
    QByteArray damaged = bytes;
    // Inverting the byte is sure to change it, whatever its value. The offset lies inside the
    // 2097152 bytes of b.jpg.
    damaged[bytes.indexOf(last) + 1500000] = char(~damaged[bytes.indexOf(last) + 1500000]);
    const Row rows[] = {
        {"a byte of the entry changed", damaged},
        {"the file cut inside the entry", bytes.left(bytes.indexOf(last) + 1000000)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        writeFile(m_root / "show.tavrel", bytes.toStdString());
        const ZipReader reader = ZipReader::fromFile(m_root / "show.tavrel");
        // The file changes under an open reader. In the second row the central directory is cut
        // off too, so a.jpg can be read only from what the reader learned when it opened the
        // archive.
        writeFile(m_root / "show.tavrel", row.fileAfterOpening.toStdString());
        const std::optional<QByteArray> a = reader.readEntry("a.jpg", 1u << 30);
        ASSERT_TRUE(a.has_value());
        EXPECT_TRUE(*a == first);
        EXPECT_THROW(reader.readEntry("b.jpg", 1u << 30), ZipError);
    }
}

TEST_F(ZipReaderTest, ArchivesOfTheWriterReadBack)
{
    writeFile(m_root / "staging" / "headshots" / "x.jpg", "photo");
    writeFile(m_root / "staging" / "manifest.json", "{}");
    ZipWriter writer(m_root / "show.tavrel");
    writer.addDirectoryTree(m_root / "staging" / "headshots", "headshots");
    writer.addFile("manifest.json", m_root / "staging" / "manifest.json",
                   ZipCompression::deflated());
    // The archive is read only after commit. The photo's name in it is the given prefix headshots
    // plus its path below the added folder.
    writer.commit();

    const ZipExtractResult result = ZipReader::fromFile(m_root / "show.tavrel").extractTo(m_target);
    EXPECT_EQ(result.files.size(), 2u);
    EXPECT_EQ(readFile(m_target / "headshots" / "x.jpg"), "photo");
    EXPECT_EQ(readFile(m_target / "manifest.json"), "{}");
}

} // namespace
} // namespace tavrel
