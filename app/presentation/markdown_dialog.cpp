/*
 * Builds a card with an app bar over a three-page stack and fills it from an asynchronous loader.
 * The spinner page is added first, so the stack starts on it. The constructor then runs the loader
 * and gives its future to m_loading, whose finished signal leads to showLoaded, which switches to
 * the text or to the error page. An empty or throwing loader is turned into a failed future, so it
 * takes the same path as a load that fails later.
 */
#include "app/presentation/markdown_dialog.h"

#include "app/controls/spinner.h"
#include "app/controls/themed_widgets.h"
#include "core/logging/log_fallback.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace tavrel {

namespace {

constexpr int kSpinnerSize = 36;

// The layout reparents content to the box, so the box is what the stack holds as its page, not
// content itself.
QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignCenter);
    layout->addStretch();
    return box;
}

} // namespace

MarkdownDialog::MarkdownDialog(const QString &title, std::function<QFuture<QString>()> loader,
                               OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    setObjectName(QStringLiteral("dialog.markdown"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    const controls::BackAppBar appBar =
        controls::backAppBar(title, QStringLiteral("dialog.markdown"), this);
    connect(appBar.back, &QPushButton::clicked, this, [this] { cancel(); });
    page->addLayout(appBar.row);

    m_body = new QStackedWidget(this);
    auto *spinner = new Spinner(kSpinnerSize, 4, m_body);
    spinner->setObjectName(QStringLiteral("dialog.markdown.spinner"));
    m_body->addWidget(centred(spinner, m_body));
    m_error = new QLabel(QStringLiteral("An Unknown error occurred"), m_body);
    m_error->setObjectName(QStringLiteral("dialog.markdown.error"));
    m_error->setTextFormat(Qt::PlainText);
    m_body->addWidget(centred(m_error, m_body));
    m_document = new QTextBrowser(m_body);
    m_document->setObjectName(QStringLiteral("dialog.markdown.document"));
    m_document->setFrameShape(QFrame::NoFrame);
    m_document->document()->setDocumentMargin(16);
    m_document->setOpenLinks(false);
    m_document->setOpenExternalLinks(false);
    m_document->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_body->addWidget(m_document);
    page->addWidget(m_body, 1);

    // Connected before setFuture, so that a future which finishes early cannot do so unnoticed.
    connect(&m_loading, &QFutureWatcher<QString>::finished, this, [this] { showLoaded(); });
    QFuture<QString> loading;
    // A loader may throw before it has a future to return. Caught here, the exception ends on the
    // error page instead of leaving the constructor.
    try {
        loading = loader ? loader()
                         : QtFuture::makeExceptionalFuture<QString>(
                               std::make_exception_ptr(std::runtime_error("no loader")));
    } catch (...) {
        loading = QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
    m_loading.setFuture(loading);
}

QSize MarkdownDialog::sizeHint() const
{
    // As large as the window lets it be.
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

void MarkdownDialog::showLoaded()
{
    // result() rethrows what the future holds, so a failed load lands in the catch below. Nothing
    // may escape from here, as this runs inside a signal's delivery.
    try {
        const QString text = m_loading.future().result();
        m_document->setMarkdown(text);
        m_body->setCurrentWidget(m_document);
    } catch (...) {
        logSevere("A document could not be loaded", std::current_exception());
        // Index 1 is the error page, the second one added. m_error sits inside a centred box and
        // is no page of the stack, so it could not be passed to setCurrentWidget.
        m_body->setCurrentIndex(1);
    }
}

} // namespace tavrel
