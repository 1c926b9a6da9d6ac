/*
 * Lets tests run an app store against real storage in a scratch folder while a fake clock stands
 * in for time. The fixture owns the storage, backup and media objects and hands the store raw
 * pointers to them, so they have to outlive it. Tests dispatch actions, then turn the event loop
 * and advance the clock until the store has no pending tasks. A separate hold blocks storage
 * inside a showfile migration, so a test can look at what happens while that load is unfinished.
 */
#include "showfile_test_support.h"

#include "support/scratch_user_folders.h"
#include "support/wait_until.h"

#include "app/store/slides/slides_actions.h"
#include "app/utils/element_ops_test_support.h"
#include "core/logging/logging_manager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>
#include <utility>

namespace tavrel::testing {

namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it during
// static initialization puts it in place before the tests run.
[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScratchUserFolders);

} // namespace

void awaitFinished(const QFuture<void> &future)
{
    if (!waitUntil([&] { return future.isFinished(); }, std::chrono::minutes(1)))
        throw std::runtime_error("the future did not finish within a minute");
    // A finished future may have left events queued for this thread; one more pass delivers them
    // before the caller checks results.
    QCoreApplication::processEvents();
}

struct StorageQueueHold::Gate
{
    std::promise<void> opened;
    // Initialized from the promise, so it must stay declared after it.
    std::shared_future<void> released = opened.get_future().share();
    std::atomic<bool> migrating = false;
    // A second set_value() on the promise would throw; this flag makes repeated releases harmless.
    bool releasedOnce = false;
};

StorageQueueHold::StorageQueueHold(Storage &storage, const fs::path &scratchFolder)
    : m_gate(std::make_shared<Gate>())
{
    const ShowStoragePaths older(scratchFolder / "held-older-show");
    older.createDirectories();
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the load reads them.
    for (const fs::path &document : {older.showData, older.slideData, older.playbackState})
        std::ofstream(document) << "null";
    std::ofstream(older.manifest) << R"({"fileVersion": 2})";
    // The lambda shares ownership of the gate, so the gate stays valid for as long as storage
    // keeps the migrator. The stop token is ignored: only release() ends the wait, and the data
    // then passes through unchanged.
    storage.setShowfileMigrator([gate = m_gate](const fs::path &, ImportedShowData data,
                                                const fs::path &, std::stop_token) {
        gate->migrating = true;
        gate->released.wait();
        return data;
    });
    m_load = storage.loadShowData(older.root);
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!m_gate->migrating && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

StorageQueueHold::~StorageQueueHold()
{
    // Must come before the wait, since the load cannot finish while its migrator is blocked.
    release();
    awaitFinished(QFuture<void>(m_load));
}

void StorageQueueHold::release()
{
    if (!std::exchange(m_gate->releasedOnce, true))
        m_gate->opened.set_value();
}

void ShowfileFlowTest::SetUp()
{
    ASSERT_TRUE(m_temp.isValid());
    m_storage = awaitFuture(Storage::create(scratch() / "tmp"));
    ASSERT_TRUE(m_storage);
    m_autoBackup = std::make_unique<AutoBackup>(clock, m_storage->getBackupStatusFile());
    AppStoreServices services = servicesWith(clock, errors.handler());
    services.storage = m_storage.get();
    m_media = std::make_unique<StorageMedia>(StorageMedia::of(*m_storage));
    services.media = m_media.get();
    services.autoBackup = m_autoBackup.get();
    window.install(services);
    // The hook is looked up when the store calls this, so a test can set or replace it after
    // SetUp; without one, the step completes at once.
    services.closeLogging = [this] {
        return closeLoggingHook ? closeLoggingHook() : QtFuture::makeReadyFuture();
    };
    services.stopDiscovery = [this] {
        return stopDiscoveryHook ? stopDiscoveryHook() : QtFuture::makeReadyFuture();
    };
    // Runs last before the services are moved into the store, so a derived fixture can still
    // replace any of them.
    extendServices(services);
    m_app = makeAppStore(std::move(services));
}

// GoogleTest also calls this after a failed assertion in SetUp, when later members are still null.
void ShowfileFlowTest::TearDown()
{
    // The store first: its tasks and the backup writer it installed go before the services.
    m_app.store.reset();
    m_autoBackup.reset();
    m_media.reset();
    m_storage.reset();
}

// A file that cannot be opened gives the same empty string as an empty one.
std::string ShowfileFlowTest::statusText() const
{
    QFile file(QString::fromStdString(m_storage->getBackupStatusFile().string()));
    if (!file.open(QIODevice::ReadOnly))
        return "";
    return file.readAll().toStdString();
}

bool ShowfileFlowTest::drive(const std::function<bool()> &done, std::chrono::milliseconds step)
{
    // Each turn runs the event loop for 5 ms of real time before the fake clock moves on, so
    // fake time passes at most 20 times as fast as real time: the busy dialogs' minimum times
    // go by quickly, while real work that is slow under load cannot let a backup (600 s) fall
    // due on the way.
    QDeadlineTimer deadline(std::chrono::seconds(30));
    // With a step of 100 ms, 30 s of 5 ms turns makes at most about 6000 steps, or 600 s of fake
    // time.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop turn;
        QTimer::singleShot(5, &turn, &QEventLoop::quit);
        turn.exec();
        // Checked again so that the clock stays put once the turn has met the condition.
        if (!done())
            clock.advance(step);
    }
    return true;
}

void ShowfileFlowTest::drainStorage()
{
    // The fake clock does not move during this wait, unlike in drive().
    awaitFinished(m_storage->whenIdle());
}

void ShowfileFlowTest::dispatchAndDrive(const Action &action)
{
    store().dispatch(action);
    // Waits for every pending task in the store, not just those this action started.
    if (!drive([this] { return store().tasks().pendingCount() == 0; }))
        throw std::runtime_error("the action did not finish");
}

void ShowfileFlowTest::addSlideWithBox()
{
    SlideModel slide;
    slide.uid = "s1";
    slide.name = "Opening";
    slide.elements = mapOf({ops_testing::box("b", 100, 100, 50, 50)});
    store().dispatch(AddNewSlide{slide});
}

void ShowfileFlowTest::moveBox(double x)
{
    // Relies on the ids set by addSlideWithBox(). The cast drops the fraction, so 120.9 is sent as
    // "120".
    store().dispatch(UpdateElementProperties{{ops_testing::eref("b")},
                                             "s1",
                                             ElementProperty::xPos,
                                             ElementPropertyValue::text(std::to_string(int(x)))});
}

// Saves the store's current slides and presets under the given version; the name "a" yields
// a.tavrel with show id "show-a".
fs::path ShowfileFlowTest::writeShowFile(const std::string &name, std::int64_t fileVersion)
{
    WriteCurrentShowArguments show;
    show.slides = state().slidesState->slides;
    show.presets = state().showState->presets;
    show.manifest.fileName = "ignored";
    show.manifest.showId = "show-" + name;
    show.manifest.fileVersion = fileVersion;
    show.targetFile = scratch() / (name + ".tavrel");
    const FileWriteResult written = awaitFuture(m_storage->writeCurrentShowToArchive(show));
    if (!written.success)
        throw std::runtime_error("the show file was not written");
    return show.targetFile;
}

} // namespace tavrel::testing
