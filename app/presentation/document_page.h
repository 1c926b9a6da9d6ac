#pragma once

#include "app/presentation/setup_dialog_card.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

namespace tavrel {

// A full-window card of Markdown pages: an app bar with a back button and the title, a column
// of page entries on the left, the page's document on the right. Named prefix; its parts
// prefix + ".back", ".entry<i>", ".document". Back closes it with no result.
class DocumentPage : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    QTextBrowser *document() const { return m_document; }
    QPushButton *back() const { return m_back; }
    QSize sizeHint() const override;

protected:
    // onEntryTapped empty: the entries cannot be tapped. Links with a target go to onOpenUrl
    // (empty: links do nothing).
    DocumentPage(const QString &prefix, const QString &title, const QStringList &entries,
                 int entryWidth, std::function<void(int)> onEntryTapped,
                 std::function<void(const QUrl &)> onOpenUrl, OnClose onClose, QWidget *parent);

    // Marks the entry of the shown page; checked entries carry a green check.
    void showEntries(int current, const std::vector<bool> &checked);
    void showDocument(const QString &markdown);
    // Below the document, inside the right column.
    QVBoxLayout *rightColumn() const { return m_right; }
    // The back button: closes the page with no result.
    virtual void leave() { cancel(); }

private:
    QString m_prefix;
    std::vector<QWidget *> m_entries;
    QTextBrowser *m_document = nullptr;
    QVBoxLayout *m_right = nullptr;
    QPushButton *m_back = nullptr;
};

// The text of a Markdown resource, "" when it cannot be read.
QString readMarkdownResource(const QString &path);

} // namespace tavrel
