/*
 * Puts alerts and the font loading dialog on the dialog host as cards and returns their answers as
 * futures. The card is built and pushed first; the handle from push() then goes into the callbacks
 * that close it. The callbacks share one OutcomePromise, so the first answer counts and, if the
 * last of them is released with none given, the future finishes with nullopt. Without a host
 * nothing is built and the future is finished from the start.
 */
#include "app/services/qt_app_dialogs.h"

#include "app/services/dialog_card.h"
#include "app/services/dialog_host.h"
#include "app/services/loading_fonts_dialog.h"
#include "app/services/outcome_promise.h"
#include "app/services/service_look.h"
#include "app/services/services_log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kAlertMinimumWidth = 280;
constexpr int kAlertMaximumWidth = 560;

QLabel *alertLabel(const std::string &text, const QString &name, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Alerts quote show and file names.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setText(QString::fromStdString(text));
    return label;
}

} // namespace

// The clock and the storage are borrowed and must outlive this object.
QtAppDialogs::QtAppDialogs(Clock &clock, Storage *storage,
                           std::chrono::milliseconds loadingFontsMinimum)
    : m_clock(clock), m_storage(storage), m_loadingFontsMinimum(loadingFontsMinimum)
{}

void QtAppDialogs::setHost(DialogHost *host)
{
    // m_host turns null by itself when the host is destroyed, so later calls take the path without
    // a host.
    m_host = host;
}

QFuture<std::optional<int>> QtAppDialogs::showAlert(AlertContent alert)
{
    if (!m_host)
        return finishedFuture<std::optional<int>>();

    auto outcome = std::make_shared<OutcomePromise<std::optional<int>>>();
    auto *card = new DialogCard;
    card->setObjectName("dialog.alert");
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 16, 8);
    column->setSpacing(0);
    if (!alert.title.empty()) {
        QLabel *title =
            alertLabel(alert.title, "dialog.alert.title", service_look::dialogTitleFont(), card);
        title->setProperty("textStyle", "headlineSmall");
        column->addWidget(title);
        column->addSpacing(16);
    }
    QLabel *text = alertLabel(alert.text, "dialog.alert.text", service_look::bodyFont(), card);
    text->setProperty("textStyle", "bodyMedium");
    column->addWidget(text);
    column->addSpacing(24);

    // Our own row: a button box would reorder the buttons by desktop.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    std::vector<QPushButton *> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        auto *button = new QPushButton(QString::fromStdString(alert.buttons[i]), card);
        button->setObjectName(QString("dialog.alert.button%1").arg(i));
        button->setAutoDefault(false);
        button->setFlat(true);
        button->setProperty("variant", "text");
        row->addWidget(button);
        buttons.push_back(button);
    }
    column->addLayout(row);

    // As wide as the text runs on one line, within the alert's bounds; wrapped labels alone
    // would ask for a narrow card.
    const QMargins margins = column->contentsMargins();
    int textWidth = text->fontMetrics().horizontalAdvance(text->text());
    if (QLabel *title = card->findChild<QLabel *>("dialog.alert.title"))
        textWidth = std::max(textWidth, title->fontMetrics().horizontalAdvance(title->text()));
    const int wanted =
        std::max(textWidth, row->sizeHint().width()) + margins.left() + margins.right();
    // The side margins add 24 + 16 = 40. Where the text is the widest part, 300 asks for 340, 100
    // is held at the minimum of 280, and 900 stops at 560 and wraps.
    card->setMinimumWidth(std::clamp(wanted, kAlertMinimumWidth, kAlertMaximumWidth));
    card->setMaximumWidth(kAlertMaximumWidth);

    DialogCardOptions options;
    options.dismissible = alert.barrierDismissible;
    options.onDismissed = [outcome] { outcome->finish(std::nullopt); };
    // A question Escape cannot dismiss takes it as its first answer, the safe one ("Cancel",
    // "No") the focus starts on; an alert with one button leaves Escape alone.
    if (!alert.barrierDismissible && buttons.size() > 1) {
        // click() goes through the clicked connection made below, so Escape gives answer 0 just as
        // the button would. The QPointer covers a button already destroyed.
        QPointer<QPushButton> safe = buttons.front();
        options.onEscape = [safe] {
            if (safe)
                safe->click();
        };
    }
    std::shared_ptr<OpenDialog> handle = m_host->push(card, std::move(options));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The answer is the button's index in alert.buttons: the second gives 1. It is given
        // before close(), so a dismissal set off by closing could no longer replace it with
        // nullopt.
        QObject::connect(buttons[i], &QPushButton::clicked, card, [outcome, handle, i] {
            runGuarded("Closing an alert failed", [&] {
                outcome->finish(int(i));
                handle->close();
            });
        });
    }
    return outcome->future();
}

QFuture<std::optional<LoadingFontsDialogResult>>
QtAppDialogs::showLoadingFontsDialog(std::vector<FontModel> fonts)
{
    if (!m_host)
        return finishedFuture<std::optional<LoadingFontsDialogResult>>();

    auto outcome = std::make_shared<OutcomePromise<std::optional<LoadingFontsDialogResult>>>();
    auto *dialog =
        new LoadingFontsDialog(m_clock, m_loadingFontsMinimum, m_storage, std::move(fonts));
    std::shared_ptr<OpenDialog> handle = m_host->push(dialog);
    // The dialog starts after push() because its callback needs the handle. The callback closes
    // the card first and then finishes the future, so the waiting caller hears of it after that.
    // An error reaches the caller as the future's exception.
    dialog->start([outcome, handle](LoadingFontsDialogResult result, std::exception_ptr error) {
        handle->close();
        if (error)
            outcome->fail(std::move(error));
        else
            outcome->finish(std::move(result));
    });
    return outcome->future();
}

} // namespace tavrel
