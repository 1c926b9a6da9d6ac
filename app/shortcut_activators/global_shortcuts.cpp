/*
 * Binds the save, save as, open and new document keys to callbacks for the wrapped content. A key
 * press goes from the area to a wrapper that checks where the focus is, then to
 * runWithTypingStored, which takes the focus off the current widget before the callback runs.
 */
#include "app/shortcut_activators/global_shortcuts.h"

#include "app/shortcut_activators/shortcut_area.h"
#include "app/shortcut_activators/shortcut_owner.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace tavrel {

GlobalShortcuts::GlobalShortcuts(QWidget *content, DocumentShortcutCallbacks callbacks,
                                 QWidget *parent)
    : QWidget(parent), m_content(content), m_area(new ShortcutArea(this, Qt::WindowShortcut))
{
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the content a child of this widget, which the isAncestorOf test in
    // whileFocusInside relies on.
    layout->addWidget(m_content);

    m_area->map(ShortcutActivators::saveDocument(), SaveDocumentIntent{});
    m_area->map(ShortcutActivators::saveDocumentAs(), SaveDocumentAsIntent{});
    m_area->map(ShortcutActivators::openDocument(), OpenDocumentIntent{});
    m_area->map(ShortcutActivators::newDocument(), NewDocumentIntent{});
    setCallbacks(std::move(callbacks));
}

void GlobalShortcuts::setCallbacks(DocumentShortcutCallbacks callbacks)
{
    m_area->setAction(SaveDocumentIntent{}, whileFocusInside(std::move(callbacks.onSave)));
    m_area->setAction(SaveDocumentAsIntent{}, whileFocusInside(std::move(callbacks.onSaveAs)));
    m_area->setAction(OpenDocumentIntent{}, whileFocusInside(std::move(callbacks.onOpen)));
    m_area->setAction(NewDocumentIntent{}, whileFocusInside(std::move(callbacks.onNew)));
}

std::function<void()> GlobalShortcuts::whileFocusInside(std::function<void()> callback)
{
    // An empty callback stays empty, so the area sees no action and declines the key; a wrapper
    // around it would take the key for nothing.
    if (!callback)
        return {};
    return [this, callback = std::move(callback)] {
        // A window shortcut also fires from a dialog card, which lies over the content but
        // outside it.
        QWidget *focus = QApplication::focusWidget();
        // Having no focus widget does not block the callback; runWithTypingStored then gets null
        // and skips the focus steps.
        if (focus && focus->window() == window() && !isAncestorOf(focus))
            return;
        runWithTypingStored(focus, callback);
    };
}

void runWithTypingStored(QWidget *typing, const std::function<void()> &action, QWidget *keeper)
{
    // The action may delete the field; the pointer then reads null and the focus is not given
    // back.
    const QPointer<QWidget> field = typing;
    if (field && keeper && keeper != field)
        keeper->setFocus(Qt::OtherFocusReason);
    else if (field)
        field->clearFocus();
    action();
    if (!keeper && field && field->isVisible() && !QApplication::focusWidget())
        field->setFocus(Qt::OtherFocusReason);
}

QWidget *typingIn(const QWidget *widget)
{
    QWidget *focus = QApplication::focusWidget();
    if (!widget || !focus || focus->window() != widget->window() || !isEditableField(focus))
        return nullptr;
    return focus;
}

} // namespace tavrel
