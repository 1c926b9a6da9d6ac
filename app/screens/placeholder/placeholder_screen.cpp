/*
 * Fills its area with one label that shows the given title.
 */
#include "app/screens/placeholder/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {

PlaceholderScreen::PlaceholderScreen(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholder"));
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholder.title"));
    // Plain text keeps a title that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace tavrel
