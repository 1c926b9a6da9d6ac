#pragma once

#include "app/presentation/setup_dialog_card.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <functional>

class QLabel;
class QStackedWidget;
class QTextBrowser;

namespace tavrel {

// A full-window Markdown document: an app bar with a back button and the title over the
// document, padded by 16, with selectable text; links do nothing. While the loader's text is
// on its way a spinner shows, and "An Unknown error occurred" when it failed. Back closes it
// with no result. Named "dialog.markdown"; its parts ".back", ".title", ".spinner", ".error"
// and ".document".
class MarkdownDialog final : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    MarkdownDialog(const QString &title, std::function<QFuture<QString>()> loader, OnClose onClose,
                   QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QTextBrowser *document() const { return m_document; }

private:
    void showLoaded();

    QStackedWidget *m_body = nullptr;
    QTextBrowser *m_document = nullptr;
    QLabel *m_error = nullptr;
    QFutureWatcher<QString> m_loading;
};

} // namespace tavrel
