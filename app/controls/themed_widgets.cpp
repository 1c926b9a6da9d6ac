/*
 * Builds labels and buttons with their object name and theme style already set, and composes the
 * two into a title row. The widgets belong to the given parent, while the row is handed back for
 * the caller to place.
 */
#include "app/controls/themed_widgets.h"

#include "core/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tavrel::controls {

QLabel *themedLabel(const QString &text, const QString &name, theme::TextStyle style,
                    QWidget *parent, theme::TextColor color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    theme::setTextStyle(label, style, color);
    return label;
}

QPushButton *themedButton(const QString &text, const QString &name, theme::ButtonVariant variant,
                          QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a QDialog push buttons are auto-default unless told otherwise.
    button->setAutoDefault(false);
    theme::setButtonVariant(button, variant);
    return button;
}

BackAppBar backAppBar(const QString &title, const QString &name, QWidget *parent)
{
    BackAppBar bar;
    // Created without a parent, the row has no owner until the caller adds it to a layout.
    bar.row = new QHBoxLayout;
    bar.row->setContentsMargins(8, 8, 16, 8);
    bar.row->setSpacing(8);
    bar.back =
        themedButton(QString(), name + QStringLiteral(".back"), theme::ButtonVariant::text, parent);
    // The colour is read once, during this call.
    bar.back->setIcon(iconOf(icons::arrowBack, theme::colors().onSurface));
    bar.back->setToolTip(QStringLiteral("Back"));
    bar.row->addWidget(bar.back);
    bar.title = themedLabel(title, name + QStringLiteral(".title"), theme::TextStyle::headlineSmall,
                            parent);
    // The stretch gives the title the spare width and keeps the button at the left.
    bar.row->addWidget(bar.title, 1);
    return bar;
}

} // namespace tavrel::controls
