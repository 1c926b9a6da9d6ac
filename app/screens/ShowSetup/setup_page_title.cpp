#include "app/screens/ShowSetup/setup_page_title.h"

namespace tavrel {

SetupPageTitle::SetupPageTitle(QString text, QWidget *parent) : QLabel(std::move(text), parent)
{
    setObjectName(QStringLiteral("setup.pageTitle"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The theme's scale has no small title (14, medium weight): a rule of the label's own. The
    // space around it is padding of the same rule, since polishing a styled label drops contents
    // margins set on it.
    setStyleSheet(
        QStringLiteral("QLabel { font-size: 14px; font-weight: 500; padding: 16px 8px; }"));
}

} // namespace tavrel
