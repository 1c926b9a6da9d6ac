#pragma once

#include "core/async/background_work.h"
#include "core/storage/storage.h"
#include "core/zip/raw_archive.h"
#include "support/log_tail.h"

#include <QByteArray>
#include <QFuture>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {
inline void PrintTo(const FileWriteResult &result, std::ostream *out)
{
    *out << "FileWriteResult(" << (result.success ? "true" : "false") << ", \"" << result.message
         << "\")";
}
} // namespace tavrel

namespace tavrel::testing {

namespace fs = std::filesystem;

// Waits for a future while the event loop runs (a load that migrates needs it), then gives its
// result or rethrows its exception.
template <class T> T await(QFuture<T> future)
{
    const bool finished = QTest::qWaitFor([&] { return future.isFinished(); }, 60'000);
    if (!finished)
        throw std::runtime_error("the future did not finish within a minute");
    return waitForResult(future);
}

QByteArray readBytes(const fs::path &file);
void writeBytes(const fs::path &file, const QByteArray &bytes);
// Distinct bytes per seed, deterministic.
QByteArray sampleBytes(int seed, int size = 2048);

// File name to content of every plain file below folder, names relative to it with "/".
std::map<std::string, QByteArray> filesBelow(const fs::path &folder);

// The names of an archive's entries, in archive order.
std::vector<std::string> entryNames(const QByteArray &archive);
std::vector<std::string> entryNames(const fs::path &archive);
// The content of one entry (empty when missing).
QByteArray entryContent(const QByteArray &archive, const std::string &name);

// A manifest of this family with the given version, as JSON text.
QByteArray manifestJson(std::int64_t fileVersion = 4);

// Ends the test binary when a step hangs, instead of letting the run wait for ever.
class Watchdog final
{
public:
    explicit Watchdog(std::string what)
        : m_thread([this, what = std::move(what)] {
              std::unique_lock lock(m_mutex);
              if (!m_changed.wait_for(lock, std::chrono::minutes(2), [this] { return m_done; })) {
                  std::fprintf(stderr, "FAILED: hung: %s\n", what.c_str());
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

// A Storage of its own on a scratch temporary directory.
class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    fs::path temporaryDirectory() const { return fs::path(m_temp.path().toStdString()); }
    Storage &storage() { return *m_storage; }
    const ShowStoragePaths &active() const { return m_storage->activeShowPaths(); }

    QTemporaryDir m_temp;
    std::shared_ptr<Storage> m_storage;
};

} // namespace tavrel::testing
