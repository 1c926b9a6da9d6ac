#pragma once

#include "core/theme/theme.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tavrel::controls {

// A label in a style of the theme's type scale. Plain text: a name the user typed or a device
// sent never turns into markup.
QLabel *themedLabel(const QString &text, const QString &name, theme::TextStyle style,
                    QWidget *parent, theme::TextColor color = theme::TextColor::normal);

// A push button in a variant of the theme. Enter does what the focused field says and never
// presses it as a default button.
QPushButton *themedButton(const QString &text, const QString &name, theme::ButtonVariant variant,
                          QWidget *parent);

// The top row of a full-window card: a back button (named name + ".back") and the title in the
// small headline style (name + ".title"). The row is not yet in a layout; the caller connects the
// button.
struct BackAppBar
{
    QHBoxLayout *row;
    QPushButton *back;
    QLabel *title;
};
BackAppBar backAppBar(const QString &title, const QString &name, QWidget *parent);

} // namespace tavrel::controls
