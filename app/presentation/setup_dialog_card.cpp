#include "app/presentation/setup_dialog_card.h"

#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QVBoxLayout>
#include <algorithm>

namespace tavrel::setup_dialog {

namespace {

QLabel *plainLabel(const std::string &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Titles quote names the user typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(QString::fromStdString(text));
    return label;
}

} // namespace

QLabel *headline(const std::string &text, const QString &name, QWidget *parent)
{
    QLabel *label = plainLabel(text, name, parent);
    theme::setTextStyle(label, theme::TextStyle::headlineSmall);
    return label;
}

QLabel *smallBody(const std::string &text, const QString &name, QWidget *parent)
{
    QLabel *label = plainLabel(text, name, parent);
    theme::setTextStyle(label, theme::TextStyle::bodySmall);
    return label;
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
    m_error = plainLabel({}, name + ".error", this);
    theme::setTextStyle(m_error, theme::TextStyle::bodySmall, theme::TextColor::error);
    m_error->hide();
    column->addWidget(m_error);
}

QString TextFieldWithError::text() const
{
    return m_field->text();
}

void TextFieldWithError::setErrorText(std::optional<std::string> error)
{
    m_error->setText(QString::fromStdString(error.value_or(std::string())));
    m_error->setVisible(error.has_value());
}

QPushButton *textButton(const std::string &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromStdString(text), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    theme::setButtonVariant(button, theme::ButtonVariant::text);
    return button;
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

    const QMargins margins = column->contentsMargins();
    const int titleWidth = titleLabel->fontMetrics().horizontalAdvance(titleLabel->text());
    const int wanted =
        std::max({titleWidth, content->sizeHint().width(), row->sizeHint().width()}) +
        margins.left() + margins.right();
    card->setMinimumWidth(std::clamp(wanted, kMinimumWidth, kMaximumWidth));
    card->setMaximumWidth(kMaximumWidth);
}

} // namespace tavrel::setup_dialog
