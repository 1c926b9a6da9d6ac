#include "app/services/notice_host.h"

#include "app/services/overlay_stacking.h"
#include "app/services/service_look.h"
#include "app/services/services_log.h"
#include "app/theme/icons.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <optional>

namespace tavrel {

namespace {

constexpr int kIconSize = 24;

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

private:
    QColor m_background;
};

struct NoticeLook
{
    QColor background;
    std::optional<IconGlyph> icon;
    int gap = 0;
    QFont font;
    const char *textStyle = "";
};

NoticeLook lookOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::error:
        return {service_look::errorNotice(), icons::error, 16, service_look::mediumTitleFont(),
                "titleMedium"};
    case NoticeKind::success:
        return {service_look::successNotice(), icons::check, 16, service_look::mediumTitleFont(),
                "titleMedium"};
    case NoticeKind::plainWithErrorIcon:
        return {service_look::defaultNotice(), icons::error, 24, service_look::bodyFont(),
                "bodyMedium"};
    case NoticeKind::plain:
        break;
    }
    return {service_look::defaultNotice(), std::nullopt, 0, service_look::bodyFont(), "bodyMedium"};
}

QWidget *buildNotice(const Notice &notice, QWidget *parent)
{
    const NoticeLook look = lookOf(notice.kind);
    auto *card = new NoticeCard(look.background, parent);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(0);
    if (look.icon) {
        auto *icon = new QLabel(card);
        icon->setObjectName("notice.icon");
        icon->setPixmap(iconPixmap(*look.icon, service_look::onNotice(), kIconSize));
        icon->setFixedSize(kIconSize, kIconSize);
        row->addWidget(icon);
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
    return card;
}

} // namespace

NoticeHost::NoticeHost(QWidget *window, Clock &clock)
    : QWidget(window), m_clock(clock), m_window(window)
{
    setObjectName("noticeHost");
    if (window)
        window->installEventFilter(this);
    hide();
}

NoticeHost::~NoticeHost()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void NoticeHost::enqueue(Notice notice)
{
    m_queue.push_back(std::move(notice));
    if (!m_current)
        showNext();
}

void NoticeHost::showNext()
{
    if (m_queue.empty()) {
        hide();
        return;
    }
    const Notice notice = std::move(m_queue.front());
    m_queue.pop_front();
    m_current = buildNotice(notice, this);
    m_current->show();
    place();
    show();
    raiseOverlays(m_window);
    m_timer = m_clock.startTimer(notice.duration, TimerMode::singleShot, [this] {
        runGuarded("Ending a notice failed", [this] { endCurrent(); });
    });
}

void NoticeHost::endCurrent()
{
    m_timer.reset();
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    showNext();
}

void NoticeHost::place()
{
    if (!m_window || !m_current)
        return;
    const int width = m_window->width();
    const int height = m_current->hasHeightForWidth() ? m_current->heightForWidth(width)
                                                      : m_current->sizeHint().height();
    setGeometry(0, m_window->height() - height, width, height);
    m_current->setGeometry(rect());
}

bool NoticeHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child && child->isWidgetType() && child != this)
                raiseOverlays(m_window);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrel
