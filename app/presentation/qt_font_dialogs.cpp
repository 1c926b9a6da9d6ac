/*
 * Puts the font dialogs on one fixed-size frame and opens them as cards on the window's dialog
 * host. The frame stacks heading, message and buttons, and its buttons finish the card with true
 * or false. A show method hands showDialogCard a builder, which makes the card around the onClose
 * it receives, and returns the future of the answer. setHost() supplies the host those calls use.
 */
#include "app/presentation/qt_font_dialogs.h"

#include "app/presentation/dialog_button_row.h"
#include "app/services/dialog_card_push.h"
#include "core/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace tavrel {

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 175;
constexpr int kFontDialogInset = 16;

} // namespace

// A bool inside an optional keeps three outcomes apart: affirmative gives true, negative gives
// false, and a dismissed card gives no value.
FontDialogCard::FontDialogCard(const QString &prefix, const std::string &title,
                               const std::string &message, const std::string &affirmative,
                               const std::string &negative, OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    setObjectName(prefix);
    // Less the inset of 16 on each side, 368 by 143 is left for the parts.
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kFontDialogInset, kFontDialogInset, kFontDialogInset,
                               kFontDialogInset);
    column->setSpacing(0);
    column->addWidget(setup_dialog::headline(title, prefix + ".title", this));
    m_message = setup_dialog::smallBody(message, prefix + ".message", this);
    theme::setTextStyle(m_message, theme::TextStyle::bodyLarge);
    m_message->setAlignment(Qt::AlignCenter);
    // Stretch 1 hands the message the height that the heading and buttons leave over, which holds
    // the buttons at the bottom edge.
    column->addWidget(m_message, 1);
    // The callbacks capture this; the row is a child of the card and is destroyed with it.
    m_buttons = new DialogButtonRow(
        {affirmative, negative, [this] { finish(true); }, [this] { finish(false); }}, prefix, this);
    column->addWidget(m_buttons);
}

RemoveFontsDialog::RemoveFontsDialog(bool plural, OnClose onClose, QWidget *parent)
    : FontDialogCard("dialog.removeFonts", plural ? "Delete Fonts" : "Delete Font",
                     plural ? "Are you sure you want to delete these fonts?"
                            : "Are you sure you want to delete this font?",
                     "Delete", "Cancel", std::move(onClose), parent)
{}

// The empty negative text leaves "Okay" alone, so the answer is true or, after a dismissal, none.
FontImportErrorDialog::FontImportErrorDialog(const std::string &message, OnClose onClose,
                                             QWidget *parent)
    : FontDialogCard("dialog.fontImportError", "Font Loading Error", message, "Okay", {},
                     std::move(onClose), parent)
{}

void QtFontDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<bool>> QtFontDialogs::showFontImportErrorDialog(std::string message)
{
    return showDialogCard<bool>(m_host, [&](auto onClose) {
        // message is captured by reference, so the builder must run before this call returns.
        return new FontImportErrorDialog(message, std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtFontDialogs::showRemoveFontsDialog(bool plural)
{
    return showDialogCard<bool>(
        m_host, [&](auto onClose) { return new RemoveFontsDialog(plural, std::move(onClose)); });
}

} // namespace tavrel
