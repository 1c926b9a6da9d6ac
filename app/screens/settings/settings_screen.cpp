/*
 * Builds the settings page once, as four cards in a scroll area, and afterwards changes just the
 * version text and which buttons are enabled. The card builders create their buttons through
 * textButton or link, which record each button with an availability test in m_bound. apply stores
 * a new view model and reruns those tests, while a click works from the view model stored at that
 * moment. The buttons start disabled and stay so until the first apply.
 */
#include "app/screens/settings/settings_screen.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/settings/mailto_link.h"
#include "app/screens/settings/settings_card.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

namespace tavrel {

namespace {

// One button of the Legal card. The name completes the button's object name, so "eula" gives
// "settings.eula"; the title is both the caption and the first argument of onShowMarkdown, and the
// resource path is the second.
struct LegalDocument
{
    const char *name;
    const char *title;
    const char *resource;
};

// The order here is the order of the buttons in the row, with View Licenses after them.
constexpr LegalDocument kLegalDocuments[] = {
    {"eula", "EULA", ":/tavrel/legal/eula_v1.md"},
    {"terms", "Terms and Conditions", ":/tavrel/legal/terms_and_conditions_v1.md"},
    {"privacy", "Privacy Policy", ":/tavrel/legal/privacy_policy_v1.md"},
};

// The row has no parent yet, so the caller must attach it with addLayout or setLayout. Attaching
// it also gives the buttons in it, which textButton creates without a parent, their parent widget.
QHBoxLayout *buttonRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

} // namespace

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settings"));
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new SettingsCard(QStringLiteral("Version"), versionCard(), list));
    column->addWidget(new SettingsCard(QStringLiteral("Contact and Support"), contactCard(), list));
    column->addWidget(new SettingsCard(QStringLiteral("Legal"), legalCard(), list));
    column->addWidget(new SettingsCard(QStringLiteral("Diagnostics"), diagnosticsCard(), list));
    // Takes the spare height of a tall window, so the cards stay together at the top.
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, and scrolling starts once it needs more height than
    // the viewport has.
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}

// Sets m_version, which apply uses without a null test, so the constructor has to build this card.
QWidget *SettingsScreen::versionCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_version = controls::themedLabel({}, QStringLiteral("settings.version"),
                                      theme::TextStyle::bodyLarge, content);
    m_version->setIndent(8);
    column->addWidget(m_version);
    column->addSpacing(16);
    QHBoxLayout *row = buttonRow();
    // The first lambda calls its callback untested, because textButton's click handler runs it
    // after the second lambda has found that callback set. The other buttons follow the same
    // pattern.
    row->addWidget(textButton(
        QStringLiteral("settings.checkForUpdates"), QStringLiteral("Check for Updates"),
        [](const SettingsScreenViewModel &vm) { vm.onCheckForUpdates(); },
        [](const SettingsScreenViewModel &vm) { return bool(vm.onCheckForUpdates); }));
    row->addWidget(textButton(
        QStringLiteral("settings.changeNotes"), QStringLiteral("Change Notes"),
        [](const SettingsScreenViewModel &vm) { vm.onShowChangeNotes(); },
        [](const SettingsScreenViewModel &vm) { return bool(vm.onShowChangeNotes); }));
    row->addStretch();
    column->addLayout(row);
    return content;
}

QWidget *SettingsScreen::contactCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adds a caption, the control under it and, except after the last pair, a gap of 24. The left
    // alignment keeps a button at its own width instead of stretching it across the card.
    const auto pair = [&](const QString &label, QWidget *linkWidget, bool last = false) {
        column->addWidget(controls::themedLabel(label, {}, theme::TextStyle::bodyMedium, content));
        column->addWidget(linkWidget, 0, Qt::AlignLeft);
        if (!last)
            column->addSpacing(24);
    };
    // One constant gives both the link's text and its target. The lambda below keeps its own copy,
    // as it runs after this method has returned.
    const QString website = QString::fromLatin1(kMakerWebsite);
    pair(QStringLiteral("Visit us at"),
         link(QStringLiteral("settings.website"), website, [website] { return QUrl(website); }));
    pair(QStringLiteral("Feature requests or feedback"),
         link(QStringLiteral("settings.feedback"), QString::fromLatin1(kFeedbackAddress), [] {
             // The empty body still leaves "&body=" at the end of the link, with nothing after it.
             return mailtoUrl(QString::fromLatin1(kFeedbackAddress),
                              QStringLiteral("Tavrel Orvant Feedback"), QString());
         }));
    pair(QStringLiteral("Support and Help"),
         link(QStringLiteral("settings.support"), QString::fromLatin1(kSupportAddress), [this] {
             // Put together at the click, so the mail carries the version from the latest apply.
             // While this card is being built, m_viewModel has not been filled yet.
             return mailtoUrl(QString::fromLatin1(kSupportAddress),
                              QStringLiteral("Tavrel Orvant Support"),
                              diagnosticsMailBody(QSysInfo::prettyProductName(),
                                                  QString::fromStdString(m_viewModel.version)));
         }));
    // Depends on onHelp and not on onOpenUrl, so it can be enabled while the links above are
    // disabled.
    QPushButton *view = textButton(
        QStringLiteral("settings.referenceGuide"), QStringLiteral("View"),
        [](const SettingsScreenViewModel &vm) { vm.onHelp(); },
        [](const SettingsScreenViewModel &vm) { return bool(vm.onHelp); });
    pair(QStringLiteral("Reference Guide"), view, true);
    return content;
}

QWidget *SettingsScreen::legalCard()
{
    auto *content = new QWidget;
    QHBoxLayout *row = buttonRow();
    content->setLayout(row);
    for (const LegalDocument &document : kLegalDocuments) {
        const QString title = QString::fromLatin1(document.title);
        const QString resource = QString::fromLatin1(document.resource);
        // The lambda copies title and resource, since both strings end with this pass of the loop.
        // The documents share one callback, so their buttons are enabled and disabled together.
        row->addWidget(textButton(
            QStringLiteral("settings.") + QLatin1String(document.name), title,
            [title, resource](const SettingsScreenViewModel &vm) {
                vm.onShowMarkdown(title, resource);
            },
            [](const SettingsScreenViewModel &vm) { return bool(vm.onShowMarkdown); }));
    }
    row->addWidget(textButton(
        QStringLiteral("settings.licenses"), QStringLiteral("View Licenses"),
        [](const SettingsScreenViewModel &vm) { vm.onViewLicenses(); },
        [](const SettingsScreenViewModel &vm) { return bool(vm.onViewLicenses); }));
    row->addStretch();
    return content;
}

QWidget *SettingsScreen::diagnosticsCard()
{
    auto *content = new QWidget;
    QHBoxLayout *row = buttonRow();
    content->setLayout(row);
    row->addWidget(textButton(
        QStringLiteral("settings.saveLogs"), QStringLiteral("Save Diagnostic Logs"),
        [](const SettingsScreenViewModel &vm) { vm.onSaveDiagnosticLogs(); },
        [](const SettingsScreenViewModel &vm) { return bool(vm.onSaveDiagnosticLogs); }));
    row->addStretch();
    return content;
}

QPushButton *
SettingsScreen::textButton(const QString &name, const QString &text,
                           std::function<void(const SettingsScreenViewModel &)> run,
                           std::function<bool(const SettingsScreenViewModel &)> available)
{
    QPushButton *button = controls::themedButton(text, name, theme::ButtonVariant::text, nullptr);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, name, run, available] {
        // A copy: the callback may apply a new view model while it runs.
        const SettingsScreenViewModel viewModel = m_viewModel;
        // Tested again at the click, on the same copy that run receives, so the callback that run
        // calls is the one just found set.
        if (available(viewModel))
            controls::callGuarded(name.toStdString(), [&] { run(viewModel); });
    });
    // The move has to come after connect, whose handler took its own copy of available.
    m_bound.push_back({button, std::move(available)});
    return button;
}

// url is called at each click and not here, which lets an address depend on the view model of that
// moment.
QPushButton *SettingsScreen::link(const QString &name, const QString &text,
                                  std::function<QUrl()> url)
{
    QPushButton *button = textButton(
        name, text,
        [url = std::move(url)](const SettingsScreenViewModel &vm) { vm.onOpenUrl(url()); },
        [](const SettingsScreenViewModel &vm) { return bool(vm.onOpenUrl); });
    button->setCursor(Qt::PointingHandCursor);
    theme::setTextColor(button, theme::TextColor::primary);
    return button;
}

void SettingsScreen::apply(const SettingsScreenViewModel &viewModel)
{
    // Stored before the tests below, which read m_viewModel.
    m_viewModel = viewModel;
    const QString version = QString::fromStdString(viewModel.version);
    if (m_version->text() != version)
        m_version->setText(version);
    // Works in both directions: a button whose callback is empty in the new view model is disabled
    // again.
    for (const Bound &bound : m_bound)
        bound.button->setEnabled(bound.available(m_viewModel));
}

} // namespace tavrel
