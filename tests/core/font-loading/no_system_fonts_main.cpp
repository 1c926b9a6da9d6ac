#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// These tests run where fontconfig offers no font of its own: before Qt reads it, fontconfig is
// given a configuration whose only font folder is empty. Only the faces the program registers
// itself can then draw text. Set here rather than by ctest, so a run of the binary alone (the
// shuffled stage of scripts/test) sees the same.
int main(int argc, char **argv)
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    QFile config(root.filePath(QStringLiteral("fonts.conf")));
    if (!folder.isValid() || !root.mkpath(QStringLiteral("fonts")) ||
        !root.mkpath(QStringLiteral("cache")) || !config.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "The empty fontconfig configuration could not be written.\n");
        return 1;
    }
    config.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n"
                       "</fontconfig>\n")
            .arg(root.filePath(QStringLiteral("fonts")), root.filePath(QStringLiteral("cache")))
            .toUtf8());
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
