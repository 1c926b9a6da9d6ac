/*
 * Checks the upload of the demo show from the device list, against a small HTTP server in the test
 * process and against a port where nobody listens. A test registers a device in the store, opens
 * the demo show, triggers the entry in the device's menu and waits for the closing notice. The
 * server records requests on its own threads, and the test thread reads them through locked
 * accessors. The bytes received, the notice and the temporary copy on disk are then compared with
 * what the outcome calls for.
 */
#include "app_window_fixture.h"
#include "zip_entries.h"

#include "app/effects/lumeno_actions/demo_upload_action.h"
#include "app/effects/splash/splash_actions.h"
#include "app/screens/lumenos/lumenos_screen.h"
#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "assets/demo_show_asset.h"
#include "core/storage/storage.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

#include <httplib.h>

#include <mutex>
#include <thread>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

struct ReceivedPart
{
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// A Lumeno device's upload endpoint on 127.0.0.1, on a port of its own; it records every part
// it receives and answers with the status it is given.
class FakeUploadDevice final
{
public:
    explicit FakeUploadDevice(int status) : m_status(status)
    {
        // The handler runs on the server's threads, so all it records is guarded by the mutex.
        m_server.Put("/upload", [this](const httplib::Request &request, httplib::Response &reply) {
            std::lock_guard lock(m_mutex);
            ++m_requests;
            for (const auto &[name, part] : request.files)
                m_parts.push_back({name, part.filename, part.content_type, part.content});
            reply.status = m_status;
            reply.set_content("stored", "text/plain");
        });
        // Binding happens here and listening on the thread, so the port is known when the
        // constructor returns and address() can be used at once.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // stop() makes the blocking listen call return, which lets join() finish. Destroying a thread
    // that is still joinable would end the program.
    ~FakeUploadDevice()
    {
        m_server.stop();
        m_thread.join();
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    int requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Returns a copy made under the lock, so the caller can read it while the server is still
    // running.
    std::vector<ReceivedPart> parts() const
    {
        std::lock_guard lock(m_mutex);
        return m_parts;
    }

private:
    httplib::Server m_server;
    // Set once, before the server thread starts, and not changed afterwards, so the handler reads
    // it without needing the lock.
    int m_status;
    int m_port = 0;
    std::thread m_thread;
    // Mutable so that the const accessors can lock it.
    mutable std::mutex m_mutex;
    int m_requests = 0;
    std::vector<ReceivedPart> m_parts;
};

class DemoUploadTest : public AppWindowTest
{
protected:
    // The address serves both as the map key and as the target of the upload, port included.
    void addDevice(const std::string &address)
    {
        LumenoDeviceModel device;
        device.ipAddress = address;
        device.deviceName = "Stage Left";
        device.connectivityState = LumenoConnectivityState::full;
        OrderedMap<std::string, LumenoDeviceModel> entry;
        entry.insert(address, device);
        store().dispatch(AddConnectedLumenos{entry});
    }
    // Null when the first row or its menu button is not shown. An entry that exists but is hidden
    // is still returned, so callers check isVisible themselves.
    QAction *demoEntry()
    {
        auto *menu = shownAs<QToolButton>(QStringLiteral("lumenos.row.0.menu"));
        return menu ? menu->menu()->findChild<QAction *>(QString::fromLatin1(kUploadDemoEntry))
                    : nullptr;
    }
    void openTheDemoShow()
    {
        store().dispatch(loadDemoShowFromSplash());
        ASSERT_TRUE(eventuallyAdvancing([&] {
            // Waits for the demo flag and the name together, so a show that was open before cannot
            // satisfy it.
            return state().fileState->manifest.isDemoShow &&
                   state().fileState->manifest.fileName == kDemoShowName;
        }));
        // Clears the notices from loading, as uploadTheDemo takes the first notice it sees for the
        // result of the upload.
        dismissNotices();
    }
    fs::path demoCopy() const
    {
        return storage().getShowfileTempStorageDirectory() / kDemoUploadFileName;
    }
    // Chooses the entry and waits for the notice that ends the upload; the busy dialog's
    // message is noted on the way.
    QString uploadTheDemo(QString *busyMessage)
    {
        QAction *entry = demoEntry();
        if (!entry || !entry->isVisible() || !entry->isEnabled())
            return QStringLiteral("(no upload entry)");
        entry->trigger();
        QString notice;
        // The outcome of the wait is not checked: on a timeout notice stays empty, and the
        // caller's comparison with the expected text fails.
        eventuallyAdvancing([&] {
            // Keeps the last message seen, since the dialog may be gone when the notice appears. A
            // caller with no interest in it passes null.
            if (busyMessage && !waitingMessage().isEmpty())
                *busyMessage = waitingMessage();
            notice = noticeText();
            return !notice.isEmpty();
        });
        return notice;
    }
};

TEST_F(DemoUploadTest, TheEntryShowsOnlyWithTheDemoOpenAndSendsTheDemoShowToTheDevice)
{
    struct Case
    {
        int status;
        std::string notice;
    };
    // A device that refuses the upload is told apart: the copy then stays, as for any failure.
    const std::vector<Case> cases{
        {200, "Sunday in the Park with Friends successfully uploaded to Stage Left"},
        {500, "An error occured: Unable to upload showfile"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        FakeUploadDevice device(c.status);
        // The devices screen is built afresh on the next visit, from the devices listed here.
        click(QStringLiteral("home.rail.fileManager"));
        // Drops the device of the previous round, whose server has stopped, so that row 0 is the
        // one added next.
        store().dispatch(ClearConnectedLumenos{});
        addDevice(device.address());
        // True only in the first round, because the demo stays open afterwards. That makes it the
        // one moment to check that the entry is hidden for another show.
        if (!state().fileState->manifest.isDemoShow) {
            click(QStringLiteral("home.rail.lumenos"));
            ASSERT_TRUE(demoEntry());
            EXPECT_FALSE(demoEntry()->isVisible());
            openTheDemoShow();
        }
        click(QStringLiteral("home.rail.lumenos"));
        ASSERT_TRUE(demoEntry());
        // The screen follows the store's change notices.
        EXPECT_TRUE(eventually([&] { return demoEntry() && demoEntry()->isVisible(); }));
        EXPECT_EQ(demoEntry()->text(), QStringLiteral("Upload demo showfile.."));

        QString busy;
        EXPECT_EQ(uploadTheDemo(&busy).toStdString(), c.notice);
        EXPECT_EQ(busy, QStringLiteral("Uploading showfile. This may take a while..."));
        // Exactly one request, also for status 500, so a refused upload is not tried again.
        EXPECT_EQ(device.requests(), 1);
        const std::vector<ReceivedPart> parts = device.parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].name, "file");
        EXPECT_EQ(parts[0].fileName, "");
        EXPECT_EQ(parts[0].contentType, "application/octet-stream");
        EXPECT_EQ(QByteArray::fromStdString(parts[0].content), demoShowBytes());

        // What arrived is a show file.
        QTemporaryDir received;
        const fs::path file = fs::path(received.path().toStdString()) / "received.tavrel";
        {
            // The inner scope closes the file, which flushes it to disk before zipEntries reads
            // it.
            QFile out(QString::fromStdString(file.string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(parts[0].content.data(), qint64(parts[0].content.size()));
        }
        const auto entries = zipEntries(file);
        ASSERT_TRUE(entries);
        EXPECT_TRUE(entries->contains("manifest.json"));
        EXPECT_TRUE(entries->contains("slidedata.json"));
        // With status 200 the temporary copy must be gone; with 500 it must still be there.
        EXPECT_EQ(fs::exists(demoCopy()), c.status != 200);
        // A notice left showing would be taken for the next round's result.
        dismissNotices();
    }
}

TEST_F(DemoUploadTest, AnUnreachableDeviceGivesTheErrorNoticeAfterTheBusyDialogAndKeepsTheCopy)
{
    QTcpServer closed;
    // Port 0 lets the system pick a free one. Closing the server again leaves an address where a
    // connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), as serverPort() gives 0 once the server no longer listens.
    const std::string address = "127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();
    addDevice(address);
    openTheDemoShow();
    click(QStringLiteral("home.rail.lumenos"));

    const QDateTime started = m_clock.currentDateTime();
    EXPECT_EQ(uploadTheDemo(nullptr),
              QStringLiteral("An error occured: Unable to upload showfile"));
    // Measured on the fake clock: the error notice waits until at least 3000 ms have passed,
    // however quickly the connection fails.
    EXPECT_GE(started.msecsTo(m_clock.currentDateTime()), 3000);
    EXPECT_TRUE(fs::exists(demoCopy()));
    // The copy that stays must be complete, so it is compared byte for byte with the built-in demo
    // show.
    QFile copy(QString::fromStdString(demoCopy().string()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), demoShowBytes());
}

} // namespace
} // namespace tavrel::testing
