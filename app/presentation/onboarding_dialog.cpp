/*
 * Holds the agreement's pages, the question asked before declining and the change log viewer. In
 * the agreement, m_pageIndex and m_ticked are the whole state: the checkbox writes to m_ticked,
 * showPage redraws the controls from both, and goOn moves to the next page or finishes after the
 * last. The text is set apart from that, by showDocument, so a page change needs both calls. The
 * back arrow's way out is leave, which may first wait for an answer.
 */
#include "app/presentation/onboarding_dialog.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "core/theme/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace tavrel {

namespace {

// Indexed by page, in the same order as the titles given to DocumentPage and the keys of
// checkboxLabels. A change of order must be made in all three, or a checkbox would name another
// document than the one shown.
constexpr std::array<const char *, OnboardingDialog::kPageCount> kLegalResources{
    ":/tavrel/legal/privacy_policy_v1.md",
    ":/tavrel/legal/eula_v1.md",
    ":/tavrel/legal/terms_and_conditions_v1.md",
};

// Returns the same map on each call, which showPage relies on when it compares an iterator from
// one call with end() from another.
const std::map<int, QString> &checkboxLabels()
{
    static const std::map<int, QString> labels{
        {0, QStringLiteral("I have read and agree to the Privacy Policy")},
        {1, QStringLiteral("I have read and agree to the End User License Agreement")},
        {2, QStringLiteral("I have read and agree to the Terms and Conditions")},
    };
    return labels;
}

} // namespace

OnboardingDialog::OnboardingDialog(OnClose onClose, AskToLeave askToLeave, QWidget *parent)
    : DocumentPage(QStringLiteral("dialog.onboarding"), QStringLiteral("A few things first..."),
                   {QStringLiteral("Privacy Policy"), QStringLiteral("EULA"),
                    QStringLiteral("Terms and Conditions")},
                   224, {}, nullptr, std::move(onClose), parent),
      m_askToLeave(std::move(askToLeave))
{
    // The texts are read once here, so going on to a page only picks another string.
    for (int i = 0; i < kPageCount; ++i)
        m_documents[std::size_t(i)] =
            readMarkdownResource(QString::fromLatin1(kLegalResources[std::size_t(i)]));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dialog.onboarding.bar"));
    // A plain child widget does not paint its palette's Window colour unless it is told to fill
    // its background.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, theme::colors().surface);
    bar->setPalette(palette);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    row->addStretch();
    m_tick = new QCheckBox(bar);
    m_tick->setObjectName(QStringLiteral("dialog.onboarding.tick"));
    row->addWidget(m_tick);
    row->addSpacing(16);
    m_next =
        controls::themedButton(QStringLiteral("Next"), QStringLiteral("dialog.onboarding.next"),
                               theme::ButtonVariant::raised, bar);
    row->addWidget(m_next);
    rightColumn()->addWidget(bar);
    // The back arrow, which declines, comes last: a disabled "Next" must not hand the first Tab
    // to it.
    setTabOrder(m_tick, m_next);
    setTabOrder(m_next, document());
    setTabOrder(document(), back());

    // Only the user's own toggles arrive here, since showPage blocks the signal while it sets the
    // box. Unticking is stored too, and disables "Next" again.
    connect(m_tick, &QCheckBox::toggled, this, [this](bool ticked) {
        m_ticked[m_pageIndex] = ticked;
        showPage();
    });
    connect(m_next, &QPushButton::clicked, this, [this] { goOn(); });
    showPage();
    showDocument(m_documents[0]);
}

QWidget *OnboardingDialog::firstFocus() const
{
    return m_tick;
}

// With a question to ask, the dialog closes only on a clear yes. m_asking keeps a second press of
// the back arrow from asking again while the first question is open.
void OnboardingDialog::leave()
{
    if (!m_askToLeave) {
        cancel();
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    // Taking the future rather than its value makes this run after a failure as well, so m_asking
    // is reset and the arrow works again. With this as context, it is not run once the dialog is
    // gone.
    m_askToLeave().then(this, [this](QFuture<std::optional<bool>> done) {
        m_asking = false;
        controls::callGuarded("Leaving the agreement failed", [&] {
            // An empty answer and false both differ from true, so either one keeps the agreement
            // open. A failed question rethrows here, inside the guard.
            if (done.result() == true)
                cancel();
        });
    });
}

// Brings the checkbox, "Next" and the entries in line with m_ticked for the current page. A page
// without an entry counts as not ticked.
void OnboardingDialog::showPage()
{
    const auto found = m_ticked.find(m_pageIndex);
    const bool ticked = found != m_ticked.end() && found->second == true;
    const auto label = checkboxLabels().find(m_pageIndex);
    m_tick->setText(label != checkboxLabels().end() ? label->second : QStringLiteral("I agree"));
    {
        // Without the blocker, moving from a ticked page to a new one would emit toggled, which
        // writes to m_ticked and calls showPage again from within itself.
        const QSignalBlocker quiet(m_tick);
        m_tick->setChecked(ticked);
    }
    m_next->setEnabled(ticked);
    // One flag per page, in page order: with only the first page ticked this is true, false,
    // false.
    std::vector<bool> checked;
    for (int i = 0; i < kPageCount; ++i) {
        const auto entry = m_ticked.find(i);
        checked.push_back(entry != m_ticked.end() && entry->second == true);
    }
    showEntries(m_pageIndex, checked);
}

// m_pageIndex only ever grows, from 0 to 2. On page 2, the last of three, a ticked box finishes
// the dialog with true instead of moving on.
void OnboardingDialog::goOn()
{
    const auto found = m_ticked.find(m_pageIndex);
    // Repeats the condition that enables "Next", so the step itself holds to the rule and not just
    // the button's state.
    if (found == m_ticked.end() || found->second != true)
        return;
    if (m_pageIndex == kPageCount - 1) {
        finish(true);
        return;
    }
    ++m_pageIndex;
    // Before "Next" is disabled for the new page: Qt would hand its focus on along the chain, to
    // the back arrow, where a second Space declines.
    m_tick->setFocus(Qt::OtherFocusReason);
    showPage();
    showDocument(m_documents[std::size_t(m_pageIndex)]);
}

DeclineAgreementDialog::DeclineAgreementDialog(OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    const QString prefix = QStringLiteral("dialog.declineAgreement");
    setObjectName(prefix);
    QLabel *text =
        setup_dialog::smallBody("Orvant can only be used once you agree. Do you want to close it?",
                                prefix + QStringLiteral(".content"), this);
    theme::setTextStyle(text, theme::TextStyle::bodyMedium);
    QPushButton *stay =
        setup_dialog::textButton("Cancel", prefix + QStringLiteral(".cancel"), this);
    QPushButton *close = setup_dialog::textButton("Close", prefix + QStringLiteral(".close"), this);
    setup_dialog::layOutAlert(this, "Close Orvant", text, {stay, close}, prefix);
    // Both buttons merely report an answer; closing the program is left to whoever receives it.
    connect(stay, &QPushButton::clicked, this, [this] { finish(false); });
    connect(close, &QPushButton::clicked, this, [this] { finish(true); });
}

// The page callback is handed to the base before m_latest and m_previous are built, so it must not
// run until construction is over. The first page is therefore shown from the body.
ChangelogViewer::ChangelogViewer(std::function<void(const QUrl &)> onOpenUrl, OnClose onClose,
                                 QWidget *parent)
    : DocumentPage(
          QStringLiteral("dialog.changeLog"), QStringLiteral("Change Log"),
          {QStringLiteral("Latest"), QStringLiteral("Previous")}, 200,
          [this](int page) { showPage(page); }, std::move(onOpenUrl), std::move(onClose), parent),
      m_latest(readMarkdownResource(QStringLiteral(":/tavrel/change_log/latest.md"))),
      m_previous(readMarkdownResource(QStringLiteral(":/tavrel/change_log/previous.md")))
{
    showPage(0);
}

void ChangelogViewer::showPage(int page)
{
    // Page 0 is the latest notes and any other index the previous ones. The empty list passed
    // below means that no entry is marked as checked.
    m_latestShown = page == 0;
    showEntries(page, {});
    showDocument(m_latestShown ? m_latest : m_previous);
}

} // namespace tavrel
