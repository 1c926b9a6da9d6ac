#pragma once

#include "app/presentation/setup_dialog_card.h"
#include "app/services/font_dialogs.h"

#include <QPointer>

#include <string>

class QLabel;

namespace tavrel {

class DialogButtonRow;
class DialogHost;

// The frame of the font dialogs: exactly 400 by 175, the heading, the centred message filling
// the middle and the closing buttons. The card is named prefix; its parts prefix + ".title",
// ".message", ".affirmative" and ".negative".
class FontDialogCard : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    QLabel *message() const { return m_message; }
    DialogButtonRow *buttons() const { return m_buttons; }

protected:
    // An empty negative text leaves that button out.
    FontDialogCard(const QString &prefix, const std::string &title, const std::string &message,
                   const std::string &affirmative, const std::string &negative, OnClose onClose,
                   QWidget *parent);

private:
    QLabel *m_message = nullptr;
    DialogButtonRow *m_buttons = nullptr;
};

// Asks before the selected fonts are deleted. Named "dialog.removeFonts".
class RemoveFontsDialog final : public FontDialogCard
{
    Q_OBJECT

public:
    RemoveFontsDialog(bool plural, OnClose onClose, QWidget *parent = nullptr);
};

// Tells why a font was not imported; only "Okay". Named "dialog.fontImportError".
class FontImportErrorDialog final : public FontDialogCard
{
    Q_OBJECT

public:
    FontImportErrorDialog(const std::string &message, OnClose onClose, QWidget *parent = nullptr);
};

// The font dialogs as cards of the window's dialog host, dismissed by a press outside them or
// Escape, with no result.
class QtFontDialogs final : public FontDialogs
{
public:
    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    QFuture<std::optional<bool>> showFontImportErrorDialog(std::string message) override;
    QFuture<std::optional<bool>> showRemoveFontsDialog(bool plural) override;

private:
    QPointer<DialogHost> m_host;
};

} // namespace tavrel
