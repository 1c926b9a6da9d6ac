/*
 * Escapes a tool tip only when Qt would otherwise take it for markup.
 */
#include "core/theme/plain_tooltip.h"

#include <QTextDocument>

namespace tavrel::theme {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace tavrel::theme
