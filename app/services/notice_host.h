#pragma once

#include "app/services/notices.h"
#include "core/async/clock.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace tavrel {

// The window's notices (snackbars): a strip across the bottom of the window, above everything
// else in it, dialogs included. Notices show one at a time, each for its duration on the clock,
// in the order they came. Hidden while none is showing.
class NoticeHost final : public QWidget
{
    Q_OBJECT

public:
    NoticeHost(QWidget *window, Clock &clock);
    ~NoticeHost() override;

    // The notice's id, for close() and isPending().
    int enqueue(Notice notice);
    // Ends that notice when it shows (the next one follows) or drops it from the queue.
    void close(int id);
    // Showing or waiting.
    bool isPending(int id) const;
    // The notices waiting behind the one showing.
    int queuedCount() const { return int(m_queue.size()); }
    // Null while none is showing.
    QWidget *currentNotice() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void endCurrent(bool byAction);
    void place();

    struct Queued
    {
        int id;
        Notice notice;
    };

    Clock &m_clock;
    QPointer<QWidget> m_window;
    std::deque<Queued> m_queue;
    QPointer<QWidget> m_current;
    // Where the focus was before it moved into the notice showing: it goes back there when the
    // notice ends.
    QPointer<QWidget> m_focusBefore;
    int m_currentId = 0;
    std::function<void(bool)> m_currentOnClosed;
    int m_nextId = 1;
    std::unique_ptr<Timer> m_timer;
};

} // namespace tavrel
