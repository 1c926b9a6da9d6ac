#pragma once

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace tavrel {

class SplashScreen;
class Store;

// The start-up steps the splash screen runs through services that live outside the store.
// An empty step is skipped.
struct SplashStartup
{
    // Whether this is the first start after an update.
    std::function<QFuture<bool>()> didJustUpdate;
    std::function<void(Store &)> onJustUpdated;
    // Files handed to the running program are opened from then on.
    std::function<void(Store &)> setupActivationHandler;
    // Empty: treated as onboarded.
    std::function<QFuture<bool>()> isOnboarded;
    std::function<QFuture<void>()> setOnboardedFlag;
    // The show file that launched the program, "" when none did.
    std::function<QFuture<QString>()> activationFilePath;
    std::function<void(Store &, const std::string &path)> openStartupFile;
    // Ends the program when the agreement is declined; the default quits the event loop with 0.
    std::function<void()> quit;
};

// The splash screen bound to the store: its buttons dispatch the splash actions, and once shown
// it finishes the start-up (update status, backup, activation, the first-run
// agreement, then the launch file or the start buttons).
class SplashScreenContainer final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAgreementDelayMilliseconds = 3000;
    static constexpr qint64 kImageCacheBytes = 800000000;

    SplashScreenContainer(Store &store, SplashStartup startup, QWidget *parent = nullptr);
    ~SplashScreenContainer() override;

    SplashScreen *screen() const { return m_screen; }

private:
    Store &m_store;
    SplashScreen *m_screen;
    QFuture<void> m_warmUp;
};

} // namespace tavrel
