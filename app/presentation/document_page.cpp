/*
 * Lays out a page with an app bar, a column of entry buttons and a Markdown view, and leaves the
 * choice of content to the derived class. A tap on an entry only reaches onEntryTapped with the
 * entry's index; the derived class answers by calling showEntries for the marks and showDocument
 * for the text. Links and the back button are likewise passed on, to onOpenUrl and the virtual
 * leave(). Until the derived class makes its first calls, no entry is marked and the document is
 * empty.
 */
#include "app/presentation/document_page.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

// Defined by the resource object; naming it links the object wherever this file is.
int qInitResources_tavrel_documents();

namespace tavrel {

namespace {

constexpr int kCheckSize = 16;
const QColor kAgreedGreen(0x4C, 0xAF, 0x50);

// Fills the widget with the surface colour. A plain QWidget does not paint its own background
// unless autoFillBackground is on, so the palette change alone would not show.
QWidget *cardColoured(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, theme::colors().surface);
    widget->setPalette(palette);
    return widget;
}

} // namespace

QString readMarkdownResource(const QString &path)
{
    // The static runs the registration once, on the first call, and it has to happen before the
    // file is opened, or the resource path might not be found.
    static const int registered = qInitResources_tavrel_documents();
    Q_UNUSED(registered);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

DocumentPage::DocumentPage(const QString &prefix, const QString &title, const QStringList &entries,
                           int entryWidth, std::function<void(int)> onEntryTapped,
                           std::function<void(const QUrl &)> onOpenUrl, OnClose onClose,
                           QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_prefix(prefix)
{
    setObjectName(prefix);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    const controls::BackAppBar appBar = controls::backAppBar(title, prefix, this);
    m_back = appBar.back;
    // Closing by accident is declining the agreement: a click or Tab only.
    m_back->setFocusPolicy(Qt::TabFocus);
    // Calls leave() at click time, so an override in a derived class is the one that runs.
    connect(m_back, &QPushButton::clicked, this,
            [this] { controls::callGuarded("Leaving a page failed", [this] { leave(); }); });
    page->addLayout(appBar.row);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *left = cardColoured(new QWidget(this));
    left->setFixedWidth(entryWidth);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 8, 0, 8);
    leftColumn->setSpacing(0);
    for (int i = 0; i < entries.size(); ++i) {
        auto *entry = new QPushButton(entries[i], left);
        entry->setObjectName(prefix + QStringLiteral(".entry%1").arg(i));
        entry->setCheckable(true);
        entry->setLayoutDirection(Qt::RightToLeft); // the check icon after the text
        theme::setButtonVariant(entry, theme::ButtonVariant::text);
        if (onEntryTapped) {
            // A checkable button toggles itself on a click, so tapping the current entry unchecks
            // it. The callback has to end in showEntries to put the mark back.
            connect(entry, &QPushButton::clicked, this, [this, i, onEntryTapped] {
                controls::callGuarded("Showing a page failed", [&] { onEntryTapped(i); });
            });
        } else {
            // Disabling the button would grey its text; these two settings shut out mouse and
            // keyboard and keep the normal look, so the column serves as a plain progress list.
            entry->setAttribute(Qt::WA_TransparentForMouseEvents);
            entry->setFocusPolicy(Qt::NoFocus);
        }
        leftColumn->addWidget(entry);
        m_entries.push_back(entry);
    }
    leftColumn->addStretch();
    body->addWidget(left);

    // Kept as a member so that a derived class can add widgets below the document. The document
    // has stretch 1 and takes the height they leave.
    m_right = new QVBoxLayout;
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(0);
    m_document = new QTextBrowser(this);
    m_document->setObjectName(prefix + ".document");
    m_document->setFrameShape(QFrame::NoFrame);
    m_document->document()->setDocumentMargin(16);
    // Without this the browser would load a clicked link itself and replace the page's document.
    // anchorClicked is still emitted, and the handler below decides.
    m_document->setOpenLinks(false);
    connect(m_document, &QTextBrowser::anchorClicked, this,
            [onOpenUrl = std::move(onOpenUrl)](const QUrl &target) {
                if (onOpenUrl && !target.isEmpty())
                    controls::callGuarded("Opening a link failed", [&] { onOpenUrl(target); });
            });
    m_right->addWidget(m_document, 1);
    body->addLayout(m_right, 1);
    page->addLayout(body, 1);
}

QSize DocumentPage::sizeHint() const
{
    // As large as the window lets it be.
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

void DocumentPage::showEntries(int current, const std::vector<bool> &checked)
{
    for (int i = 0; i < int(m_entries.size()); ++i) {
        // The cast holds because the constructor puts nothing but QPushButtons into m_entries.
        auto *entry = static_cast<QPushButton *>(m_entries[std::size_t(i)]);
        entry->setChecked(i == current);
        // checked may be shorter than the entry list; the entries beyond its end get no tick. With
        // {true} and three entries, only entry 0 is ticked, and {} ticks none.
        const bool tick = i < int(checked.size()) && checked[std::size_t(i)];
        entry->setIcon(tick ? iconOf(icons::check, kAgreedGreen, kCheckSize) : QIcon());
    }
}

void DocumentPage::showDocument(const QString &markdown)
{
    m_document->setMarkdown(markdown);
    // A new document starts at its top, not at the scroll position of the one before.
    m_document->verticalScrollBar()->setValue(0);
}

} // namespace tavrel
