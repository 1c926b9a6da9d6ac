#pragma once

#include "app/services/waiting_dialogs.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tavrel {

class DialogBarrier;

struct DialogCardOptions
{
    // A press on the barrier, or Escape, closes the card without a result.
    bool dismissible = false;
    // Where the card sits in the window, kept `margins` from its edges.
    Qt::Alignment alignment = Qt::AlignCenter;
    QMargins margins;
    // Called after the barrier or Escape closed the card.
    std::function<void()> onDismissed;
    // Escape runs this instead of dismissing: a card that answers Escape itself (a question's
    // cancel button) whether or not the barrier closes it.
    std::function<void()> onEscape;
};

// The window's one overlay host: a transparent child covering the whole window (it follows the
// window's resizes and stays above its other children) that holds a stack of dialog cards over a
// translucent barrier. A press on the barrier is always swallowed; it closes the top card only
// when that card is dismissible. Keyboard focus moves into the top card and, when the card
// closes, goes back where it was. Invisible, and so transparent to input, while it holds no card.
class DialogHost final : public QWidget
{
    Q_OBJECT

public:
    explicit DialogHost(QWidget *window);
    ~DialogHost() override;

    // Puts card on top of the stack (the host takes it over). The handle closes exactly this
    // card, never one pushed above it later.
    std::unique_ptr<OpenDialog> push(QWidget *card, DialogCardOptions options = {});
    // Takes card off the stack, wherever it is in it; hidden at once and deleted later, so a
    // card may be closed from its own signals. False when the host does not hold it.
    bool closeCard(QWidget *card);

    bool holds(const QWidget *card) const;
    int cardCount() const;
    // Null while empty.
    QWidget *topCard() const;

signals:
    // A card was pushed or closed.
    void cardsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Entry
    {
        QWidget *card = nullptr; // identity only; `alive` says whether it still exists
        QPointer<QWidget> alive;
        DialogCardOptions options;
        // Where the focus was before the card came up.
        QPointer<QWidget> previousFocus;
    };

    void dismissTop();
    void escapeTop();
    void removeAt(std::size_t index);
    // Where the focus goes when the top card closes: back into the card below when it came
    // from there; else to a field the user was typing in, else to the screen's shortcut owner,
    // else where it was. Null: into the new top card, or nowhere.
    QWidget *focusAfterClosing(QWidget *previousFocus) const;
    void pressFocusedButton();
    void forget(QObject *card);
    void restack();
    void placeCard(QWidget *card);
    void focusInto(QWidget *card);
    std::vector<QWidget *> focusableIn(QWidget *card) const;
    std::ptrdiff_t indexOf(const QWidget *card) const;

    QPointer<QWidget> m_window;
    DialogBarrier *m_barrier = nullptr;
    std::vector<Entry> m_entries;
};

} // namespace tavrel
