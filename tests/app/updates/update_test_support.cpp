/*
 * Supplies the update tests with package bytes, manifests, file helpers and a scratch folder.
 * UpdateScratch writes a launcher script and builds manager options that point at it, the scratch
 * folder and the test server's certificates; the script records its arguments, and
 * launcherArguments waits for that record. LogProbe remembers the length of the log and later
 * returns what was added.
 */
#include "update_test_support.h"

#include "core/logging/logging_manager.h"
#include "support/scratch_user_folders.h"

#include <QFile>

#include <algorithm>

namespace tavrel::testing {

namespace {

// Initialised before main, so the environment is registered before the tests run. GoogleTest takes
// ownership of the object; the variable is there only to make the call happen.
[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScratchUserFolders);

std::string wholeLog()
{
    QFile file(QString::fromStdString(LoggingManager::instance().logFile().string()));
    // A log that cannot be opened counts as empty, so a probe made before the file exists starts
    // at 0.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace

QByteArray packageBytes(const std::string &version)
{
    // Each line holds the version and a running number, so other versions and lost or swapped
    // pieces change the checksum. The last line is cut to reach exactly 307200 bytes.
    QByteArray bytes;
    for (int i = 0; bytes.size() < kPackageBytes; ++i)
        bytes +=
            QByteArray::fromStdString("package " + version + " piece " + std::to_string(i) + "\n");
    bytes.truncate(kPackageBytes);
    return bytes;
}

std::string manifestJson(const std::string &version, const std::string &checksum,
                         const std::string &downloadPath, std::int64_t downloadSize)
{
    // The values are put in without JSON escaping.
    return R"({"platform":"linux","version":")" + version +
           R"(","releaseDate":"2026-11-02T10:00:00.000Z","checksum":")" + checksum +
           R"(","downloadPath":")" + downloadPath + R"(","downloadSize":)" +
           std::to_string(downloadSize) + "}";
}

void writeFile(const fs::path &path, const QByteArray &bytes)
{
    fs::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    // A failed ASSERT leaves only this function; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::optional<QByteArray> readFile(const fs::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::vector<std::string> fileNames(const fs::path &folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto &entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

LogProbe::LogProbe() : m_start(wholeLog().size()) {}

std::string LogProbe::text() const
{
    const std::string all = wholeLog();
    // substr throws if the start is past the end, which a log that has become shorter would cause.
    return all.size() > m_start ? all.substr(m_start) : std::string();
}

UpdateScratch::UpdateScratch()
{
    const fs::path launcher = fs::path(m_folder.path().toStdString()) / "launcher.sh";
    const std::string record = launcherRecord().string();
    // The record is written under another name and then moved, so launcherArguments never finds it
    // half written. Each argument takes one line.
    writeFile(launcher,
              QByteArray::fromStdString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record +
                                        ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n"));
    // The file was written without the right to execute, which starting it needs.
    fs::permissions(launcher, fs::perms::owner_all);
}

fs::path UpdateScratch::updateDirectory() const
{
    return fs::path(m_folder.path().toStdString()) / "storage" / "update";
}

fs::path UpdateScratch::statusFile() const
{
    return updateDirectory() / "status";
}

fs::path UpdateScratch::launcherRecord() const
{
    return fs::path(m_folder.path().toStdString()) / "launched.txt";
}

UpdateManagerOptions UpdateScratch::optionsFor(const std::string &serverAddress) const
{
    UpdateManagerOptions options;
    options.serverAddress = serverAddress;
    options.updateDirectory = updateDirectory();
    options.statusFile = statusFile();
    options.platform = "linux";
    options.launcher = (fs::path(m_folder.path().toStdString()) / "launcher.sh").string();
    options.sslConfiguration = TestCertificates::instance().trustingConfiguration();
    return options;
}

std::optional<std::vector<std::string>> UpdateScratch::launcherArguments() const
{
    if (!waitUntil([&] { return fs::exists(launcherRecord()); }, std::chrono::seconds(10)))
        return std::nullopt;
    const std::optional<QByteArray> text = readFile(launcherRecord());
    if (!text)
        return std::nullopt;
    std::vector<std::string> arguments;
    // The newline after the last argument leaves an empty part, which is skipped; an empty
    // argument is dropped in the same way.
    for (const QByteArray &line : text->split('\n'))
        if (!line.isEmpty())
            arguments.push_back(line.toStdString());
    return arguments;
}

std::string closedServerAddress()
{
    // The port was really bound and then given up, so a connection to it should be refused at
    // once.
    UpdateTestServer server;
    const std::string address = server.baseAddress();
    server.stop();
    return address;
}

} // namespace tavrel::testing
