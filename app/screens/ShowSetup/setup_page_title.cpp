#include "app/screens/ShowSetup/setup_page_title.h"

namespace tavrel {

SetupPageTitle::SetupPageTitle(QString text, QWidget *parent) : QLabel(std::move(text), parent)
{
    setObjectName(QStringLiteral("setup.pageTitle"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(8, 16, 8, 16);
    // The theme's scale has no small title (14, medium weight): a rule of the label's own.
    setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 500; }"));
}

} // namespace tavrel
