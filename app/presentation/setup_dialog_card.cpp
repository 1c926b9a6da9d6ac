/*
 * Builds the pieces the setup dialogs share: styled labels, a text field with an error line, text
 * buttons and the alert layout. The label builders go through one wrapping helper, so long text
 * can break into further lines. layOutAlert() takes a content widget and buttons that already
 * exist, gives the card its layout and then sizes the card from what it has just placed.
 */
#include "app/presentation/setup_dialog_card.h"

#include "app/controls/themed_widgets.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QVBoxLayout>
#include <algorithm>

namespace tavrel::setup_dialog {

namespace {

// Titles quote names the user typed: plain text.
QLabel *wrappedLabel(const std::string &text, const QString &name, theme::TextStyle style,
                     QWidget *parent, theme::TextColor color = theme::TextColor::normal)
{
    QLabel *label = controls::themedLabel(QString::fromStdString(text), name, style, parent, color);
    label->setWordWrap(true);
    return label;
}

} // namespace

QLabel *headline(const std::string &text, const QString &name, QWidget *parent)
{
    return wrappedLabel(text, name, theme::TextStyle::headlineSmall, parent);
}

QLabel *smallBody(const std::string &text, const QString &name, QWidget *parent)
{
    return wrappedLabel(text, name, theme::TextStyle::bodySmall, parent);
}

TextFieldWithError::TextFieldWithError(const QString &name, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(name);
    m_field->setPlaceholderText(hint);
    column->addWidget(m_field);
    // The error label starts empty and hidden. A hidden widget takes no room in the column, so the
    // field stands alone until setErrorText() is given a message.
    m_error = wrappedLabel({}, name + ".error", theme::TextStyle::bodySmall, this,
                           theme::TextColor::error);
    m_error->hide();
    column->addWidget(m_error);
}

QString TextFieldWithError::text() const
{
    return m_field->text();
}

// Whether a value is present decides, not its length: nullopt clears and hides the label, while an
// empty string still shows it as a blank line.
void TextFieldWithError::setErrorText(std::optional<std::string> error)
{
    m_error->setText(QString::fromStdString(error.value_or(std::string())));
    m_error->setVisible(error.has_value());
}

QPushButton *textButton(const std::string &text, const QString &name, QWidget *parent)
{
    return controls::themedButton(QString::fromStdString(text), name, theme::ButtonVariant::text,
                                  parent);
}

void layOutAlert(QWidget *card, const std::string &title, QWidget *content,
                 const std::vector<QPushButton *> &buttons, const QString &prefix)
{
    constexpr int kMinimumWidth = 280;
    constexpr int kMaximumWidth = 560;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 16, 8);
    column->setSpacing(0);
    QLabel *titleLabel = headline(title, prefix + ".title", card);
    column->addWidget(titleLabel);
    column->addSpacing(16);
    column->addWidget(content);
    column->addSpacing(24);
    // Our own row, in the given order: a button box would reorder it by desktop.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    column->addLayout(row);

    // The title wraps, so its size hint need not be its one-line width; the font metrics give that
    // instead. The widest part plus the side margins is then held to the bounds: a widest part of
    // 200 gives 200 + 24 + 16 = 240, raised to 280, and one of 700 gives 740, cut to 560, where
    // the title wraps.
    const QMargins margins = column->contentsMargins();
    const int titleWidth = titleLabel->fontMetrics().horizontalAdvance(titleLabel->text());
    const int wanted =
        std::max({titleWidth, content->sizeHint().width(), row->sizeHint().width()}) +
        margins.left() + margins.right();
    card->setMinimumWidth(std::clamp(wanted, kMinimumWidth, kMaximumWidth));
    card->setMaximumWidth(kMaximumWidth);
}

} // namespace tavrel::setup_dialog
