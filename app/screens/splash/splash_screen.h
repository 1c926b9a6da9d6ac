#pragma once

#include "app/view_models/splash_screen_view_model.h"
#include "core/models/manifest_model.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tavrel {

// The first screen: the title, a progress bar while the application loads, then the start
// buttons and, when a backup was left unsaved, the card that offers to recover it. Named "splash";
// its parts "splash.title", ".subtitle", ".legal", ".throbber", ".newShow", ".openShow",
// ".openDemoShow", ".manageLumenos", ".recovery" (with ".recovery.finding" and ".recover").
class SplashScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFadeMilliseconds = 350;

    explicit SplashScreen(SplashScreenViewModel viewModel,
                          std::function<QDateTime()> now = &QDateTime::currentDateTime,
                          QWidget *parent = nullptr);

    // The progress bar fades into the start buttons; once only.
    void setReady();
    bool isReady() const { return m_ready; }
    // Shows the recovery card under the start buttons for the backup with this manifest.
    void showUnsavedShow(const ManifestModel &manifest);
    // In place of the progress bar: why loading stopped, and a button that quits
    // ("splash.failure", "splash.failure.message", "splash.quit").
    void showLoadFailure(const QString &message, std::function<void()> onQuit);

signals:
    // Once, after the first frame has reached the window and the rest of the fonts are in.
    void firstFrameShown();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildButtons();
    // What the first frame does without: the remaining Poppins faces and the buttons' icons
    // (their font takes longer to load than the rest of the screen takes to build). Once.
    void finishAfterFirstFrame();
    QWidget *buildRecoveryCard();

    SplashScreenViewModel m_viewModel;
    std::function<QDateTime()> m_now;
    bool m_ready = false;
    ManifestModel m_unsaved;
    QWidget *m_throbber = nullptr;
    QWidget *m_buttons = nullptr;
    QWidget *m_recovery = nullptr;
    QLabel *m_finding = nullptr;
    QPushButton *m_newShowButton = nullptr;
    QPushButton *m_demoButton = nullptr;
    QPushButton *m_lumenosButton = nullptr;
    bool m_finishQueued = false;
    bool m_finished = false;
    QStackedLayout *m_fade = nullptr;
};

// The recovery card's first line for a backup of that name, modified that long ago ("5 minutes
// ago").
QString unsavedShowFinding(const std::string &fileName, const std::string &ago);

} // namespace tavrel
