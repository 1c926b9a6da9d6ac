/*
 * Runs the start screen as a stack of pages: a busy bar first, then the start buttons, or a
 * failure message with a Quit button. The first paint queues finishAfterFirstFrame, which brings
 * in the remaining fonts and the icons and emits firstFrameShown. setReady calls it as well, in
 * case it has not run yet, and then fades the buttons in. The flags m_finishQueued, m_finished and
 * m_ready keep these steps from happening twice. The view model's callbacks are fixed at
 * construction.
 */
#include "app/screens/splash/splash_screen.h"

#include "app/controls/focus_return.h"
#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/splash/relative_time.h"
#include "app/shortcut_activators/return_key.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr const char *kLegalLine = "© 2026 Tavrel Orvant. All rights reserved.";

// Makes a button whose callback stays the same for its whole life; an empty one leaves it disabled
// for good. The callback is tested before it is moved into the click handler, since a moved-from
// function can no longer be relied on.
QPushButton *button(const QString &text, const QString &name, theme::ButtonVariant variant,
                    std::function<void()> callback, QWidget *parent)
{
    QPushButton *result = controls::themedButton(text, name, variant, parent);
    result->setEnabled(bool(callback));
    QObject::connect(result, &QPushButton::clicked, result, [callback = std::move(callback)] {
        controls::callGuarded("A start button failed", callback);
    });
    return result;
}

} // namespace

QString unsavedShowFinding(const std::string &fileName, const std::string &ago)
{
    if (fileName.empty())
        return QStringLiteral("An unsaved, untitled showfile was found from ") +
               QString::fromStdString(ago);
    // Both values go in with a single arg call, so a "%2" inside a file name stays as it is.
    // Chained calls would replace it with the time.
    return QStringLiteral("An unsaved showfile called \"%1\" was found from %2.")
        .arg(QString::fromStdString(fileName), QString::fromStdString(ago));
}

SplashScreen::SplashScreen(SplashScreenViewModel viewModel, std::function<QDateTime()> now,
                           QWidget *parent)
    : QWidget(parent), m_viewModel(std::move(viewModel)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("splash"));
    setAutoFillBackground(true);

    auto *title = controls::themedLabel(QStringLiteral("Tavrel"), QStringLiteral("splash.title"),
                                        theme::TextStyle::displayLarge, this);
    auto *legal =
        controls::themedLabel(QString::fromUtf8(kLegalLine), QStringLiteral("splash.legal"),
                              theme::TextStyle::bodySmall, this);
    auto *subtitle =
        controls::themedLabel(QStringLiteral("Orvant"), QStringLiteral("splash.subtitle"),
                              theme::TextStyle::headlineSmall, this);

    auto *throbber = new QProgressBar(this);
    throbber->setObjectName(QStringLiteral("splash.throbber"));
    // An empty range makes the bar a busy indicator, as the progress of loading is not measured.
    throbber->setRange(0, 0);
    throbber->setTextVisible(false);
    throbber->setFixedHeight(4);
    m_throbber = throbber;
    // Needs m_viewModel, which the initialiser list has already filled, because the buttons take
    // their callbacks from it.
    m_buttons = buildButtons();

    auto *fadeHolder = new QWidget(this);
    // The stack's size hint covers its largest page, hidden ones included, so changing from the
    // bar to the buttons does not by itself shift the subtitle.
    m_fade = new QStackedLayout(fadeHolder);
    m_fade->setContentsMargins(0, 0, 0, 0);
    m_fade->addWidget(m_throbber);
    m_fade->addWidget(m_buttons);
    m_fade->setCurrentWidget(m_throbber);

    auto *centre = new QVBoxLayout;
    centre->setSpacing(0);
    centre->addStretch();
    centre->addWidget(subtitle, 0, Qt::AlignHCenter);
    centre->addSpacing(24);
    centre->addWidget(fadeHolder, 0, Qt::AlignHCenter);
    centre->addStretch();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 16);
    page->setSpacing(0);
    page->addWidget(title, 0, Qt::AlignLeft | Qt::AlignTop);
    // The centre takes all the spare height, which pushes the title to the top and the legal line
    // to the bottom.
    page->addLayout(centre, 1);
    page->addWidget(legal, 0, Qt::AlignRight | Qt::AlignBottom);
}

// Builds the page that setReady fades in. It keeps pointers to the buttons needed later: New Show
// for the focus, the demo and Lumenos buttons for their icons.
QWidget *SplashScreen::buildButtons()
{
    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("splash.buttons"));
    auto *column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *files = new QHBoxLayout;
    files->setContentsMargins(24, 24, 24, 24);
    files->setSpacing(24);
    m_newShowButton = button(QStringLiteral("New Show"), QStringLiteral("splash.newShow"),
                             theme::ButtonVariant::outlined, m_viewModel.onNewShow, buttons);
    files->addWidget(m_newShowButton);
    files->addWidget(button(QStringLiteral("Open Show"), QStringLiteral("splash.openShow"),
                            theme::ButtonVariant::outlined, m_viewModel.onOpenShow, buttons));
    column->addLayout(files);

    // Their icons come after the first frame.
    m_demoButton = button(QStringLiteral("Open Demo Show"), QStringLiteral("splash.openDemoShow"),
                          theme::ButtonVariant::text, m_viewModel.onOpenDemoShow, buttons);
    column->addSpacing(16);
    column->addWidget(m_demoButton, 0, Qt::AlignHCenter);

    m_lumenosButton =
        button(QStringLiteral("Manage Lumenos"), QStringLiteral("splash.manageLumenos"),
               theme::ButtonVariant::text, m_viewModel.onManageLumenos, buttons);
    column->addSpacing(8);
    column->addWidget(m_lumenosButton, 0, Qt::AlignHCenter);

    m_recovery = buildRecoveryCard();
    column->addWidget(m_recovery, 0, Qt::AlignHCenter);
    // An explicit hide keeps the card hidden when the page around it is shown, until
    // showUnsavedShow asks for it.
    m_recovery->hide();
    return buttons;
}

QWidget *SplashScreen::buildRecoveryCard()
{
    // The gap above the card goes with it, so a hidden card leaves none.
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("splash.recovery"));
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 16, 0, 0);
    auto *card = new QFrame(holder);
    card->setObjectName(QStringLiteral("splash.recovery.card"));
    card->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(card);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_finding = controls::themedLabel({}, QStringLiteral("splash.recovery.finding"),
                                      theme::TextStyle::bodyMedium, card);
    column->addWidget(m_finding);
    column->addWidget(controls::themedLabel(QStringLiteral("Would you like to recover this file?"),
                                            QStringLiteral("splash.recovery.question"),
                                            theme::TextStyle::bodyMedium, card));
    column->addWidget(
        button(
            QStringLiteral("Recover"), QStringLiteral("splash.recover"), theme::ButtonVariant::text,
            [this] {
                // The lambda given to button() is never empty, so a missing onRecoverShow is
                // tested here, at the click. A backup without a name is recovered as "Untitled".
                if (m_viewModel.onRecoverShow)
                    m_viewModel.onRecoverShow(m_unsaved.fileName.empty() ? std::string("Untitled")
                                                                         : m_unsaved.fileName);
            },
            card),
        0, Qt::AlignLeft);
    return holder;
}

// May come before setReady: the card is then marked as shown and appears together with the buttons
// page. A later call replaces both the manifest and the text.
void SplashScreen::showUnsavedShow(const ManifestModel &manifest)
{
    // Kept for the Recover button, which reads the file name from it at the click.
    m_unsaved = manifest;
    const QDateTime modified =
        QDateTime::fromString(QString::fromStdString(manifest.modified), Qt::ISODateWithMs);
    // A modification time that cannot be parsed counts as 0 seconds and reads "a moment ago". One
    // from five minutes back gives 300 seconds, hence "5 minutes ago".
    const auto elapsed = std::chrono::seconds(modified.isValid() ? modified.secsTo(m_now()) : 0);
    m_finding->setText(unsavedShowFinding(manifest.fileName, timeAgo(elapsed)));
    m_recovery->show();
}

void SplashScreen::showLoadFailure(const QString &message, std::function<void()> onQuit)
{
    auto *failure = new QWidget(this);
    failure->setObjectName(QStringLiteral("splash.failure"));
    auto *column = new QVBoxLayout(failure);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QLabel *text = controls::themedLabel(
        QStringLiteral("Tavrel could not finish starting: ") + message,
        QStringLiteral("splash.failure.message"), theme::TextStyle::bodyMedium, failure);
    // The message can be of any length, so it wraps instead of widening the window.
    text->setWordWrap(true);
    theme::setTextColor(text, theme::TextColor::error);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(button(QStringLiteral("Quit"), QStringLiteral("splash.quit"),
                             theme::ButtonVariant::outlined, std::move(onQuit), failure),
                      0, Qt::AlignHCenter);
    m_fade->addWidget(failure);
    // Adding a page to a stack that already has one does not show it, so the change is made here,
    // at once and without a fade.
    m_fade->setCurrentWidget(failure);
}

// Reached from the timer that the first paint starts and from setReady; whichever comes first does
// the work and the other returns at the guard.
void SplashScreen::finishAfterFirstFrame()
{
    if (m_finished)
        return;
    // Set before the signal goes out, so a slot that calls setReady does not run these steps
    // again.
    m_finished = true;
    theme::registerFonts(theme::FontFaces::all);
    m_demoButton->setIcon(iconOf(icons::pets, theme::colors().primaryControl));
    m_lumenosButton->setIcon(iconOf(icons::connectedTv, theme::colors().primaryControl));
    // Emitted last, so receivers find the fonts and icons in place.
    emit firstFrameShown();
}

// Watches for the first paint and passes every event on unchanged. With this as the timer's
// context, the queued call is dropped if the screen is destroyed first.
bool SplashScreen::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_finishQueued) {
        m_finishQueued = true;
        // After this paint's frame has been flushed.
        QTimer::singleShot(0, this, &SplashScreen::finishAfterFirstFrame);
    }
    return QWidget::event(event);
}

void SplashScreen::setReady()
{
    if (m_ready)
        return;
    m_ready = true;
    // The icons have to be in before the buttons become visible.
    finishAfterFirstFrame();
    auto *effect = new QGraphicsOpacityEffect(m_buttons);
    // Transparent before the page changes, otherwise the buttons could flash at full strength
    // before the fade starts.
    effect->setOpacity(0);
    m_buttons->setGraphicsEffect(effect);
    m_fade->setCurrentWidget(m_buttons);
    focusOnArrival(m_newShowButton);
    auto *fadeIn = new QPropertyAnimation(effect, "opacity", m_buttons);
    fadeIn->setDuration(kFadeMilliseconds);
    // Slow at both ends: a quarter of the way through the opacity is 4 × 0.25³, about 0.06, and
    // halfway it is 0.5.
    fadeIn->setEasingCurve(QEasingCurve::InOutCubic);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    // Drops the effect at the end: it would keep painting the buttons through an off-screen pass.
    connect(fadeIn, &QPropertyAnimation::finished, m_buttons,
            [buttons = m_buttons] { buttons->setGraphicsEffect(nullptr); });
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}

// A key that the helper does not handle goes to QWidget, which ignores it so that the parent can
// have it.
void SplashScreen::keyPressEvent(QKeyEvent *event)
{
    if (!pressFocusedButtonOnReturn(this, event))
        QWidget::keyPressEvent(event);
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A quarter of the screen's width, so 1200 gives 300. Below a width of 4 the division gives 0,
    // and the bar keeps 1 pixel.
    m_throbber->setFixedWidth(std::max(1, width() / 4));
}

} // namespace tavrel
