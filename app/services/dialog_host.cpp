#include "app/services/dialog_host.h"

#include "app/services/dialog_card.h"
#include "app/services/overlay_stacking.h"
#include "app/services/service_look.h"
#include "app/services/services_log.h"
#include "app/shortcut_activators/shortcut_owner.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace tavrel {

// Dims what lies below the top card and takes every pointer event meant for it.
class DialogBarrier final : public QWidget
{
public:
    DialogBarrier(QWidget *parent, std::function<void()> onPress)
        : QWidget(parent), m_onPress(std::move(onPress))
    {
        setObjectName("dialogHost.barrier");
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), service_look::barrier());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_onPress();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    std::function<void()> m_onPress;
};

namespace {

class CardHandle final : public OpenDialog
{
public:
    CardHandle(DialogHost *host, QWidget *card) : m_host(host), m_card(card) {}

    void close() override
    {
        if (m_host && m_card)
            m_host->closeCard(m_card);
    }
    bool isOpen() const override { return m_host && m_card && m_host->holds(m_card); }

private:
    QPointer<DialogHost> m_host;
    QPointer<QWidget> m_card;
};

} // namespace

DialogHost::DialogHost(QWidget *window) : QWidget(window), m_window(window)
{
    setObjectName("dialogHost");
    m_barrier = new DialogBarrier(this, [this] {
        runGuarded("A press on the dialog barrier failed", [this] { dismissTop(); });
    });
    m_barrier->hide();
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    hide();
}

DialogHost::~DialogHost()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // The cards are deleted with the host, after this body: they must not call back into it.
    for (const Entry &entry : m_entries) {
        if (entry.alive) {
            entry.alive->removeEventFilter(this);
            disconnect(entry.alive, nullptr, this, nullptr);
        }
    }
    m_entries.clear();
}

std::unique_ptr<OpenDialog> DialogHost::push(QWidget *card, DialogCardOptions options)
{
    if (!card)
        return nullptr;
    if (indexOf(card) < 0) {
        Entry entry;
        entry.card = card;
        entry.alive = card;
        entry.options = std::move(options);
        // While a file panel's window is up the application has no focus widget; the window
        // keeps the one it gives the keys to when it is active again.
        entry.previousFocus = QApplication::focusWidget();
        if (!entry.previousFocus && m_window)
            entry.previousFocus = m_window->focusWidget();
        card->setParent(this);
        card->installEventFilter(this);
        connect(card, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
        m_entries.push_back(std::move(entry));
        card->show();
        restack();
        focusInto(card);
        emit cardsChanged();
    }
    return std::make_unique<CardHandle>(this, card);
}

bool DialogHost::closeCard(QWidget *card)
{
    const std::ptrdiff_t index = indexOf(card);
    if (index < 0)
        return false;
    removeAt(std::size_t(index));
    return true;
}

bool DialogHost::holds(const QWidget *card) const
{
    return indexOf(card) >= 0;
}

int DialogHost::cardCount() const
{
    return int(m_entries.size());
}

QWidget *DialogHost::topCard() const
{
    return m_entries.empty() ? nullptr : m_entries.back().alive.data();
}

std::ptrdiff_t DialogHost::indexOf(const QWidget *card) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [card](const Entry &entry) { return entry.card == card; });
    return it == m_entries.end() ? -1 : it - m_entries.begin();
}

void DialogHost::dismissTop()
{
    if (m_entries.empty() || !m_entries.back().options.dismissible)
        return;
    std::function<void()> onDismissed = m_entries.back().options.onDismissed;
    removeAt(m_entries.size() - 1);
    if (onDismissed)
        onDismissed();
}

void DialogHost::escapeTop()
{
    if (m_entries.empty())
        return;
    if (std::function<void()> onEscape = m_entries.back().options.onEscape) {
        onEscape();
        return;
    }
    dismissTop();
}

void DialogHost::removeAt(std::size_t index)
{
    const bool wasTop = index + 1 == m_entries.size();
    Entry entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));

    // The card above inherits where the focus goes back to when it had come from this one.
    if (!wasTop) {
        Entry &above = m_entries[index];
        if (!above.previousFocus || above.previousFocus == entry.card ||
            (entry.alive && entry.alive->isAncestorOf(above.previousFocus)))
            above.previousFocus = entry.previousFocus;
    }

    QWidget *focusTarget = wasTop ? focusAfterClosing(entry.previousFocus) : nullptr;
    if (entry.alive) {
        entry.alive->removeEventFilter(this);
        disconnect(entry.alive, nullptr, this, nullptr);
        // The focus moves before the card hides: Qt would hand a focus held in the card to the
        // next widget of the window's chain (an app bar button, a field that then commits).
        QWidget *focus = QApplication::focusWidget();
        const bool focusInCard =
            focus && (focus == entry.alive || entry.alive->isAncestorOf(focus));
        if (focusTarget)
            focusTarget->setFocus(Qt::OtherFocusReason);
        else if (focusInCard)
            focus->clearFocus();
        entry.alive->hide();
        entry.alive->deleteLater();
    } else if (focusTarget) {
        focusTarget->setFocus(Qt::OtherFocusReason);
    }
    restack();

    if (wasTop && !focusTarget) {
        if (QWidget *top = topCard())
            focusInto(top);
    }
    emit cardsChanged();
}

QWidget *DialogHost::focusAfterClosing(QWidget *previousFocus) const
{
    const auto canTakeFocus = [](const QWidget *widget) {
        return widget && widget->isVisible() && widget->isEnabled();
    };
    if (QWidget *top = topCard()) {
        // Back into the card below when the closed one came from it.
        const bool fromTop =
            previousFocus && (previousFocus == top || top->isAncestorOf(previousFocus));
        return fromTop && canTakeFocus(previousFocus) ? previousFocus : nullptr;
    }
    // A field the user was typing in gets the keys back; anything else (a button that opened the
    // dialog, whatever Qt moved the focus to) gives them to the screen's shortcuts.
    if (canTakeFocus(previousFocus) && isEditableField(previousFocus))
        return previousFocus;
    if (QWidget *owner = screenShortcutOwner(m_window))
        return owner;
    return canTakeFocus(previousFocus) ? previousFocus : nullptr;
}

void DialogHost::forget(QObject *card)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [card](const Entry &entry) { return entry.card == card; });
    if (it == m_entries.end())
        return;
    m_entries.erase(it);
    restack();
    emit cardsChanged();
}

void DialogHost::restack()
{
    if (m_entries.empty()) {
        m_barrier->hide();
        hide();
        return;
    }
    if (m_window)
        setGeometry(m_window->rect());
    for (const Entry &entry : m_entries) {
        if (entry.alive)
            entry.alive->raise();
    }
    m_barrier->setGeometry(rect());
    m_barrier->show();
    m_barrier->raise();
    if (QWidget *top = topCard())
        top->raise();
    for (const Entry &entry : m_entries) {
        if (entry.alive)
            placeCard(entry.alive);
    }
    if (isHidden())
        show();
    raiseOverlays(m_window);
}

void DialogHost::placeCard(QWidget *card)
{
    const std::ptrdiff_t index = indexOf(card);
    if (index < 0)
        return;
    const DialogCardOptions &options = m_entries[std::size_t(index)].options;
    const QRect area = rect().marginsRemoved(options.margins);
    const QSize hint = card->sizeHint();
    const int width = std::min(std::clamp(hint.width(), card->minimumWidth(), card->maximumWidth()),
                               area.width());
    const int wantedHeight =
        card->hasHeightForWidth() ? card->heightForWidth(width) : hint.height();
    const int height = std::min(
        std::clamp(wantedHeight, card->minimumHeight(), card->maximumHeight()), area.height());
    card->setGeometry(
        QStyle::alignedRect(layoutDirection(), options.alignment, QSize(width, height), area));
}

std::vector<QWidget *> DialogHost::focusableIn(QWidget *card) const
{
    std::vector<QWidget *> widgets;
    for (QWidget *widget = card->nextInFocusChain(); widget && widget != card;
         widget = widget->nextInFocusChain()) {
        if (card->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            widgets.push_back(widget);
    }
    return widgets;
}

void DialogHost::focusInto(QWidget *card)
{
    // The control a card starts on shows its focus ring, as after Tab: a user who goes on with
    // the keys must see where they land.
    if (QWidget *top = window())
        top->setAttribute(Qt::WA_KeyboardFocusChange);
    if (const auto *dialog = qobject_cast<const DialogCard *>(card)) {
        QWidget *first = dialog->firstFocus();
        if (first && first->isVisible() && first->isEnabled()) {
            first->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const std::vector<QWidget *> widgets = focusableIn(card);
    // A card without a focusable control takes the focus itself, so keys no longer reach the
    // screen below it.
    QWidget *target = widgets.empty() ? card : widgets.front();
    target->setFocus(Qt::OtherFocusReason);
}

bool DialogHost::focusNextPrevChild(bool next)
{
    QWidget *top = topCard();
    if (!top)
        return QWidget::focusNextPrevChild(next);
    // Tab cycles inside the top card: the screen below takes no input while a dialog is up.
    const std::vector<QWidget *> widgets = focusableIn(top);
    if (widgets.empty())
        return true;
    const auto current = std::find(widgets.begin(), widgets.end(), QApplication::focusWidget());
    std::ptrdiff_t index = current == widgets.end() ? (next ? -1 : 0) : current - widgets.begin();
    const auto count = std::ptrdiff_t(widgets.size());
    index = ((index + (next ? 1 : -1)) % count + count) % count;
    widgets[std::size_t(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool DialogHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            setGeometry(m_window->rect());
            m_barrier->setGeometry(rect());
            for (const Entry &entry : m_entries) {
                if (entry.alive)
                    placeCard(entry.alive);
            }
        } else if (event->type() == QEvent::ChildAdded) {
            // A screen added after the host must not cover it.
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child && child->isWidgetType() && child != this)
                raiseOverlays(m_window);
        }
    } else if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
        placeCard(static_cast<QWidget *>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void DialogHost::keyPressEvent(QKeyEvent *event)
{
    // Keys the card leaves unhandled stop here rather than reach the window.
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Escape)
        runGuarded("Escape on a dialog failed", [this] { escapeTop(); });
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        pressFocusedButton();
}

void DialogHost::pressFocusedButton()
{
    // The buttons are not default buttons (Return would press one the user did not choose);
    // Return presses the one the focus is on, as Space does.
    QWidget *focus = QApplication::focusWidget();
    QWidget *top = topCard();
    if (!focus || !top || !top->isAncestorOf(focus))
        return;
    auto *button = qobject_cast<QAbstractButton *>(focus);
    const bool pushes = qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus);
    if (!button || !pushes || button->isCheckable() || !button->isEnabled())
        return;
    runGuarded("Return on a dialog button failed", [button] { button->click(); });
}

void DialogHost::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
void DialogHost::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
void DialogHost::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
void DialogHost::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

} // namespace tavrel
