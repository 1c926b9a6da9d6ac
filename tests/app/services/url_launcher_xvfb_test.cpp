// The desktop launcher on a real X server, where Qt hands a document to xdg-open and counts it
// opened once xdg-open has started. Stand-ins for xdg-mime and xdg-open on the PATH play a desktop
// with or without an application for PDF documents.
#include "app/services/qt_url_launcher.h"
#include "support/scoped_environment.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

// The owner's execute bit is what lets a lookup on the PATH run the script.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file that is missing or can't be read gives an empty array, so a caller can poll for a log
// that has not been created yet.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UrlLauncherOnXTest, ADocumentOpensOnlyWhenTheDesktopHasAnApplicationForIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir bin(root.filePath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir().mkpath(bin.path()));
    const QString asked = root.filePath(QStringLiteral("asked"));
    const QString opened = root.filePath(QStringLiteral("opened"));
    const QString answer = root.filePath(QStringLiteral("answer"));
    // The paths are fixed in the script, but the answer and its exit status are read on each run,
    // so a row changes the reply by rewriting two files. For the failing row the script logs its
    // arguments, prints nothing and exits with 4.
    writeScript(bin.filePath(QStringLiteral("xdg-mime")),
                "echo \"$@\" >> '" + asked.toUtf8() + "'\ncat '" + answer.toUtf8() +
                    "' 2>/dev/null\nexit $(cat '" + answer.toUtf8() + ".status')\n");
    writeScript(bin.filePath(QStringLiteral("xdg-open")),
                "echo \"$1\" >> '" + opened.toUtf8() + "'\n");
    const ScopedEnvironment path("PATH", bin.path().toUtf8() + ':' + qgetenv("PATH"));

    const QString guide = root.filePath(QStringLiteral("guide.pdf"));
    {
        QFile pdf(guide);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%%EOF\n");
    }
    const struct
    {
        const char *name;
        QByteArray answer;
        int status;
        bool opens;
    } rows[] = {
        {"no default application", "", 0, false},
        {"the query fails", "", 4, false},
        {"a default application", "viewer.desktop\n", 0, true},
    };
    QtUrlLauncher launcher;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both scripts append, so without this a row would read the lines of the row before it.
        QFile::remove(asked);
        QFile::remove(opened);
        {
            // The block ends before the launcher is called, which closes both files and so flushes
            // them for the script.
            QFile file(answer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.answer);
            QFile status(answer + QStringLiteral(".status"));
            ASSERT_TRUE(status.open(QIODevice::WriteOnly));
            status.write(QByteArray::number(row.status));
        }
        EXPECT_EQ(launcher.openUrl(QUrl::fromLocalFile(guide)), row.opens);
        // Read without waiting: the query has to be over when openUrl returns, and it may be made
        // only once.
        EXPECT_EQ(contentsOf(asked), "query default application/pdf\n");
        if (row.opens) {
            // xdg-open runs on by itself after openUrl has returned, so its log may come late.
            EXPECT_TRUE(waitUntil([&] { return !contentsOf(opened).isEmpty(); }));
            EXPECT_TRUE(contentsOf(opened).contains(guide.toUtf8()));
        } else {
            // A script started by mistake gets 300 ms to leave its log before its absence counts.
            QTest::qWait(300);
            EXPECT_FALSE(QFile::exists(opened)) << "xdg-open was started all the same";
        }
    }
}

} // namespace
} // namespace tavrel::testing
