/*
 * Lays out the two waiting cards and runs the one with progress. After start(), a single-shot
 * timer and a future watcher drive StreamedWaitingDialog: it closes once the minimum time has
 * passed and the feed has ended, whichever comes last, but at once when the feed failed.
 * m_mayClose and m_hasEnded tell each side whether the other is through, and both end in close(),
 * which runs the completion a single time.
 */
#include "app/services/waiting_dialog_cards.h"

#include "app/services/service_look.h"
#include "app/services/services_log.h"
#include "core/async/background_work.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kWaitingDialogWidth = 400;
constexpr int kWaitingDialogHeight = 100;
constexpr int kWaitingDialogHeightWithSubMessage = 140;
constexpr int kSubMessageGap = 8;
constexpr int kBarGap = 16;
constexpr int kInset = 16;

QLabel *smallBodyLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Sub-messages carry file and photo names.
    label->setTextFormat(Qt::PlainText);
    label->setFont(service_look::smallBodyFont());
    // A dynamic property that a style sheet can select the label by.
    label->setProperty("textStyle", "bodySmall");
    label->setText(text);
    return label;
}

QProgressBar *linearBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

} // namespace

GeneralWaitingDialog::GeneralWaitingDialog(const std::string &message,
                                           const std::optional<std::string> &subMessage,
                                           QWidget *parent)
    : DialogCard(parent)
{
    setObjectName("dialog.waiting");
    setFixedSize(kWaitingDialogWidth,
                 subMessage ? kWaitingDialogHeightWithSubMessage : kWaitingDialogHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);
    // Together with the stretch at the end, this centres the lines in the card's fixed height.
    column->addStretch();
    column->addWidget(
        smallBodyLabel(QString::fromStdString(message), "dialog.waiting.message", this));
    if (subMessage) {
        column->addSpacing(kSubMessageGap);
        column->addWidget(
            smallBodyLabel(QString::fromStdString(*subMessage), "dialog.waiting.subMessage", this));
    }
    column->addSpacing(kBarGap);
    QProgressBar *bar = linearBar("dialog.waiting.progress", this);
    // A range of 0 to 0 turns the bar into a busy indicator, as this card has no progress to show.
    bar->setRange(0, 0);
    column->addWidget(bar);
    column->addStretch();
}

StreamedWaitingDialog::StreamedWaitingDialog(Clock &clock, std::chrono::milliseconds minimum,
                                             const std::string &message,
                                             const std::string &firstSubMessage, QFuture<void> feed,
                                             QWidget *parent)
    : DialogCard(parent), m_clock(clock), m_minimum(minimum), m_feed(std::move(feed))
{
    setObjectName("dialog.progress");
    setFixedSize(kWaitingDialogWidth, kWaitingDialogHeightWithSubMessage);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(
        smallBodyLabel(QString::fromStdString(message), "dialog.progress.message", this));
    column->addSpacing(kSubMessageGap);
    m_subMessage =
        smallBodyLabel(QString::fromStdString(firstSubMessage), "dialog.progress.subMessage", this);
    column->addWidget(m_subMessage);
    column->addSpacing(kBarGap);
    m_bar = linearBar("dialog.progress.bar", this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    column->addWidget(m_bar);
    column->addStretch();
}

StreamedWaitingDialog::~StreamedWaitingDialog() = default;

void StreamedWaitingDialog::start(std::function<void()> onClose)
{
    // Stored before the timer and the watcher are set up, since either can lead to close(), which
    // calls it.
    m_onClose = std::move(onClose);
    m_timer = m_clock.startTimer(m_minimum, TimerMode::singleShot, [this] {
        runGuarded("The progress dialog's minimum time failed", [this] { onMinimumElapsed(); });
    });
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, this,
            [this](int percent) { onProgressValue(percent); });
    connect(&m_watcher, &QFutureWatcherBase::progressTextChanged, this,
            [this](const QString &text) { onProgressText(text); });
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        runGuarded("The progress dialog's feed end failed", [this] { onFeedFinished(); });
    });
    // Set after the connections, or signals of a feed that is already running or finished could be
    // missed.
    m_watcher.setFuture(m_feed);
}

// If the feed is still running, this only notes that the time is up and leaves the closing to
// onFeedFinished().
void StreamedWaitingDialog::onMinimumElapsed()
{
    if (m_hasEnded)
        close();
    else
        m_mayClose = true;
}

void StreamedWaitingDialog::onProgressValue(int value)
{
    if (!m_closed)
        m_bar->setValue(percentOf(value));
}

int StreamedWaitingDialog::percentOf(int value) const
{
    const qint64 minimum = m_feed.progressMinimum();
    const qint64 maximum = m_feed.progressMaximum();
    // A feed that set no range has both ends at 0, which leaves nothing to divide by; its value is
    // then taken as a percentage.
    if (maximum <= minimum)
        return std::clamp(value, 0, 100);
    // Rounded up, so that a step shows as soon as it is taken.
    const qint64 span = maximum - minimum;
    // Values outside the range count as its nearest end, so the result stays within 0 to 100.
    const qint64 done = std::clamp<qint64>(value - minimum, 0, span);
    // For a range of 0 to 3, step 1 gives (100 + 2) / 3 = 34 and step 3 gives (300 + 2) / 3 = 100.
    return int((done * 100 + span - 1) / span);
}

void StreamedWaitingDialog::onProgressText(const QString &text)
{
    if (!m_closed)
        m_subMessage->setText(text);
}

void StreamedWaitingDialog::onFeedFinished()
{
    if (m_closed)
        return;
    try {
        // The watcher reports a failed feed as finished too; asking for the result brings out its
        // exception.
        waitForResult(m_feed);
    } catch (...) {
        logSevere("The progress feed failed", std::current_exception());
        close();
        return;
    }
    // Updates arriving faster than the future reports them are merged; show the last one.
    if (percentOf(m_feed.progressValue()) > m_bar->value())
        onProgressValue(m_feed.progressValue());
    // Null means that the feed never set a text, so the first sub-message stays.
    if (!m_feed.progressText().isNull())
        onProgressText(m_feed.progressText());
    // When the minimum time is still running, the card stays up with its last values and
    // onMinimumElapsed() closes it.
    m_hasEnded = true;
    if (m_mayClose)
        close();
}

void StreamedWaitingDialog::close()
{
    if (m_closed)
        return;
    // Set before the completion runs, so that a call back into close() from there returns at once.
    m_closed = true;
    m_timer.reset();
    // Feed signals no longer reach the card from here on.
    m_watcher.disconnect(this);
    // Kept last: the completion may take the card down, so no member is touched after it.
    if (m_onClose)
        m_onClose();
}

} // namespace tavrel
