#pragma once

#include "app/services/dialog_card.h"
#include "core/async/clock.h"

#include <QFuture>
#include <QFutureWatcher>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;

namespace tavrel {

// The busy dialog: the message, the sub-message 8 below it when there is one, and 16 lower an
// indeterminate bar, in a box 400 wide and 100 high (140 with a sub-message). No buttons.
class GeneralWaitingDialog final : public DialogCard
{
    Q_OBJECT

public:
    GeneralWaitingDialog(const std::string &message, const std::optional<std::string> &subMessage,
                         QWidget *parent = nullptr);
};

// The progress dialog of a feed (400 by 140): the bar shows the feed's last value as a percentage
// of its progress range (the value itself when no range is set) and the sub-message its last
// text. It closes at the later of the feed's end and its minimum time after
// start(), at once when the feed fails, and exactly once.
class StreamedWaitingDialog final : public DialogCard
{
    Q_OBJECT

public:
    StreamedWaitingDialog(Clock &clock, std::chrono::milliseconds minimum,
                          const std::string &message, const std::string &firstSubMessage,
                          QFuture<void> feed, QWidget *parent = nullptr);
    ~StreamedWaitingDialog() override;

    // Starts the minimum timer and the watch of the feed; onClose runs when the dialog is due to
    // close (its owner takes it off the screen).
    void start(std::function<void()> onClose);

private:
    void onMinimumElapsed();
    void onFeedFinished();
    void onProgressValue(int value);
    // The feed's value within the feed's progress range as a percentage; without a range the
    // value is one.
    int percentOf(int value) const;
    void onProgressText(const QString &text);
    void close();

    Clock &m_clock;
    std::chrono::milliseconds m_minimum;
    QFuture<void> m_feed;
    QFutureWatcher<void> m_watcher;
    QLabel *m_subMessage = nullptr;
    QProgressBar *m_bar = nullptr;
    std::unique_ptr<Timer> m_timer;
    std::function<void()> m_onClose;
    bool m_mayClose = false;
    bool m_hasEnded = false;
    bool m_closed = false;
};

} // namespace tavrel
