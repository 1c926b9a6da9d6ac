#pragma once

#include <QWidget>

#include <functional>

namespace tavrel {

class ShortcutArea;

// Runs the action with the focus taken from the field being typed in (typing, or none): the field
// stores its text as it loses the focus, so the action (saving, opening, closing the window, a
// button of a bar) sees what was typed. The focus goes back to the field afterwards when nothing
// else took it; with a keeper (the owner of the screen's shortcuts) the keeper takes the focus
// from the field instead, and keeps it.
void runWithTypingStored(QWidget *typing, const std::function<void()> &action,
                         QWidget *keeper = nullptr);

// The field being typed in inside the window of widget: the focus widget when it takes text,
// else null.
QWidget *typingIn(const QWidget *widget);

struct DocumentShortcutCallbacks
{
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onOpen;
    std::function<void()> onNew;
};

// Wraps the home view's whole content (the rail and every destination) and binds the four
// document shortcuts on it as window shortcuts: Control+S save, Control+Shift+S save as,
// Control+O open, Control+Shift+N new show, from wherever the focus is inside the content once
// the inner areas declined the key. A key pressed while the focus is elsewhere in the window
// (a dialog card over the content) does nothing. It never takes the focus itself.
class GlobalShortcuts final : public QWidget
{
public:
    GlobalShortcuts(QWidget *content, DocumentShortcutCallbacks callbacks,
                    QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    void setCallbacks(DocumentShortcutCallbacks callbacks);

private:
    std::function<void()> whileFocusInside(std::function<void()> callback);

    QWidget *m_content;
    ShortcutArea *m_area;
};

} // namespace tavrel
