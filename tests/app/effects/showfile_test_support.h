#pragma once

#include "app/effects/app_store.h"
#include "app/effects/async/async_action.h"
#include "app/effects/backup/auto_backup.h"
#include "app/store/store_test_support.h"
#include "core/async/background_work.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"
#include "support/task_outcome.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace tavrel::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives the future's result once it has finished, running the event loop meanwhile; throws
// when it takes longer than a minute.
template <class T> T awaitFuture(QFuture<T> future);
void awaitFinished(const QFuture<void> &future);

// Keeps the storage's queue busy from construction until release(): a load of an older show
// held in its migration. Whatever is queued meanwhile waits behind it.
class StorageQueueHold final
{
public:
    StorageQueueHold(Storage &storage, const fs::path &scratchFolder);
    ~StorageQueueHold();
    StorageQueueHold(const StorageQueueHold &) = delete;
    StorageQueueHold &operator=(const StorageQueueHold &) = delete;

    void release();
    bool isReleased() const { return m_load.isFinished(); }

private:
    struct Gate;
    std::shared_ptr<Gate> m_gate;
    QFuture<ImportedShowData> m_load;
};

// The real store with its reducers and middleware, a real storage service in a scratch folder,
// the automatic backup on its status file, the scripted window and the fake clock.
class ShowfileFlowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Adds a fixture's own services to the bundle before the store is made.
    virtual void extendServices(AppStoreServices &) {}

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }
    Storage &storage() { return *m_storage; }
    AutoBackup &autoBackup() { return *m_autoBackup; }
    fs::path scratch() const { return fs::path(m_temp.path().toStdString()); }
    fs::path backupFile() const { return m_storage->getBackupFile(); }
    // The status file's text, "" when missing.
    std::string statusText() const;

    // Runs the event loop and moves the fake clock on by step every 5 ms of real time until
    // done() holds; false when it did not within 30 s of real time.
    bool drive(const std::function<bool()> &done, std::chrono::milliseconds step = 100ms);
    // Runs the event loop until the storage's queue is empty (the clock stands still).
    void drainStorage();

    template <class T> std::shared_ptr<TaskOutcome<T>> start(Task<T> task)
    {
        auto outcome = std::make_shared<TaskOutcome<T>>();
        captureOutcome(std::move(task), outcome).start([](std::exception_ptr) {}, &store().tasks());
        return outcome;
    }
    // Starts the task and drives it to its end; its result, or its exception rethrown.
    template <class T> auto run(Task<T> task)
    {
        auto outcome = start(std::move(task));
        if (!drive([&] { return outcome->done; }))
            throw std::runtime_error("the task did not finish");
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*outcome->value);
    }
    // Dispatches the asynchronous action and drives it (and what it started) to its end.
    void dispatchAndDrive(const Action &action);

    // A show of one slide holding one box, built through the store (it counts as a change).
    void addSlideWithBox();
    // Moves the box: one undoable element edit.
    void moveBox(double x);
    // A valid show file written by the storage from the store's current show.
    fs::path writeShowFile(const std::string &name, std::int64_t fileVersion = 4);

    RecordedErrors errors;
    // The store's closeLogging and stopDiscovery hooks; empty ones complete at once.
    std::function<QFuture<void>()> closeLoggingHook;
    std::function<QFuture<void>()> stopDiscoveryHook;
    FakeClock clock;
    ScriptedServices window{clock};

private:
    QTemporaryDir m_temp;
    std::shared_ptr<Storage> m_storage;
    std::unique_ptr<StorageMedia> m_media;
    std::unique_ptr<AutoBackup> m_autoBackup;
    AppStore m_app;
};

template <class T> T awaitFuture(QFuture<T> future)
{
    awaitFinished(QFuture<void>(future));
    return waitForResult(future);
}

} // namespace tavrel::testing
