#include "app/main_window.h"

#include "app/containers/home_container.h"
#include "app/containers/ui_guard.h"
#include "app/screens/tour/tour_manager.h"
#include "app/services/dialog_host.h"
#include "app/services/notice_host.h"
#include "app/services/overlay_stacking.h"
#include "app/shortcut_activators/global_shortcuts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrel {

MainWindow::MainWindow(Clock &clock, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(kTitle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_dialogHost = new DialogHost(this);
    m_noticeHost = new NoticeHost(this, clock);
}

MainWindow::~MainWindow()
{
    // The home screen's window view lets go of this window while the window is still whole.
    delete m_home;
}

void MainWindow::showSplash(Store &store, SplashStartup startup)
{
    m_store = &store;
    delete m_splash;
    m_splash = new SplashScreenContainer(store, std::move(startup), this);
    layout()->addWidget(m_splash);
    raiseOverlays(this);
}

void MainWindow::replaceSplashWithHome()
{
    if (m_home || !m_store)
        return;
    showHome(*m_store);
}

void MainWindow::showHome(Store &store)
{
    m_store = &store;
    if (m_splash) {
        // Later: the splash screen's own button may have started this.
        m_splash->hide();
        m_splash->deleteLater();
        m_splash = nullptr;
    }
    delete m_home;
    m_home = new HomeContainer(store, *this, this);
    layout()->addWidget(m_home);
    // The notices lie over the whole window, the tour's card among them.
    if (auto *tour = m_home->findChild<TourManager *>())
        tour->setKeptClear(m_noticeHost);
    raiseOverlays(this);
}

std::optional<QSizeF> MainWindow::homeSize() const
{
    if (!m_home)
        return std::nullopt;
    return QSizeF(m_home->size());
}

void MainWindow::setCloseHandler(CloseHandler handler)
{
    m_closeHandler = std::move(handler);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeAllowed || !m_closeHandler) {
        event->accept();
        return;
    }
    event->ignore();
    // The question about unsaved changes knows of a text being typed, which is not lost with
    // the window.
    QWidget *focus = QApplication::focusWidget();
    runWithTypingStored(focus && focus->window() == this ? focus : nullptr, [&] {
        raise();
        activateWindow();
        const CloseHandler handler = m_closeHandler;
        QPointer<MainWindow> self(this);
        guardUi("MainWindow::closeEvent", [&] {
            handler([self] {
                if (self)
                    self->destroyWindow();
            });
        });
    });
}

void MainWindow::destroyWindow()
{
    m_closeAllowed = true;
    // Not inside the close flow's own call stack: the window's children go with it.
    QTimer::singleShot(0, this, [this] { close(); });
}

} // namespace tavrel
