/*
 * Tests what ZipWriter leaves on disk after a commit, and what it leaves untouched when a write
 * fails or is abandoned. The fixture gives each test a temporary folder, where archives are
 * written and then read back by several independent ways: libzip through statEntries, the raw
 * headers through headerFlags, ZipReader, and for some the unzip program. Entries are queued by
 * the add calls and sources are expected to be read at commit, so source failures are looked for
 * there, while bad names must be refused as they are added. The failure tests compare the old
 * archive byte for byte and list the folder to find leftovers.
 */
#include "core/zip/zip_internal.h"
#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"

#include "core/zip/small_file_system.h"
#include "core/zip/zip_test_support.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <random>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using namespace tavrel::testing;

QByteArray fileBytes(const fs::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

struct EntryStat
{
    std::string name;
    zip_uint16_t method;
    time_t mtime;
    zip_uint32_t mode;
};

// Reads the directory with libzip rather than ZipReader, so that writer and reader cannot share a
// mistake. If the archive does not open, the expectation fails and the list comes back empty.
std::vector<EntryStat> statEntries(const fs::path &archive)
{
    int code = 0;
    zip_t *za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(za, nullptr);
    std::vector<EntryStat> stats;
    for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        zip_uint8_t system;
        zip_uint32_t attributes;
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &system, &attributes);
        // The Unix mode is in the upper 16 bits of the external attributes: 0x81A00000 gives
        // 0100640, a regular file with 0640. The name is copied into the string here, as libzip's
        // pointer ends with the archive.
        stats.push_back({st.name, st.comp_method, st.mtime, attributes >> 16});
    }
    if (za)
        zip_discard(za);
    return stats;
}

class ZipWriterTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Must stay below m_dir: members are initialised in the order of declaration, and this one
    // reads the folder's path.
    fs::path m_root = tempPath(m_dir);

    // An archive at target for a failed write to leave alone; gives its bytes.
    static QByteArray writeOldArchive(const fs::path &target)
    {
        ZipWriter writer(target);
        writer.addBytes("manifest.json", "old", ZipCompression::deflated());
        writer.commit();
        return fileBytes(target);
    }
};

TEST_F(ZipWriterTest, WritesEntriesInOrderWithTheirCompressionAndUtf8Names)
{
    writeFile(m_root / "src" / "photo.jpg", std::string(5000, 'j'));
    ZipWriter writer(m_root / "show.tavrel");
    writer.addFile("headshots/photo.jpg", m_root / "src" / "photo.jpg", ZipCompression::stored());
    // Added without a slash; the entry's name must come out as "thumbs/", which is how a zip tells
    // a folder from a file.
    writer.addDirectoryEntry("thumbs");
    writer.addBytes("manifest.json", R"({"fileVersion":4})", ZipCompression::deflated());
    writer.addBytes("café.json", "{}", ZipCompression::deflated(9));
    writer.commit();

    const std::vector<EntryStat> stats = statEntries(m_root / "show.tavrel");
    ASSERT_EQ(stats.size(), 4u);
    EXPECT_EQ(stats[0].name, "headshots/photo.jpg");
    EXPECT_EQ(stats[0].method, ZIP_CM_STORE);
    EXPECT_EQ(stats[1].name, "thumbs/");
    EXPECT_EQ(stats[2].name, "manifest.json");
    // Small entries are deflated too when asked: libzip would store them otherwise.
    EXPECT_EQ(stats[2].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(stats[3].name, "café.json");
    EXPECT_EQ(stats[3].method, ZIP_CM_DEFLATE);

    // Bit 11, 0x0800, declares a name as UTF-8. It is expected on every entry, the plain ASCII
    // names included, and in both places where a header keeps its flags.
    for (const HeaderFlags &flags : headerFlags(fileBytes(m_root / "show.tavrel"))) {
        SCOPED_TRACE(flags.name);
        EXPECT_TRUE(flags.centralFlags & 0x0800);
        EXPECT_TRUE(flags.localFlags & 0x0800);
    }

    ZipReader reader = ZipReader::fromFile(m_root / "show.tavrel");
    EXPECT_EQ(reader.readEntry("manifest.json", 1000), QByteArray(R"({"fileVersion":4})"));
    EXPECT_EQ(reader.readEntry("headshots/photo.jpg", 10000), QByteArray(5000, 'j'));
}

// Three entries with ASCII names, as libzip writes them: no UTF-8 name flag anywhere.
void writeArchiveWithoutNameFlags(const fs::path &archive)
{
    // The ASSERT macros only return from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    int code = 0;
    zip_t *za = zip_open(archive.c_str(), ZIP_CREATE, &code);
    ASSERT_NE(za, nullptr);
    for (const char *name : {"manifest.json", "thumbs/", "headshots/a.jpg"}) {
        // The last argument 0 keeps libzip from freeing the buffer, which is a string literal. The
        // data are read only at zip_close, and a literal lives long enough for that.
        zip_source_t *source = zip_source_buffer(za, "x", 1, 0);
        ASSERT_GE(zip_file_add(za, name, source, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// The writer relies on libzip writing each local header again after its data; where that does
// not hold for every entry, the finished file's local headers are marked one by one.
TEST_F(ZipWriterTest, NameFlagsOfAFinishedArchiveAreSetWhereTheyAreMissing)
{
    struct Row
    {
        zipdetail::LocalHeaders localHeaders;
        bool localFlagSet;
    };
    for (const Row row : {Row{zipdetail::LocalHeaders::Unmarked, true},
                          Row{zipdetail::LocalHeaders::Marked, false}}) {
        // The second row tells the function that the local headers are done already. They are not,
        // so their flags staying clear shows that it left them alone.
        SCOPED_TRACE(row.localFlagSet ? "local headers marked afterwards" : "central only");
        const fs::path archive = m_root / "plain.zip";
        // ZIP_CREATE opens an archive that is already there, and adding the same names to it would
        // fail in the second round.
        fs::remove(archive);
        ASSERT_NO_FATAL_FAILURE(writeArchiveWithoutNameFlags(archive));
        for (const HeaderFlags &flags : headerFlags(fileBytes(archive)))
            ASSERT_FALSE((flags.centralFlags | flags.localFlags) & 0x0800) << flags.name;

        zipdetail::markNamesUtf8(archive, row.localHeaders);
        const std::vector<HeaderFlags> marked = headerFlags(fileBytes(archive));
        ASSERT_EQ(marked.size(), 3u);
        for (const HeaderFlags &flags : marked) {
            SCOPED_TRACE(flags.name);
            EXPECT_TRUE(flags.centralFlags & 0x0800);
            // The masked value is 0x0800, not 1, so it needs the bool conversion before it can
            // equal true.
            EXPECT_EQ(bool(flags.localFlags & 0x0800), row.localFlagSet);
        }
    }
}

// The directory marked in memory is the one the file marking gives, and only a whole directory
// with its end record is marked there.
TEST_F(ZipWriterTest, NameFlagsSetInMemoryAreThoseSetInTheFile)
{
    const fs::path archive = m_root / "plain.zip";
    ASSERT_NO_FATAL_FAILURE(writeArchiveWithoutNameFlags(archive));
    const QByteArray plain = fileBytes(archive);
    // Marked leaves the local headers as they are, so this file differs from the plain one in its
    // central directory alone, which is all the in-memory function is meant to change.
    zipdetail::markNamesUtf8(archive, zipdetail::LocalHeaders::Marked);
    const QByteArray marked = fileBytes(archive);
    // Without this, a marking that did nothing would let the comparisons below pass.
    ASSERT_NE(plain, marked);
    const qsizetype end = plain.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const auto directory = qsizetype(le32(plain, end + 16));

    struct Row
    {
        const char *what;
        qsizetype from;
        bool marked;
    };
    // The buffer always runs to the end of the archive; only its start moves. One byte past the
    // directory's start already makes the directory incomplete, and the function must say so by
    // returning false.
    const Row rows[] = {
        {"the whole archive", 0, true},
        {"from the directory on", directory, true},
        {"from inside the directory", directory + 1, false},
        {"the end record alone", end, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray bytes = plain.mid(row.from);
        // The end record gives the directory's place counted from the start of the file, so the
        // function also needs the file offset at which the buffer begins. With from equal to
        // directory, the directory lies at index 0 of the buffer.
        EXPECT_EQ(
            zipdetail::markCentralDirectoryUtf8(reinterpret_cast<unsigned char *>(bytes.data()),
                                                std::size_t(bytes.size()), std::uint64_t(row.from)),
            row.marked);
        if (row.marked) {
            // Setting flags moves no bytes, so the same offset cuts both archives at the same
            // place.
            EXPECT_EQ(bytes, marked.mid(row.from));
        }
    }
}

TEST_F(ZipWriterTest, FileEntriesKeepModificationTimeAndPermissions)
{
    const fs::path source = m_root / "font.ttf";
    writeFile(source, "font bytes");
    ::chmod(source.c_str(), 0640);
    // 400 days back, so that an entry stamped with the time of writing cannot pass for one that
    // kept its source's time.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(source, when);
    // The expected time is read back from the file, as the file system may keep it more coarsely
    // than it was set.
    struct stat st
    {
    };
    ::stat(source.c_str(), &st);

    ZipWriter writer(m_root / "out.zip");
    writer.addFile("fonts/font.ttf", source, ZipCompression::deflated());
    // The same source goes through both compressions, as each has to carry the time and mode
    // along.
    writer.addFile("headshots/font.jpg", source, ZipCompression::storedBlocks());
    writer.commit();

    const std::vector<EntryStat> stats = statEntries(m_root / "out.zip");
    ASSERT_EQ(stats.size(), 2u);
    for (const EntryStat &entry : stats) {
        SCOPED_TRACE(entry.name);
        // DOS times have two-second steps.
        EXPECT_NEAR(double(entry.mtime), double(st.st_mtime), 2.0);
        // 07777 drops the file type bits and leaves the permissions, which are what chmod set.
        EXPECT_EQ(entry.mode & 07777, 0640u);
    }
}

TEST_F(ZipWriterTest, DirectoryTreeIsWalkedInNameOrderWithoutLinks)
{
    const fs::path media = m_root / "headshots";
    writeFile(media / "b.jpg", "b");
    writeFile(media / "a.png", "a");
    writeFile(media / "sub" / "c.json", "c");
    // An empty folder inside the tree keeps an entry of its own, unlike an empty folder given as
    // the root of a tree.
    fs::create_directories(media / "sub" / "empty");
    writeFile(m_root / "outside.txt", "secret");
    fs::create_symlink(m_root / "outside.txt", media / "link.jpg");
    fs::create_directories(m_root / "fonts"); // empty: leaves no trace

    ZipWriter writer(m_root / "out.zip");
    writer.addDirectoryTree(media, "headshots");
    writer.addDirectoryTree(m_root / "fonts", "fonts");
    writer.commit();

    std::vector<std::string> names;
    for (const EntryStat &stat : statEntries(m_root / "out.zip"))
        names.push_back(stat.name);
    // Every folder comes before what it holds, files are sorted by name although b.jpg was created
    // first, and link.jpg is missing altogether: neither the link nor the file it points to may
    // get into the archive.
    EXPECT_EQ(names,
              (std::vector<std::string>{"headshots/a.png", "headshots/b.jpg", "headshots/sub/",
                                        "headshots/sub/c.json", "headshots/sub/empty/"}));
}

TEST(ZipCompressionTest, CompressedMediaAreStoredBlocksAndTheRestDeflated)
{
    struct Row
    {
        const char *name;
        ZipCompression expected;
    };
    // The choice rests on the extension alone: "a.JPEG" shows that case does not count, and
    // "noext" that a name without one is deflated.
    const Row rows[] = {
        {"headshots/a.jpg", ZipCompression::storedBlocks()},
        {"a.JPEG", ZipCompression::storedBlocks()},
        {"thumbs/a.png", ZipCompression::storedBlocks()},
        {"backgrounds/a.gif", ZipCompression::storedBlocks()},
        {"images/a.webp", ZipCompression::storedBlocks()},
        {"manifest.json", ZipCompression::deflated()},
        {"fonts/a.ttf", ZipCompression::deflated()},
        {"runlog0.log", ZipCompression::deflated()},
        {"noext", ZipCompression::deflated()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(compressionForFileName(row.name), row.expected);
    }
}

TEST_F(ZipWriterTest, StoredBlocksAreDeflateEntriesThatReadBackByteIdentical)
{
    // Sizes around the 65535-byte block limit, from files and from memory.
    std::mt19937 random(3);
    // 65535 fills one block exactly and 65536 needs a second; 0 still needs one empty block, as a
    // deflate stream cannot do without a final block. The fixed seed gives the same bytes in every
    // run.
    const qsizetype sizes[] = {0, 1, 65535, 65536, 3 * 65535 + 7, 1 << 20};
    std::vector<std::pair<std::string, QByteArray>> contents;
    ZipWriter writer(m_root / "show.tavrel");
    for (qsizetype size : sizes) {
        QByteArray bytes(size, '\0');
        for (char &byte : bytes)
            byte = char(random());
        const std::string name = "headshots/" + std::to_string(size) + ".jpg";
        writeFile(m_root / "src" / (std::to_string(size) + ".jpg"), bytes.toStdString());
        writer.addFile(name, m_root / "src" / (std::to_string(size) + ".jpg"),
                       ZipCompression::storedBlocks());
        // Kept in the order of adding, two for each size, as the loop over the archive below
        // matches entries by index.
        contents.emplace_back(name, bytes);
        const std::string inMemory = "images/" + std::to_string(size) + ".png";
        writer.addBytes(inMemory, bytes, ZipCompression::storedBlocks());
        contents.emplace_back(inMemory, bytes);
    }
    writer.commit();

    const QByteArray archive = fileBytes(m_root / "show.tavrel");
    int code = 0;
    zip_t *za = zip_open((m_root / "show.tavrel").c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(za, nullptr);
    ASSERT_EQ(zip_get_num_entries(za, 0), zip_int64_t(contents.size()));
    for (zip_uint64_t i = 0; i < contents.size(); ++i) {
        const auto &[name, bytes] = contents[i];
        SCOPED_TRACE(name);
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
        EXPECT_EQ(st.name, name);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        // Five bytes of block header per 65535 bytes, and nothing compressed.
        const zip_uint64_t blocks = std::max<zip_uint64_t>(1, (st.size + 65534) / 65535);
        EXPECT_EQ(st.comp_size, st.size + 5 * blocks);
        EXPECT_EQ(st.crc,
                  crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    }
    zip_discard(za);

    ZipReader reader = ZipReader::fromBytes(archive);
    // The limit of 2 MiB is above the largest entry, 1 MiB.
    for (const auto &[name, bytes] : contents)
        EXPECT_EQ(reader.readEntry(name, 2 << 20), bytes) << name;

    // Info-ZIP, a reader of its own, checks every entry's data and CRC.
    QProcess unzip;
    // With -t unzip tests the archive and unpacks nothing; -q keeps its output short.
    unzip.start("unzip", {"-tq", QString::fromStdString((m_root / "show.tavrel").string())});
    // Also false when the program could not be started, so this test needs unzip on the machine.
    ASSERT_TRUE(unzip.waitForFinished(60'000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

// A file held open is packed whole from its start, whatever its descriptor's offset and its name
// became meanwhile; the descriptor stays the caller's, open and where it was.
TEST_F(ZipWriterTest, OpenFilesArePackedWholeAndLeftAsTheyWere)
{
    struct Row
    {
        const char *name;
        ZipCompression compression;
        qsizetype size;
        bool removedBeforeCommit;
    };
    // The sizes take in several blocks with a short last one, a source that is deflated and an
    // empty file. Two of the sources lose their names before the commit, so they can only be read
    // through the descriptor.
    const Row rows[] = {
        {"headshots/a.jpg", ZipCompression::storedBlocks(), 3 * 65535 + 7, false},
        {"headshots/b.jpg", ZipCompression::storedBlocks(), 600 * 1024, true},
        {"fonts/c.ttf", ZipCompression::deflated(), 70 * 1024, true},
        {"images/empty.png", ZipCompression::storedBlocks(), 0, false},
    };
    std::mt19937 random(9);
    std::vector<int> fds;
    std::vector<QByteArray> contents;
    const fs::path target = m_root / "show.tavrel";
    ZipWriter writer(target);
    for (const Row &row : rows) {
        QByteArray bytes(row.size, '\0');
        for (char &byte : bytes)
            byte = char(random());
        const fs::path source = m_root / "src" / fs::path(row.name).filename();
        writeFile(source, bytes.toStdString());
        // O_CLOEXEC keeps the descriptors from being inherited by programs the test process
        // starts.
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::lseek(fd, off_t(row.size / 2), SEEK_SET);
        // The offset is now at the middle of the file; packing from there would lose the first
        // half.
        writer.addOpenFile(row.name, fd, row.compression);
        // On a POSIX system the data of a removed file stay until the last descriptor on it is
        // closed.
        if (row.removedBeforeCommit)
            fs::remove(source);
        fds.push_back(fd);
        contents.push_back(bytes);
    }
    writer.commit();

    ZipReader reader = ZipReader::fromBytes(fileBytes(target));
    const std::vector<EntryStat> stats = statEntries(target);
    ASSERT_EQ(stats.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(stats[i].name, rows[i].name);
        EXPECT_EQ(stats[i].method, ZIP_CM_DEFLATE);
        EXPECT_EQ(reader.readEntry(rows[i].name, 1 << 20), contents[i]);
        // Moving by 0 from the current place reports the offset without changing it, and gives -1
        // if the descriptor was closed. One check thus covers both promises.
        EXPECT_EQ(::lseek(fds[i], 0, SEEK_CUR), off_t(rows[i].size / 2)) << "still open, not moved";
        ::close(fds[i]);
    }
    QProcess unzip;
    unzip.start("unzip", {"-tq", QString::fromStdString(target.string())});
    ASSERT_TRUE(unzip.waitForFinished(60'000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

TEST_F(ZipWriterTest, OpenFileThatIsNoLongerOpenFailsTheWriteAndKeepsTheOldFile)
{
    const fs::path target = m_root / "show.tavrel";
    const QByteArray before = writeOldArchive(target);
    writeFile(m_root / "photo.jpg", std::string(200'000, 'p'));
    const int fd = ::open((m_root / "photo.jpg").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ZipWriter writer(target);
    writer.addBytes("manifest.json", "new", ZipCompression::deflated());
    // The descriptor is still open here and is closed right after, so the failure can only be met
    // by the commit.
    writer.addOpenFile("headshots/photo.jpg", fd, ZipCompression::storedBlocks());
    ::close(fd);
    EXPECT_THROW(writer.commit(), ZipError);
    EXPECT_EQ(fileBytes(target), before);
    // The writer is still alive at this point: the temporary file has to be removed by the failed
    // commit itself, not only by the destructor.
    EXPECT_EQ(namesIn(m_root), (std::vector<std::string>{"photo.jpg", "show.tavrel"}));
}

// A full disk, met by the writes of the archive's media midway or by its very last bytes: the
// commit fails and the archive that was there stays byte for byte, with no temporary beside it.
TEST_F(ZipWriterTest, FullDiskFailsTheWriteAndKeepsTheOldFile)
{
    const fs::path small = m_root / "small";
    fs::create_directory(small);
    const SmallFileSystem disk(small, 4);
    // Where the small file system cannot be mounted the test is skipped, since there is no full
    // disk to meet.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const fs::path target = small / "show.tavrel";
    const QByteArray before = writeOldArchive(target);
    // Taken after the old archive was written, so its space is already off the count.
    const auto freeBytes = qsizetype(disk.freeBytes());

    struct Row
    {
        const char *where;
        qsizetype mediaBytes; // in stored blocks, 5 bytes of framing per 65535
    };
    // The first row cannot fit at all. In the second the media's bytes fit with 200 to spare, but
    // the rest does not: for three entries with 43 bytes of names, local headers take 133 bytes,
    // the central directory 181 and the end record 22, together 336, even before the block
    // framing.
    const Row rows[] = {
        {"midway", 2 * freeBytes},
        {"at the end", freeBytes - 200},
    };
    std::mt19937 random(5);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.where);
        QByteArray media(row.mediaBytes, '\0');
        // Random bytes, made anew for each row from one seeded generator.
        for (char &byte : media)
            byte = char(random());
        ZipWriter writer(target);
        writer.addBytes("headshots/a.jpg", media.left(row.mediaBytes / 2),
                        ZipCompression::storedBlocks());
        writer.addBytes("headshots/b.jpg", media.mid(row.mediaBytes / 2),
                        ZipCompression::storedBlocks());
        writer.addBytes("manifest.json", "new", ZipCompression::deflated());
        EXPECT_THROW(writer.commit(), ZipError);
        EXPECT_EQ(fileBytes(target), before);
        EXPECT_EQ(namesIn(small), std::vector<std::string>{"show.tavrel"});
    }
}

// The media are read ahead of their copying: one that turns out shorter than its size, after
// megabytes of others, fails the commit there, and the archive that was there stays byte for
// byte, with no temporary beside it and no thread of the commit left running.
TEST_F(ZipWriterTest, MediumEndingBeforeItsSizeFailsTheWriteAndKeepsTheOldFile)
{
    // sysfs gives a page as the size of what holds a few bytes.
    const fs::path shortFile = "/sys/devices/system/cpu/online";
    // The file must claim more than 64 bytes while holding only a few; where it is missing or
    // states a small size, the case cannot be set up.
    if (!fs::is_regular_file(shortFile) || fs::file_size(shortFile) <= 64)
        GTEST_SKIP() << "no sysfs file shorter than its size";
    const fs::path target = m_root / "show.tavrel";
    const QByteArray before = writeOldArchive(target);
    std::mt19937 random(3);
    // 3 MiB of ordinary media come first, so that copying is well under way when the short one is
    // reached.
    std::string media(3 * 1024 * 1024, '\0');
    for (char &byte : media)
        byte = char(random());
    writeFile(m_root / "src" / "a.jpg", media);

    enum class Given { Path, OpenFile };
    for (const Given given : {Given::Path, Given::OpenFile}) {
        SCOPED_TRACE(given == Given::Path ? "by path" : "held open");
        const std::size_t threadsBefore = threadCount();
        // Opened in both rounds to keep them alike, though only the second hands it to the writer.
        const int fd = ::open(shortFile.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        {
            // The inner scope ends the writer before the descriptor is closed and before files and
            // threads are counted.
            ZipWriter writer(target);
            writer.addFile("headshots/a.jpg", m_root / "src" / "a.jpg",
                           ZipCompression::storedBlocks());
            if (given == Given::Path)
                writer.addFile("headshots/b.jpg", shortFile, ZipCompression::storedBlocks());
            else
                writer.addOpenFile("headshots/b.jpg", fd, ZipCompression::storedBlocks());
            writer.addBytes("manifest.json", "new", ZipCompression::deflated());
            try {
                writer.commit();
                FAIL() << "a medium shorter than its size must fail the write";
            } catch (const ZipError &error) {
                EXPECT_EQ(error.kind(), ZipErrorKind::FileSystem);
                // The message must name the archive that could not be written.
                EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos)
                    << error.what();
            }
        }
        ::close(fd);
        EXPECT_EQ(fileBytes(target), before);
        EXPECT_EQ(namesIn(m_root), (std::vector<std::string>{"show.tavrel", "src"}));
        // At most as many as before: threads of others may have ended meanwhile, but none may have
        // been added.
        EXPECT_LE(threadCount(), threadsBefore);
    }
}

// The central directory gets its name flags in memory while all of it is still to be written;
// one too large for that, or cut by a write, is marked in the file, every entry as the others.
TEST_F(ZipWriterTest, EveryEntryOfALargeDirectoryGetsTheNameFlag)
{
    const fs::path target = m_root / "many.zip";
    const std::size_t threadsBefore = threadCount();
    ZipWriter writer(target);
    // Each name has at least 7 + 60 + 1 + 4 = 72 bytes, so with 46 fixed bytes per header the
    // directory takes at least 12000 * 118 = 1416000 bytes, against 1048576 in a MiB. The count
    // still fits the 16-bit field that headerFlags reads.
    constexpr int kEntries = 12000; // more than a MiB of central directory
    const std::string padding(60, 'n');
    for (int i = 0; i < kEntries; ++i)
        writer.addBytes("thumbs/" + padding + std::to_string(i) + ".png", "x",
                        ZipCompression::stored());
    writer.commit();
    EXPECT_LE(threadCount(), threadsBefore);

    const std::vector<HeaderFlags> flags = headerFlags(fileBytes(target));
    ASSERT_EQ(flags.size(), std::size_t(kEntries));
    for (const HeaderFlags &entry : flags) {
        // ASSERT stops at the first entry without the flag, where EXPECT could print thousands of
        // failures.
        ASSERT_TRUE(entry.centralFlags & 0x0800) << entry.name;
        ASSERT_TRUE(entry.localFlags & 0x0800) << entry.name;
    }
}

TEST_F(ZipWriterTest, ReplacingKeepsTheTargetsPermissionsAndDropsOldEntries)
{
    const fs::path target = m_root / "show.tavrel";
    {
        ZipWriter writer(target);
        writer.addBytes("old.json", "{}", ZipCompression::deflated());
        writer.commit();
    }
    ::chmod(target.c_str(), 0604);
    // The target now has mode 0604, which the usual umasks would not give a new file, so finding
    // it afterwards means it was taken over from the old one.
    ZipWriter writer(target);
    writer.addBytes("new.json", "{}", ZipCompression::deflated());
    writer.commit();

    ZipReader reader = ZipReader::fromFile(target);
    // A commit replaces the archive as a whole; entries of the old one are not merged in.
    ASSERT_EQ(reader.entries().size(), 1u);
    EXPECT_EQ(reader.entries()[0].name, "new.json");
    struct stat st
    {
    };
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(namesIn(m_root), std::vector<std::string>{"show.tavrel"});
}

TEST_F(ZipWriterTest, NewTargetGetsUmaskPermissionsAndMissingFolders)
{
    // The umask belongs to the whole process. It is fixed so that the result can be foretold, 0666
    // without 022 being 0644, and put back before the assertions, which may leave the test early.
    const mode_t mask = ::umask(022);
    // Neither "a" nor "b" exists yet; the writer has to create both.
    const fs::path target = m_root / "a" / "b" / "show.tavrel";
    ZipWriter writer(target);
    writer.addBytes("manifest.json", "{}", ZipCompression::deflated());
    writer.commit();
    ::umask(mask);

    struct stat st
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(ZipWriterTest, EmptyArchiveIsAValidFile)
{
    ZipWriter writer(m_root / "empty.zip");
    // By default libzip leaves no file behind for an archive without entries, so this case needs
    // care of its own in the writer.
    writer.commit();
    ASSERT_TRUE(fs::exists(m_root / "empty.zip"));
    EXPECT_TRUE(ZipReader::fromFile(m_root / "empty.zip").entries().empty());
}

TEST_F(ZipWriterTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const fs::path target = m_root / "show.tavrel";
    const QByteArray before = writeOldArchive(target);

    {
        ZipWriter writer(target);
        writer.addBytes("manifest.json", "new", ZipCompression::deflated());
        // A missing source is not refused here, outside the try block, but has to surface in
        // commit.
        writer.addFile("headshots/missing.jpg", m_root / "missing.jpg", ZipCompression::stored());
        try {
            writer.commit();
            FAIL() << "a missing source must fail the write";
        } catch (const ZipError &error) {
            EXPECT_EQ(error.kind(), ZipErrorKind::FileSystem);
            // Here the message must name the source at fault, so that the user can tell which file
            // was missing.
            EXPECT_NE(std::string(error.what()).find("missing.jpg"), std::string::npos)
                << error.what();
        }
    }
    {
        // Abandoned before commit.
        ZipWriter writer(target);
        // The writer goes out of scope without a commit, which must drop the queued entry and
        // leave the target alone.
        writer.addBytes("manifest.json", "abandoned", ZipCompression::deflated());
    }

    // Checked after both blocks, so the destructors of both writers have run as well.
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_EQ(namesIn(m_root), std::vector<std::string>{"show.tavrel"});
}

TEST_F(ZipWriterTest, FailedRenameRemovesTheWrittenTemporaryFile)
{
    // A folder in the target's place: the archive is complete, the rename fails.
    const fs::path target = m_root / "show.tavrel";
    // A file cannot be renamed over a folder, and the content shows afterwards that the folder was
    // not emptied or replaced either.
    fs::create_directories(target / "inside");
    ZipWriter writer(target);
    writer.addBytes("manifest.json", "{}", ZipCompression::deflated());
    EXPECT_THROW(writer.commit(), ZipError);
    EXPECT_EQ(namesIn(m_root), std::vector<std::string>{"show.tavrel"});
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST_F(ZipWriterTest, RefusesNamesThatWouldNotUnpackInPlace)
{
    // An empty name, an absolute path, steps to a parent, a backslash, "." parts, an empty part
    // between two slashes, and a byte that is not valid UTF-8. "a/../b.json" is refused although
    // it would end up inside the folder.
    const char *names[] = {"",         "/abs.json", "../x.json",  "a/../b.json", "a\\b.json",
                           "./a.json", "a//b.json", "a/./b.json", "\xff.json"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ZipWriter writer(m_root / "out.zip");
        try {
            // Must throw here already; no commit follows that could refuse the name later.
            writer.addBytes(name, "x", ZipCompression::deflated());
            FAIL();
        } catch (const ZipError &error) {
            EXPECT_EQ(error.kind(), ZipErrorKind::InvalidEntryName);
        }
    }
    ZipWriter writer(m_root / "out.zip");
    writer.addBytes("a.json", "x", ZipCompression::deflated());
    // The first "a.json" was accepted, so it is the repeated name that is refused, even with other
    // content.
    EXPECT_THROW(writer.addBytes("a.json", "y", ZipCompression::deflated()), ZipError);
}

} // namespace
} // namespace tavrel
