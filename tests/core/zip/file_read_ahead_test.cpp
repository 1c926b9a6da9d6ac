/*
 * Drives a reader that loads queued files on its own thread and hands them to a consumer in order.
 * The protocol is add() for the files, start(), then for each index take(), next() until the size
 * is reached, and done(). When a file fails or the consumer leaves that order, take() returns
 * false from there on and the consumer must read the remaining files itself. Tests compare thread
 * counts around the object's lifetime, so destroying it has to end its thread even when files are
 * left unread.
 */
#include "core/zip/file_read_ahead.h"

#include "core/zip/zip_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tavrel::zipdetail {
namespace {

namespace fs = std::filesystem;
using namespace tavrel::testing;

// A fixed seed gives the same bytes on each run, and different seeds keep the files distinct, so
// pieces delivered from the wrong file show up in a comparison.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

// A file's content as the consumer gets it: what the pieces held, the CRC of the last, and the
// failure that ended it.
struct Consumed
{
    // False means take() refused the file and the consumer has to read it itself; that differs
    // from a file that was served but failed.
    bool served = false;
    // Set by take() when the file fails before any data, whereas the failure below comes from
    // next() in the middle of reading.
    FileReadAhead::Failure opened;
    std::string bytes;
    std::uint32_t crc = 0;
    FileReadAhead::Failure failure;
};

// Plays a well-behaved consumer for one file. If take() refuses or reports a failure, neither
// next() nor done() is called.
Consumed consume(FileReadAhead &ahead, std::size_t index, std::uint64_t size)
{
    Consumed consumed;
    consumed.served = ahead.take(index, consumed.opened);
    if (!consumed.served || consumed.opened)
        return consumed;
    // The expected size ends the loop, not an end marker from the reader. An empty file never
    // reaches next(), so its CRC stays 0.
    while (consumed.bytes.size() < size) {
        const FileReadAhead::Piece piece = ahead.next();
        if (piece.failure) {
            consumed.failure = piece.failure;
            break;
        }
        consumed.bytes.append(piece.data, piece.size);
        // Overwritten, not combined: each piece carries the CRC of the file up to its own end, so
        // the last one covers the whole file.
        consumed.crc = piece.crc;
    }
    // Also reached after a failed piece, so a file that was opened is closed off with done()
    // either way.
    ahead.done();
    return consumed;
}

class FileReadAheadTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    fs::path m_root = tempPath(m_dir);

    fs::path written(const std::string &name, const std::string &content)
    {
        writeFile(m_root / name, content);
        return m_root / name;
    }
};

TEST_F(FileReadAheadTest, FilesComeWholeInTheirOrderWithTheirCrc)
{
    // Pieces of 256 KiB, and more than the read-ahead holds at once.
    const std::vector<std::string> contents = {randomBytes(3 * 1024 * 1024 + 5, 1), "",
                                               randomBytes(256 * 1024, 2), randomBytes(7, 3)};
    const std::size_t threadsBefore = threadCount();
    std::vector<int> fds;
    {
        // The inner scope destroys the reader before the descriptors and the thread count are
        // checked.
        FileReadAhead ahead;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const fs::path path = written("f" + std::to_string(i), contents[i]);
            // Every other file is the caller's open one, read from its start whatever its offset.
            int fd = -1;
            // Picks files 1 and 3, the empty one and the one of 7 bytes; the others pass -1 and
            // are opened by path. The offset of 3 would lose bytes of the latter if reading began
            // at the descriptor's position.
            if (i % 2 == 1) {
                fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                ::lseek(fd, 3, SEEK_SET);
                fds.push_back(fd);
            }
            ahead.add({path.native(), fd, contents[i].size()});
        }
        ahead.start();
        for (std::size_t i = 0; i < contents.size(); ++i) {
            SCOPED_TRACE(i);
            // At 256 KiB a piece, the first file is twelve full pieces and a tail of 5 bytes, the
            // second has no piece at all, the third fills one exactly and the last is a single
            // short one.
            const Consumed consumed = consume(ahead, i, contents[i].size());
            ASSERT_TRUE(consumed.served);
            EXPECT_FALSE(consumed.opened);
            EXPECT_FALSE(consumed.failure);
            EXPECT_EQ(consumed.bytes, contents[i]);
            EXPECT_EQ(
                consumed.crc,
                contents[i].empty()
                    ? 0u
                    : std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(contents[i].data()),
                                            contents[i].size())));
        }
    }
    for (const int fd : fds) {
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3) << "read where it is, not moved";
        EXPECT_EQ(::close(fd), 0) << "still open";
    }
    EXPECT_LE(threadCount(), threadsBefore);
}

// A file that fails is given to the consumer with how it failed, at the point where reading it
// by hand fails; the files after it are left to the consumer.
TEST_F(FileReadAheadTest, AFailingFileEndsTheReadingWithItsFailure)
{
    const std::string before = randomBytes(2 * 1024 * 1024, 4);
    struct Row
    {
        const char *what;
        std::function<FileReadAhead::File(const fs::path &root)> file;
        FileReadAhead::Failure opened;
        FileReadAhead::Failure failure;
        // std::size_t(-1) says the count is not known beforehand and skips that check. It also
        // marks the row that depends on the sysfs file.
        std::size_t bytesBeforeFailure;
    };
    const auto sysfsFile = fs::path("/sys/devices/system/cpu/online");
    const Row rows[] = {
        {"vanished",
         [](const fs::path &root) {
             return FileReadAhead::File{(root / "gone").native(), -1, 10};
         },
         {ZIP_ER_OPEN, ENOENT},
         {},
         0},
        {"of another size",
         [](const fs::path &root) {
             // Five bytes on disk against a stated size of 6: the mismatch is reported by take(),
             // before any data, and carries no system error.
             writeFile(root / "short", "12345");
             return FileReadAhead::File{(root / "short").native(), -1, 6};
         },
         {ZIP_ER_CHANGED, 0},
         {},
         0},
        {"unreadable",
         [](const fs::path &root) {
             // A directory can be opened read-only, and its true size is passed so that the size
             // check succeeds too. The failure then appears at the first read, as EISDIR.
             struct stat st
             {
             };
             ::stat(root.c_str(), &st);
             return FileReadAhead::File{root.native(), -1, std::uint64_t(st.st_size)};
         },
         {},
         {ZIP_ER_READ, EISDIR},
         0},
        // sysfs says 4096 bytes for what is a few: a file that is shorter than it was.
        {"shorter than its size",
         [&](const fs::path &) {
             return FileReadAhead::File{sysfsFile.native(), -1, 4096};
         },
         {},
         {ZIP_ER_READ, EIO},
         std::size_t(-1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Where the system does not provide this file the row is left out instead of failing.
        if (row.bytesBeforeFailure == std::size_t(-1) && !fs::exists(sysfsFile))
            continue;
        const std::size_t threadsBefore = threadCount();
        {
            FileReadAhead ahead;
            ahead.add({written("before", before).native(), -1, before.size()});
            // Calling the row's function also creates the file it needs; the result is kept
            // because its size tells consume() how much to expect.
            const FileReadAhead::File failing = row.file(m_root);
            ahead.add(failing);
            ahead.add({written("after", "after").native(), -1, 5});
            ahead.start();

            const Consumed first = consume(ahead, 0, before.size());
            ASSERT_TRUE(first.served);
            EXPECT_EQ(first.bytes, before);
            const Consumed failed = consume(ahead, 1, failing.size);
            ASSERT_TRUE(failed.served);
            EXPECT_EQ(failed.opened.zipError, row.opened.zipError);
            EXPECT_EQ(failed.opened.systemError, row.opened.systemError);
            EXPECT_EQ(failed.failure.zipError, row.failure.zipError);
            EXPECT_EQ(failed.failure.systemError, row.failure.systemError);
            if (row.bytesBeforeFailure != std::size_t(-1)) {
                EXPECT_EQ(failed.bytes.size(), row.bytesBeforeFailure);
            }
            FileReadAhead::Failure opened;
            // The third file is intact and was queued before start(), yet it is refused, because
            // the failure of the second ends the reading for good.
            EXPECT_FALSE(ahead.take(2, opened)) << "the consumer reads the rest itself";
        }
        EXPECT_LE(threadCount(), threadsBefore);
    }
}

// Whatever the consumer does against the order, it never gets another file's bytes: from there
// on it reads the files itself, and the reading thread ends.
TEST_F(FileReadAheadTest, AConsumerOutOfStepReadsTheRestItself)
{
    // Eight pieces of 256 KiB, so a single next() leaves the file unfinished.
    const std::string big = randomBytes(2 * 1024 * 1024, 5);
    struct Row
    {
        const char *what;
        std::function<void(FileReadAhead &)> consumer;
    };
    const Row rows[] = {
        {"takes a later file first",
         [&](FileReadAhead &ahead) {
             FileReadAhead::Failure opened;
             EXPECT_FALSE(ahead.take(1, opened));
             // File 0 would have been the right one at the start, but the refused request for file
             // 1 has already ended the service.
             EXPECT_FALSE(ahead.take(0, opened));
         }},
        {"takes a file again",
         [&](FileReadAhead &ahead) {
             EXPECT_TRUE(consume(ahead, 0, big.size()).served);
             FileReadAhead::Failure opened;
             // File 0 was read completely and file 1 is next in line; asking for 0 again is
             // refused and costs the consumer file 1 as well.
             EXPECT_FALSE(ahead.take(0, opened));
             EXPECT_FALSE(ahead.take(1, opened));
         }},
        {"leaves a file half read",
         [&](FileReadAhead &ahead) {
             FileReadAhead::Failure opened;
             // A failed ASSERT in this lambda leaves the lambda alone, so the thread count after
             // it is still checked.
             ASSERT_TRUE(ahead.take(0, opened));
             EXPECT_GT(ahead.next().size, 0u);
             // Calling done() before the stated size is reached counts as leaving the order, so
             // the next file is refused.
             ahead.done();
             EXPECT_FALSE(ahead.take(1, opened));
         }},
        {"goes away midway",
         [&](FileReadAhead &ahead) {
             FileReadAhead::Failure opened;
             ASSERT_TRUE(ahead.take(0, opened));
             // No done() follows: the reader is destroyed with a file still taken and data
             // outstanding, and its thread must end all the same.
             EXPECT_GT(ahead.next().size, 0u);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t threadsBefore = threadCount();
        {
            FileReadAhead ahead;
            ahead.add({written("big", big).native(), -1, big.size()});
            ahead.add({written("next", big).native(), -1, big.size()});
            ahead.start();
            // The reader goes out of scope right after this call, whatever state the consumer left
            // it in.
            row.consumer(ahead);
        }
        EXPECT_LE(threadCount(), threadsBefore);
    }
}

TEST_F(FileReadAheadTest, NotStartedLeavesEveryFileToTheConsumer)
{
    FileReadAhead ahead;
    ahead.add({written("a", "abc").native(), -1, 3});
    FileReadAhead::Failure opened;
    // Without start() there is no thread to wait for, so take() has to return false at once
    // instead of blocking.
    EXPECT_FALSE(ahead.take(0, opened));
}

} // namespace
} // namespace tavrel::zipdetail
