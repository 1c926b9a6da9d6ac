#include "app/controls/property_field.h"

#include "app/controls/blur_listener.h"
#include "app/controls/focus_return.h"
#include "app/controls/guarded_call.h"
#include "app/controls/outlined_field_box.h"
#include "app/shortcut_activators/shortcut_activators.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tavrel {

namespace {

constexpr int kBoxHeight = 28;
constexpr int kInnerSpace = 12;
constexpr int kOutline = 1;
constexpr int kFieldTextSize = 14;
// A line edit keeps this much space of its own beside its text.
constexpr int kLineEditMargin = 2;
} // namespace

PropertyField::PropertyField(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *box = new OutlinedFieldBox(this);
    m_box = box;
    m_box->setObjectName(QStringLiteral("propertyField.box"));
    m_box->setFixedHeight(kBoxHeight);
    auto *row = new QHBoxLayout(m_box);
    // 12 at the sides, of which the line edit keeps 2 beside its text (between the text and the
    // suffix on the right); above and below only the outline, which the input must not cover. A
    // narrow field ("180°" in 56) needs every pixel of it.
    row->setContentsMargins(kInnerSpace - kLineEditMargin, kOutline, kInnerSpace - kLineEditMargin,
                            kOutline);
    row->setSpacing(0);

    const QFont fieldFont = theme::font(theme::TextStyle::bodyLarge, kFieldTextSize);
    m_input = new QLineEdit(m_box);
    m_input->setObjectName(QStringLiteral("propertyField.input"));
    m_input->setFrame(false);
    m_input->setFont(fieldFont);
    m_input->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_input->setFixedHeight(kBoxHeight - 2 * kOutline);
    m_input->setTextMargins(0, 0, 0, 0);
    m_input->setProperty(theme::kFieldFrameProperty, QStringLiteral("none"));
    row->addWidget(m_input, 1);
    box->watchFocusOf(m_input);

    m_suffix = new QLabel(m_box);
    m_suffix->setObjectName(QStringLiteral("propertyField.suffix"));
    m_suffix->setTextFormat(Qt::PlainText);
    m_suffix->setFont(fieldFont);
    m_suffix->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_suffix->setFixedHeight(kBoxHeight - 2 * kOutline);
    theme::setTextColor(m_suffix, theme::TextColor::hint);
    m_suffix->hide();
    row->addWidget(m_suffix);
    column->addWidget(m_box);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("propertyField.label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A label wider than its field ("Line Weight" under 64) goes on two lines, never cut.
    m_label->setWordWrap(true);
    theme::setTextStyle(m_label, theme::TextStyle::bodySmall);
    m_label->hide();
    column->addWidget(m_label);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setEnabled(false);

    m_input->installEventFilter(this);
    QObject::connect(m_input, &QLineEdit::textEdited, this,
                     [this](const QString &edited) { handleEdit(edited); });
    m_blurListener = new BlurListener(m_box, [this] { handleBlur(); });
}

PropertyField::~PropertyField()
{
    // The children go after this body; a focus-out sent while they are destroyed must not
    // reach a field that is gone.
    m_blurListener->setOnBlur({});
}

void PropertyField::setValue(const std::optional<QString> &value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_lastText = value.value_or(QString());
    m_editedSinceValue = false;
    const QSignalBlocker blocker(m_input);
    m_input->setText(m_lastText);
    showStartUnlessTyping();
}

void PropertyField::showStartUnlessTyping()
{
    // A value longer than the field shows from its first character, not its last: "180" in a
    // narrow field must not read "80".
    if (!m_input->hasFocus())
        m_input->setCursorPosition(0);
}

void PropertyField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    fitLabel();
}

void PropertyField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLabel();
}

void PropertyField::fitLabel()
{
    // A layout that places the field by its size hint (aligned in a column, as the cards do)
    // never asks a wrapping label for its height at the field's width: the label is given it.
    const int height = m_label->heightForWidth(width());
    if (height > 0 && m_label->minimumHeight() != height)
        m_label->setFixedHeight(height);
}

void PropertyField::setSuffix(const QString &suffix)
{
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
}

void PropertyField::setInputFilters(InputFilters filters)
{
    m_filters = std::move(filters);
}

void PropertyField::setOnChanged(OnChanged onChanged)
{
    m_onChanged = std::move(onChanged);
    setEnabled(bool(m_onChanged));
}

QString PropertyField::text() const
{
    return m_input->text();
}

void PropertyField::handleEdit(const QString &edited)
{
    const QString kept = applyInputFilters(m_filters, m_lastText, edited);
    if (kept != edited) {
        // The characters dropped are the ones just typed or pasted, before the cursor.
        const int cursor = std::clamp(
            int(m_input->cursorPosition() - (edited.size() - kept.size())), 0, int(kept.size()));
        const QSignalBlocker blocker(m_input);
        m_input->setText(kept);
        m_input->setCursorPosition(cursor);
    }
    if (kept != m_lastText)
        m_editedSinceValue = true;
    m_lastText = kept;
}

bool PropertyField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_input ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool commits = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool restores = key->key() == Qt::Key_Escape;
    if ((!commits && !restores) || !noModifiersDown(key->modifiers()))
        return QWidget::eventFilter(watched, event);
    // The field takes these keys before any shortcut of the screen or the dialog around it.
    event->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (restores)
        restoreValue();
    giveFocusBack(m_input);
    m_blurWithoutReport = false;
    return true;
}

void PropertyField::restoreValue()
{
    m_lastText = m_value.value_or(QString());
    m_editedSinceValue = false;
    m_blurWithoutReport = true;
    const QSignalBlocker blocker(m_input);
    m_input->setText(m_lastText);
}

void PropertyField::handleBlur()
{
    showStartUnlessTyping();
    if (std::exchange(m_blurWithoutReport, false) || !m_onChanged)
        return;
    // A mixed value's empty text is a placeholder, not the user's choice.
    if ((!m_value || !m_reportsUntouchedText) && !m_editedSinceValue)
        return;
    m_editedSinceValue = false;
    const QString committed = m_input->text();
    const QPointer<PropertyField> self(this);
    controls::callGuarded("the change callback of a property field",
                          [&] { m_onChanged(committed); });
    if (!self)
        return;
    // The store applies the commit at once and may round it ("12" lands on 10) or refuse it, in
    // which case the value set again is the same as before: show what it holds, not the typing.
    m_lastText = m_value.value_or(QString());
    if (m_input->text() != m_lastText) {
        const QSignalBlocker blocker(m_input);
        m_input->setText(m_lastText);
    }
    showStartUnlessTyping();
}

} // namespace tavrel
