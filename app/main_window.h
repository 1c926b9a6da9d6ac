#pragma once

#include "app/containers/splash_screen_container.h"
#include "app/screens/home/window_control.h"
#include "app/services/root_navigator.h"

#include <QPointer>
#include <QWidget>

namespace tavrel {

class Clock;
class DialogHost;
class HomeContainer;
class NoticeHost;
class Store;

// The application's one window, "Tavrel Orvant": it hosts the splash screen, then the home screen,
// with the dialog and notice hosts over them. Its close button runs the close flow while the home
// screen is mounted; the window closes for real only when that flow calls back, and the application
// then ends.
class MainWindow final : public QWidget, public WindowControl, public RootNavigator
{
    Q_OBJECT

public:
    static constexpr const char *kTitle = "Tavrel Orvant";

    explicit MainWindow(Clock &clock, QWidget *parent = nullptr);
    ~MainWindow() override;

    DialogHost &dialogHost() const { return *m_dialogHost; }
    NoticeHost &noticeHost() const { return *m_noticeHost; }

    // Mounts the splash screen, which runs the rest of the start-up; it gives way to the home
    // screen on the same store.
    void showSplash(Store &store, SplashStartup startup);
    SplashScreenContainer *splashContainer() const { return m_splash; }
    // Mounts the home screen (replacing one mounted before, and the splash screen).
    void showHome(Store &store);
    HomeContainer *homeContainer() const { return m_home; }

    void replaceSplashWithHome() override;
    bool isHomeMounted() const override { return m_home != nullptr; }
    std::optional<QSizeF> homeSize() const override;

    QWidget &windowWidget() override { return *this; }
    void setCloseHandler(CloseHandler handler) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void destroyWindow();

    DialogHost *m_dialogHost;
    NoticeHost *m_noticeHost;
    HomeContainer *m_home = nullptr;
    QPointer<SplashScreenContainer> m_splash;
    Store *m_store = nullptr;
    CloseHandler m_closeHandler;
    bool m_closeAllowed = false;
};

} // namespace tavrel
