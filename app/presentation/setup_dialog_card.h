#pragma once

#include "app/services/dialog_card.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel {

// A dialog card of the show setup that closes once with its outcome: a value (or an explicit
// false) from its buttons, nullopt from "Cancel" or dismiss(). Its owner takes it off the screen
// when onClose runs.
template <class R> class SetupDialogCard : public DialogCard
{
public:
    using Result = R;
    using OnClose = std::function<void(std::optional<R>)>;

    explicit SetupDialogCard(OnClose onClose, QWidget *parent = nullptr)
        : DialogCard(parent), m_onClose(std::move(onClose))
    {}

    // The barrier or Escape closed it.
    void dismiss() { cancel(); }
    bool isClosed() const { return m_closed; }

    // A card that fills its maximum size when the window leaves room for it.
    QSize sizeHint() const override
    {
        return m_fillsMaximum ? maximumSize() : DialogCard::sizeHint();
    }
    int heightForWidth(int width) const override
    {
        return m_fillsMaximum ? maximumHeight() : DialogCard::heightForWidth(width);
    }

protected:
    void fillMaximumSize(QSize size)
    {
        setMaximumSize(size);
        m_fillsMaximum = true;
    }

    void finish(R value)
    {
        if (markClosed())
            m_onClose(std::optional<R>(std::move(value)));
    }
    // Closes it with no result ("Cancel", or dismissed).
    void cancel()
    {
        if (markClosed())
            m_onClose(std::nullopt);
    }

private:
    bool markClosed()
    {
        if (m_closed)
            return false;
        m_closed = true;
        return bool(m_onClose);
    }

    OnClose m_onClose;
    bool m_closed = false;
    bool m_fillsMaximum = false;
};

namespace setup_dialog {

// "Title" in the small headline style, and a text in the small body style; both plain text.
QLabel *headline(const std::string &text, const QString &name, QWidget *parent);
QLabel *smallBody(const std::string &text, const QString &name, QWidget *parent);

// A text field with its hint and, under it, the error text (hidden while there is none). The
// field is named `name`, the error label name + ".error".
class TextFieldWithError final : public QWidget
{
    Q_OBJECT

public:
    TextFieldWithError(const QString &name, const QString &hint, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString text() const;
    void setErrorText(std::optional<std::string> error);
    QLabel *errorLabel() const { return m_error; }

private:
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
};

// A text button of an alert, named name.
QPushButton *textButton(const std::string &text, const QString &name, QWidget *parent);

// Lays card out as an alert: the title (named prefix + ".title"), the content, and the buttons
// right aligned in the given order; as wide as the title or content needs, within alert bounds.
void layOutAlert(QWidget *card, const std::string &title, QWidget *content,
                 const std::vector<QPushButton *> &buttons, const QString &prefix);

} // namespace setup_dialog

} // namespace tavrel
