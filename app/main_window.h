#pragma once

#include "app/screens/home/window_control.h"

#include <QWidget>

namespace tavrel {

class Clock;
class DialogHost;
class HomeContainer;
class NoticeHost;
class Store;

// The application's one window, "Tavrel Orvant": it hosts the home screen with the dialog and
// notice hosts over it. Its close button runs the close flow while the home screen is mounted;
// the window closes for real only when that flow calls back, and the application then ends.
class MainWindow final : public QWidget, public WindowControl
{
    Q_OBJECT

public:
    static constexpr const char *kTitle = "Tavrel Orvant";

    explicit MainWindow(Clock &clock, QWidget *parent = nullptr);
    ~MainWindow() override;

    DialogHost &dialogHost() const { return *m_dialogHost; }
    NoticeHost &noticeHost() const { return *m_noticeHost; }

    // Mounts the home screen (replacing one mounted before).
    void showHome(Store &store);
    HomeContainer *homeContainer() const { return m_home; }

    QWidget &windowWidget() override { return *this; }
    void setCloseHandler(CloseHandler handler) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void destroyWindow();

    DialogHost *m_dialogHost;
    NoticeHost *m_noticeHost;
    HomeContainer *m_home = nullptr;
    CloseHandler m_closeHandler;
    bool m_closeAllowed = false;
};

} // namespace tavrel
