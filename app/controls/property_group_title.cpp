/*
 * A plain-text label that switches between two theme text styles, with applyStyle as the one place
 * that maps the flag to a style.
 */
#include "app/controls/property_group_title.h"

#include "core/theme/theme.h"

namespace tavrel {

PropertyGroupTitle::PropertyGroupTitle(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    applyStyle();
}

void PropertyGroupTitle::setHighlighted(bool highlighted)
{
    // Setting the same state again returns before any restyling.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    applyStyle();
}

void PropertyGroupTitle::applyStyle()
{
    if (m_highlighted) {
        theme::setTextStyle(this, theme::TextStyle::titleMedium, theme::TextColor::secondary);
    } else {
        theme::setTextStyle(this, theme::TextStyle::bodyLarge);
    }
}

} // namespace tavrel
