/*
 * Keeps notices in a queue and shows them one at a time along the window's bottom edge. A notice
 * enters through enqueue(), and showNext() turns the front entry into a card, shows it and starts
 * its timer. The timer, the action button and close() lead to endCurrent(), which takes the card
 * down, brings up the next one and then reports to onClosed. The button and close() compare ids
 * with m_currentId, so a late call for an earlier notice leaves the present one alone.
 */
#include "app/services/notice_host.h"

#include "app/services/overlay_stacking.h"
#include "app/services/service_look.h"
#include "app/services/services_log.h"
#include "app/shortcut_activators/return_key.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

constexpr int kIconSize = 24;
constexpr int kSpinnerSize = 16;

// A quarter-open ring that turns while it is shown.
class Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget *parent) : QWidget(parent)
    {
        setObjectName("notice.spinner");
        setFixedSize(kSpinnerSize, kSpinnerSize);
        // A step of 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms.
        m_turn.setInterval(50);
        QObject::connect(&m_turn, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_turn.start(); }
    void hideEvent(QHideEvent *) override { m_turn.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(service_look::onNotice(), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles counterclockwise in sixteenths of a degree, so the minus sign turns
        // the ring clockwise. The inset of 1.5 keeps the pen, 2 wide, inside the widget: 13 of the
        // 16 pixels remain for the circle.
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_turn;
    int m_angle = 0;
};

class NoticeCard final : public QWidget
{
public:
    NoticeCard(const QColor &background, QWidget *parent)
        : QWidget(parent), m_background(background)
    {
        setObjectName("notice");
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_background); }
    void keyPressEvent(QKeyEvent *event) override
    {
        // The action is no default button: Return presses it as Space does.
        if (!pressFocusedButtonOnReturn(this, event))
            QWidget::keyPressEvent(event);
    }

private:
    QColor m_background;
};

// What sets one kind of notice apart from another. lookOf() fills it by position, so the order of
// the fields matters, and a list that stops early leaves the rest at their defaults: the error
// look ends at textStyle and so gets the onNotice() icon colour and no action colour.
struct NoticeLook
{
    QColor background;
    std::optional<IconGlyph> icon;
    bool spinner = false;
    int gap = 0;
    QFont font;
    const char *textStyle = "";
    QColor iconColor = service_look::onNotice();
    std::optional<QColor> actionColor = std::nullopt;
};

NoticeLook lookOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::error:
        return {service_look::errorNotice(),     icons::error, false, 16,
                service_look::mediumTitleFont(), "titleMedium"};
    case NoticeKind::success:
        return {service_look::successNotice(),   icons::check, false, 16,
                service_look::mediumTitleFont(), "titleMedium"};
    case NoticeKind::plainWithErrorIcon:
        return {service_look::defaultNotice(), icons::error, false, 24,
                service_look::bodyFont(),      "bodyMedium"};
    case NoticeKind::progress:
        return {service_look::progressNotice(), std::nullopt, true, 16,
                service_look::bodyFont(),       "bodyMedium"};
    case NoticeKind::updateChecking:
        return {service_look::updateNotice(),    icons::update, false, 16,
                service_look::mediumTitleFont(), "titleMedium"};
    case NoticeKind::updateReady:
        return {service_look::updateNotice(),
                icons::upgrade,
                false,
                16,
                service_look::mediumTitleFont(),
                "titleMedium",
                service_look::onNotice(),
                service_look::orangeAccent()};
    case NoticeKind::updated:
        return {service_look::progressNotice(),
                icons::checkCircle,
                false,
                16,
                service_look::mediumTitleFont(),
                "titleMedium",
                service_look::greenAccent()};
    case NoticeKind::plain:
        break;
    }
    return {service_look::defaultNotice(), std::nullopt, false, 0,
            service_look::bodyFont(),      "bodyMedium"};
}

// onAction runs when the notice's action button is pressed.
QWidget *buildNotice(const Notice &notice, QWidget *parent, const std::function<void()> &onAction)
{
    const NoticeLook look = lookOf(notice.kind);
    auto *card = new NoticeCard(look.background, parent);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(0);
    if (look.icon) {
        auto *icon = new QLabel(card);
        icon->setObjectName("notice.icon");
        icon->setPixmap(iconPixmap(*look.icon, look.iconColor, kIconSize));
        icon->setFixedSize(kIconSize, kIconSize);
        row->addWidget(icon);
        row->addSpacing(look.gap);
    } else if (look.spinner) {
        row->addWidget(new Spinner(card));
        row->addSpacing(look.gap);
    }
    auto *text = new QLabel(card);
    text->setObjectName("notice.text");
    // Notices quote file and show names.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(look.font);
    text->setProperty("textStyle", look.textStyle);
    QPalette colours = text->palette();
    colours.setColor(QPalette::WindowText, service_look::onNotice());
    text->setPalette(colours);
    text->setText(QString::fromStdString(notice.message));
    row->addWidget(text, 1);
    if (notice.action) {
        auto *button = new QPushButton(QString::fromStdString(notice.action->label), card);
        button->setObjectName("notice.action");
        button->setProperty(theme::kVariantProperty, "text");
        button->setAutoDefault(false);
        // Reached by Tab like the window's other controls; a click leaves the focus where it is,
        // so the keys of the screen below still act.
        button->setFocusPolicy(Qt::TabFocus);
        if (look.actionColor) {
            QPalette accent = button->palette();
            accent.setColor(QPalette::ButtonText, *look.actionColor);
            button->setPalette(accent);
        }
        QObject::connect(button, &QPushButton::clicked, card, onAction);
        row->addSpacing(8);
        row->addWidget(button);
    }
    return card;
}

} // namespace

NoticeHost::NoticeHost(QWidget *window, Clock &clock)
    : QWidget(window), m_clock(clock), m_window(window)
{
    setObjectName("noticeHost");
    if (window)
        window->installEventFilter(this);
    // The focus is noted when it enters the notice from outside. A step between widgets within the
    // notice changes nothing, or the noted widget would be one that goes away with the card.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inNotice = [this](const QWidget *widget) {
            return widget && m_current && m_current->isAncestorOf(widget);
        };
        if (inNotice(now) && !inNotice(old))
            m_focusBefore = old;
    });
    hide();
}

NoticeHost::~NoticeHost()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

int NoticeHost::enqueue(Notice notice)
{
    // Ids start at 1 and grow, so 0 can stand for no notice in m_currentId.
    const int id = m_nextId++;
    m_queue.push_back({id, std::move(notice)});
    if (!m_current)
        showNext();
    return id;
}

void NoticeHost::close(int id)
{
    if (m_current && id == m_currentId) {
        endCurrent(false);
        return;
    }
    const auto queued =
        std::ranges::find_if(m_queue, [id](const Queued &entry) { return entry.id == id; });
    if (queued == m_queue.end())
        return;
    // The callback is moved out because erase() destroys the entry, and it runs last so that it
    // may itself change the queue.
    std::function<void(bool)> onClosed = std::move(queued->notice.onClosed);
    m_queue.erase(queued);
    if (onClosed)
        onClosed(false);
}

bool NoticeHost::isPending(int id) const
{
    return (m_current && id == m_currentId) ||
           std::ranges::any_of(m_queue, [id](const Queued &queued) { return queued.id == id; });
}

void NoticeHost::showNext()
{
    if (m_queue.empty()) {
        hide();
        return;
    }
    const Queued next = std::move(m_queue.front());
    m_queue.pop_front();
    const Notice &notice = next.notice;
    const int id = next.id;
    std::function<void()> onPressed = notice.action ? notice.action->onPressed : nullptr;
    m_currentId = id;
    m_currentOnClosed = notice.onClosed;
    // A press first ends the notice, which brings up the next one and runs onClosed(true), and
    // then runs the action. The captured id is compared because m_current may by then be another
    // card: a press on the card of notice 3 must not end notice 4.
    m_current = buildNotice(notice, this, [this, id, onPressed] {
        runGuarded("A notice's action failed", [&] {
            if (m_current && id == m_currentId)
                endCurrent(true);
            if (onPressed)
                onPressed();
        });
    });
    // When one notice follows another the host is already visible, and a child added to a visible
    // widget stays hidden until it is shown.
    m_current->show();
    place();
    show();
    raiseOverlays(m_window);
    // The time counts from here, not from enqueue(): of two notices of 4 seconds queued together,
    // the second runs out about 8 seconds after the first came up.
    m_timer = m_clock.startTimer(notice.duration, TimerMode::singleShot, [this] {
        runGuarded("Ending a notice failed", [this] { endCurrent(false); });
    });
}

void NoticeHost::endCurrent(bool byAction)
{
    m_timer.reset();
    // Taken into locals and emptied, because showNext() below fills m_currentOnClosed for the next
    // notice, and a callback left behind could run twice.
    std::function<void(bool)> onClosed = std::exchange(m_currentOnClosed, nullptr);
    const QPointer<QWidget> focusBefore = std::exchange(m_focusBefore, nullptr);
    if (m_current) {
        // Asked before hide(), which moves the focus off the card.
        const bool focused = m_current->isAncestorOf(QApplication::focusWidget());
        m_current->hide();
        // Deletion waits for the event loop, as this may run inside the click handler of the
        // card's own button.
        m_current->deleteLater();
        m_current = nullptr;
        // Qt would pass the focus on to the next control of the window, wherever that is.
        if (focused && focusBefore && focusBefore->isVisible() && focusBefore->isEnabled())
            focusBefore->setFocus(Qt::OtherFocusReason);
    }
    m_currentId = 0;
    showNext();
    // After the next notice is up: what it runs may queue notices of its own.
    if (onClosed)
        onClosed(byAction);
}

void NoticeHost::place()
{
    if (!m_window || !m_current)
        return;
    const int width = m_window->width();
    // Wrapped text grows taller in a narrow window, so the height is asked for at the window's
    // present width.
    const int height = m_current->hasHeightForWidth() ? m_current->heightForWidth(width)
                                                      : m_current->sizeHint().height();
    // The strip ends at the window's lower edge: in a window 600 high, a card 48 high starts at y
    // = 552.
    setGeometry(0, m_window->height() - height, width, height);
    m_current->setGeometry(rect());
}

bool NoticeHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A new child lands on top of its siblings, so the hosts are raised again. The child
            // may still be under construction here, so it is tested as a plain widget and not cast
            // to its own class.
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child && child->isWidgetType() && child != this)
                raiseOverlays(m_window);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrel
