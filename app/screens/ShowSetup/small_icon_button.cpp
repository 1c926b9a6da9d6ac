/*
 * Ties a tool button's enabled state to whether it has a callback: it starts disabled, and a click
 * runs the stored callback through callGuarded.
 */
#include "app/screens/ShowSetup/small_icon_button.h"

#include "app/controls/guarded_call.h"
#include "core/theme/theme.h"

namespace tavrel {

namespace {

constexpr int kIconSize = 18;
constexpr int kSplashRadius = 20;

} // namespace

SmallIconButton::SmallIconButton(IconGlyph icon, QWidget *parent) : QToolButton(parent)
{
    setIcon(iconOf(icon, theme::colors().onSurface, kIconSize));
    setIconSize(QSize(kIconSize, kIconSize));
    setFixedSize(2 * kSplashRadius, 2 * kSplashRadius);
    setAutoRaise(true);
    // A click leaves the keyboard focus where it is, for instance with a frame that listens for
    // keys.
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    connect(this, &QToolButton::clicked, this, [this] {
        // A copy: the callback may apply a view model that replaces it or deletes this row.
        const std::function<void()> onPressed = m_onPressed;
        if (onPressed)
            controls::callGuarded("setup icon button", onPressed);
    });
}

void SmallIconButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    // An empty function converts to false, so passing null clears the callback and disables the
    // button in one step.
    const bool enabled = bool(m_onPressed);
    if (isEnabled() != enabled)
        setEnabled(enabled);
}

} // namespace tavrel
