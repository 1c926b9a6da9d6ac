#pragma once

#include <QObject>

namespace tavrel {

// Which Shift key is held, read at the moment of a press: Qt's modifiers cannot tell the left
// key from the right one, so the key events of the whole application are watched. Keys held
// when the application loses the focus are forgotten, since their release goes elsewhere.
class PressedKeys final : public QObject
{
    Q_OBJECT
public:
    // Created on first use, watching the application's key events from then on.
    static PressedKeys &instance();

    bool isLeftShiftPressed() const { return m_leftShift; }
    bool isRightShiftPressed() const { return m_rightShift; }

    // Whether a press with these modifiers counts as one with the left Shift key: the modifiers
    // must hold Shift (a release missed while the application was in the background does not
    // linger), and a Shift whose side is unknown (held since before the application had the
    // focus, or from a platform without native key codes) counts as the left one.
    bool leftShiftHeldFor(Qt::KeyboardModifiers modifiers) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PressedKeys();

    bool m_leftShift = false;
    bool m_rightShift = false;
};

} // namespace tavrel
