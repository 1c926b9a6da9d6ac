#pragma once

#include <QString>
#include <QTextDocument>

namespace tavrel::testing {

// The text a tool tip shows: Qt renders it as rich text when it looks like markup.
inline QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace tavrel::testing
