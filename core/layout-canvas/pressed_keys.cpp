/*
 * Tells the left Shift key from the right one, which Qt's modifier flags do not do. An event
 * filter on the application records Shift presses and releases in two flags, and leftShiftHeldFor
 * weighs them against the modifiers of the event at hand.
 */
#include "core/layout-canvas/pressed_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace tavrel {

namespace {

// X11 and Wayland report the key symbols of xkb as native virtual keys, and evdev key codes
// (offset by 8) as scan codes.
constexpr quint32 kRightShiftKeySym = 0xffe2;
constexpr quint32 kLeftShiftKeySym = 0xffe1;
constexpr quint32 kRightShiftScanCode = 62;

bool isRightShift(const QKeyEvent &event)
{
    // The key symbol decides when there is one; the scan code is used only when the symbol is 0.
    // Whatever is not recognised counts as left.
    if (event.nativeVirtualKey() == kRightShiftKeySym)
        return true;
    if (event.nativeVirtualKey() == kLeftShiftKeySym)
        return false;
    return event.nativeVirtualKey() == 0 && event.nativeScanCode() == kRightShiftScanCode;
}

} // namespace

PressedKeys::PressedKeys()
{
    // The application object must exist before the first call to instance().
    QCoreApplication::instance()->installEventFilter(this);
}

PressedKeys &PressedKeys::instance()
{
    // Parented to the application, so it goes when the application does.
    static PressedKeys *keys = [] {
        auto *created = new PressedKeys();
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    return *keys;
}

bool PressedKeys::leftShiftHeldFor(Qt::KeyboardModifiers modifiers) const
{
    if (!(modifiers & Qt::ShiftModifier))
        return false;
    // Shift held with neither press seen counts as left, as do both keys together; only the right
    // key alone gives false.
    return m_leftShift || !m_rightShift;
}

bool PressedKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->key() == Qt::Key_Shift) {
            const bool down = event->type() == QEvent::KeyPress;
            if (isRightShift(*key))
                m_rightShift = down;
            else
                m_leftShift = down;
        }
        break;
    }
    case QEvent::ApplicationStateChange:
        // A key released while another application is active sends no release here, and its flag
        // would stay set.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
            m_leftShift = false;
            m_rightShift = false;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
