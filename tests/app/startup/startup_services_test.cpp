// The instance folder, the launch arguments as they are forwarded, and the first-run flag.
#include "app/startup/onboarding_manager.h"
#include "app/startup/single_instance.h"
#include "support/file_size_limit.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavrel {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnvironment;

TEST(SingleInstanceFolder, IsTheRuntimeFolderOrAPrivateOneInTheTemporaryFolder)
{
    // The root serves as the temporary folder below, so the fallback folder is made inside it and
    // goes away with it.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime = root.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(runtime));
    {
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.toUtf8());
        EXPECT_EQ(SingleInstance::defaultFolder(), runtime);
    }
    const ScopedEnvironment temporary("TMPDIR", root.path().toUtf8());
    // The user's number is part of the name, so users who share one temporary folder get separate
    // ones: user 1000 gets root/tavrel-orvant-1000.
    const QString expected = root.path() + "/tavrel-orvant-" + QString::number(::getuid());
    // Null, empty and nonexistent values all lead to the same fallback. The first round creates
    // the folder and nothing removes it between rounds, so the later rounds also show that an
    // existing private folder is accepted.
    for (const QByteArray &unusable : {QByteArray(), QByteArray(""), QByteArray("/no/such/dir")}) {
        SCOPED_TRACE(unusable.toStdString());
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(SingleInstance::defaultFolder(), expected);
        struct stat info
        {
        };
        // The stat proves that the call made the folder and did not just name it. The mask 0777
        // drops the file type bits, which leaves 0700: access for the owner, none for group or
        // others.
        ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // A link planted where the folder would be is not taken.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    // The link leads to a real, usable folder, so a check that follows links would accept it. The
    // real folder has to be removed first, because a link cannot be made over an existing name.
    // The refusal shows as an empty string.
    ASSERT_TRUE(QFile::link(runtime, expected));
    const ScopedEnvironment xdg("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());
}

TEST(SingleInstance, TheFirstClaimListensAndASocketLeftBehindIsReplaced)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // What a killed primary leaves: a socket file nobody listens on.
    std::ofstream(fs::path(folder.path().toStdString()) / "tavrel-orvant.socket") << "";
    SingleInstance instance(folder.path());
    // With an abstract socket there is no file in the folder to replace, so the case under test
    // cannot arise.
    if (instance.isAbstractSocket())
        GTEST_SKIP() << "the temporary folder is too long for a socket file";
    EXPECT_EQ(instance.claim({}), SingleInstance::Role::primary)
        << instance.failure().toStdString();
    struct stat info
    {
    };
    // The path held an ordinary file before the claim. A socket there now means that the file was
    // replaced and did not block the claim.
    ASSERT_EQ(::stat(QFile::encodeName(instance.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
}

// Deep in a long temporary folder the socket's path cannot be bound: the channel takes a short
// name of its own, one per folder, and still becomes the primary there.
TEST(SingleInstance, AFolderTooDeepForASocketPathStillListensUnderAShortName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The two levels add 1 + 60 + 1 + 60 = 122 characters, more than the 107 bytes a Linux socket
    // path can hold before its closing zero, whatever the length of the root.
    const QString deep = root.path() + "/" + QString(60, 'd') + "/" + QString(60, 'e');
    // Same length as the other deep folder and different in the last level alone, so a short name
    // made by cutting the path off would be the same for both.
    const QString other = root.path() + "/" + QString(60, 'd') + "/" + QString(60, 'f');
    ASSERT_TRUE(QDir().mkpath(deep) && QDir().mkpath(other));
    // The temporary folder itself may be a long one.
    const bool rootTooLong = QFile::encodeName(root.path() + "/tavrel-orvant.socket").size() > 107;
    const struct
    {
        QString folder;
        bool abstract;
    } cases[] = {
        {root.path(), rootTooLong},
        {deep, true},
        {other, true},
    };
    QStringList names;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        SingleInstance instance(c.folder);
        // The empty hand-over and the zero wait are enough here, since no other instance holds
        // these folders.
        EXPECT_EQ(instance.claim({}, std::chrono::milliseconds(0)), SingleInstance::Role::primary)
            << instance.failure().toStdString();
        EXPECT_EQ(instance.isAbstractSocket(), c.abstract);
        if (c.abstract) {
            EXPECT_LT(instance.socketPath().size(), 100);
            // An abstract name leaves no socket file behind, but the lock file checked below still
            // lies in the folder, however deep it is.
            EXPECT_FALSE(QFileInfo::exists(c.folder + "/tavrel-orvant.socket"));
        } else {
            EXPECT_EQ(instance.socketPath(), c.folder + "/tavrel-orvant.socket");
        }
        EXPECT_TRUE(QFileInfo::exists(c.folder + "/tavrel-orvant.lock"));
        names.append(instance.socketPath());
    }
    // Two folders that shared a name would shrink the list below three, and their instances would
    // reach each other's channel.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
}

TEST(SingleInstance, AFolderThatCannotHoldTheLockFails)
{
    // The lock file lives in the given folder, so a missing folder has to end as failed, with a
    // text that says why, and not as a primary without a lock.
    SingleInstance instance(QStringLiteral("/no/such/folder"));
    EXPECT_EQ(instance.claim({}, std::chrono::milliseconds(0)), SingleInstance::Role::failed);
    EXPECT_FALSE(instance.failure().isEmpty());
}

TEST(LaunchArguments, AreMadeAbsolutePathsAsTheRunningProgramNeedsThem)
{
    // Relative arguments are resolved against the folder of the process that was launched, because
    // the running program that receives them may have another current folder.
    const QString here = QDir::currentPath();
    const struct
    {
        QString argument;
        QString expected;
    } cases[] = {
        {"/shows/A.tavrel", "/shows/A.tavrel"},
        {"B.tavrel", here + "/B.tavrel"},
        {"sub/../C.tavrel", here + "/C.tavrel"},
        {"file:///shows/My%20Show.tavrel", "/shows/My Show.tavrel"},
        {"file:/shows/D.tavrel", "/shows/D.tavrel"},
    };
    // The forms differ in how they become a path: "sub/../C.tavrel" is cleaned by its text
    // although sub need not exist, %20 turns into a space, and a file URL is read with one slash
    // as well as with three.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(normalizedFileArguments({c.argument}), QStringList{c.expected});
    }
}

// The message a later process sends: a program that reads only the list's texts (as earlier ones
// did) still finds exactly the files, and a message without a token still reads.
TEST(HandOverMessage, CarriesTheTokenBesideTheFilesWhereOnlyTheFilesAreTexts)
{
    const struct
    {
        const char *name;
        HandOver handOver;
    } rows[] = {
        {"files and a token", {{"/shows/A.tavrel", "/shows/B.tavrel"}, "token-7"}},
        {"files only", {{"/shows/A.tavrel"}, ""}},
        {"a token only", {{}, "token-8"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray message = handOverMessage(row.handOver);
        // The one line break is the last byte, so a reader can take it as the end of the message.
        EXPECT_TRUE(message.endsWith('\n'));
        EXPECT_EQ(message.count('\n'), 1);
        QStringList texts;
        // This loop plays the part of the simple reader: it keeps the array's strings and skips
        // every other kind of value. The token must therefore sit in an element that is not a
        // string; in the row with a token only, the list of texts has to stay empty.
        for (const QJsonValue &value : QJsonDocument::fromJson(message).array()) {
            if (value.isString())
                texts.append(value.toString());
        }
        EXPECT_EQ(texts, row.handOver.arguments);
        const HandOver read = readHandOverMessage(message);
        EXPECT_EQ(read.arguments, row.handOver.arguments);
        EXPECT_EQ(read.activationToken, row.handOver.activationToken);
    }
    // A bare array of strings is a complete message too, and its missing token reads as empty.
    const HandOver plain = readHandOverMessage("[\"/shows/C.tavrel\"]\n");
    EXPECT_EQ(plain.arguments, QStringList{"/shows/C.tavrel"});
    EXPECT_TRUE(plain.activationToken.isEmpty());
}

TEST(HandOverMessage, TheTokenIsTheWaylandOneElseTheX11One)
{
    // The third row separates empty from chosen: a Wayland variable that is set but empty must not
    // hide the X11 one. With neither variable the result is an empty text, not an error.
    const struct
    {
        const char *wayland;
        const char *x11;
        const char *expected;
    } rows[] = {
        {"wl-1", "x-1", "wl-1"},
        {nullptr, "x-2", "x-2"},
        {"", "x-3", "x-3"},
        {nullptr, nullptr, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected);
        const ScopedEnvironment wayland("XDG_ACTIVATION_TOKEN", row.wayland);
        const ScopedEnvironment x11("DESKTOP_STARTUP_ID", row.x11);
        EXPECT_EQ(activationTokenFromEnvironment(), QString::fromLatin1(row.expected));
    }
}

class OnboardingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The support folder is not created here. A test that wants a file makes the folder first, and
    // the others start without either.
    fs::path statusFile() const
    {
        return fs::path(m_dir.path().toStdString()) / "support" / "onboarding_status";
    }
    QTemporaryDir m_dir;
};

TEST_F(OnboardingTest, OnlyTheAcceptedMarkerCountsAsOnboarded)
{
    const struct
    {
        const char *content; // nullptr: no file
        bool onboarded;
    } cases[] = {
        {nullptr, false},
        {"v1.2.5-complete", true},
        {"v1.2.5-complete\n", true},
        {"  v1.2.5-complete \r\n", true},
        {"v1.2.4-complete", false},
        {"", false},
    };
    // One manager serves every row while the file changes beneath it, so the answer has to come
    // from the file at each call and not from an earlier read.
    const OnboardingManager manager(statusFile());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        // Clears the previous row's file, so that the nullptr row finds none. Removing a missing
        // file is no error.
        fs::remove(statusFile());
        if (c.content) {
            fs::create_directories(statusFile().parent_path());
            // Binary mode writes the line ends exactly as the row gives them. The accepted rows
            // show that white space around the marker is ignored, while another version number is
            // not.
            std::ofstream(statusFile(), std::ios::binary) << c.content;
        }
        EXPECT_EQ(manager.isOnboarded().result(), c.onboarded);
    }
}

TEST_F(OnboardingTest, AcceptingWritesExactlyTheMarker)
{
    const OnboardingManager manager(statusFile());
    EXPECT_FALSE(manager.isOnboarded().result());
    fs::create_directories(statusFile().parent_path());
    // The old text is longer than the 15 characters of the new marker, so a write that did not cut
    // the file down would leave its tail behind.
    std::ofstream(statusFile()) << "an older agreement's marker, longer than the new one\n";
    manager.setOnboardedFlag().waitForFinished();
    // The raw bytes are compared because isOnboarded() ignores outer white space and would hide an
    // added line break.
    std::ifstream in(statusFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "v1.2.5-complete");
    EXPECT_TRUE(manager.isOnboarded().result());
}

TEST_F(OnboardingTest, AMarkerCutShortByAFullDiskFailsAndLeavesNoFile)
{
    const OnboardingManager manager(statusFile());
    {
        // The marker needs 15 bytes, so it cannot fit within a limit of 4. The error is thrown by
        // the call itself; nothing here waits on the returned future.
        const testing::FileSizeLimit limit(4);
        EXPECT_THROW(manager.setOnboardedFlag(), std::runtime_error);
    }
    EXPECT_FALSE(fs::exists(statusFile()));
}

TEST(OnboardingManager, TheInstanceExistsOnlyAfterInitialize)
{
    // The instance is shared by the whole test process, so one left by an earlier test would hide
    // the error expected here.
    OnboardingManager::shutdown();
    try {
        OnboardingManager::instance();
        FAIL() << "no error before initialize";
    } catch (const std::logic_error &error) {
        EXPECT_STREQ(error.what(), "You must call OnboardingManager.initialize() before accessing "
                                   "the instance property");
    }
    // The future has to finish before instance() is used. The shutdown at the end leaves no
    // instance for the tests that follow.
    OnboardingManager::initialize().waitForFinished();
    EXPECT_EQ(OnboardingManager::instance().statusFile().filename(), "onboarding_status");
    OnboardingManager::shutdown();
}

} // namespace
} // namespace tavrel
