/*
 * Drives commitWhole with a QSaveFile and checks that the target holds either all of the new text
 * or still the old one. Failures are provoked with a file size limit smaller than the text, which
 * hits either a write or the final flush. The reason for a failure is read from the save file
 * itself, so that object has to be alive when errorString is called.
 */
#include "core/files/commit_whole.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace tavrel::testing {
namespace {

// The marker text differs from both the old and the new content, so an unreadable target fails the
// comparison.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(CommitWholeTest, ReplacesTheTargetOnlyWithAllOfTheNewText)
{
    struct Case
    {
        const char *name;
        qsizetype bytes;
        int writes;
        rlim_t limit; // 0: none
        bool committed;
    };
    // Up to 16 KiB stay in the save file's buffer until the commit; more are written at once,
    // the first write past the limit cut short, the next one failing.
    const std::vector<Case> cases{
        {"fits", 3000, 1, 0, true},
        {"fits under the limit", 3000, 2, 8192, true},
        {"the final flush fails", 3000, 1, 1024, false},
        {"the write itself fails", 64 * 1024, 2, 4096, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString target = QDir(folder.path()).filePath(QStringLiteral("status"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old text");
        }
        const QByteArray piece(c.bytes, 'x');
        const QByteArray text = piece.repeated(c.writes);
        bool committed = false;
        QString reason;
        {
            // Declared before the save file and therefore destroyed after it; both are gone before
            // the target is read below.
            std::optional<FileSizeLimit> limit;
            if (c.limit)
                limit.emplace(c.limit);
            QSaveFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < c.writes; ++i)
                file.write(piece);
            // The results of the writes above are not looked at, so an earlier failed write has to
            // show here.
            committed = commitWhole(file);
            reason = file.errorString();
        }
        EXPECT_EQ(committed, c.committed) << reason.toStdString();
        EXPECT_EQ(contentsOf(target), c.committed ? text : QByteArray("the old text"));
        // Nothing is left beside the target.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("status")});
    }
}

TEST(CommitWholeTest, AFailedFlushSaysWhy)
{
    QTemporaryDir folder;
    const QString target = QDir(folder.path()).filePath(QStringLiteral("status"));
    const FileSizeLimit limit(1024);
    QSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The 3000 bytes fit in the buffer, so the write reports success although the limit is 1024;
    // the error first shows at the commit.
    ASSERT_EQ(file.write(QByteArray(3000, 'x')), 3000);
    EXPECT_FALSE(commitWhole(file));
    EXPECT_EQ(file.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
}

} // namespace
} // namespace tavrel::testing
