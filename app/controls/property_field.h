#pragma once

#include "app/controls/input_filters.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tavrel {

class BlurListener;

// A one-line text field that reports its text only when it loses the keyboard focus, never on
// a keystroke, so one edit reaches the store as one change. Return gives the focus back (to the
// screen's shortcuts, or the dialog), which commits as any loss of focus does; Escape shows the
// value again and gives the focus back without reporting. Under the 28-high outlined box an
// optional label, centred.
//
// The shown value and the user's typing are kept apart: setValue replaces the text only when
// the value differs from the previous value, so the value set again by every state change
// leaves the typing alone. A field whose value is none (a mixed value) reports nothing when
// the focus only passes through it; once the user has changed its text it reports as any other.
// After reporting, the field shows its value again, as the callback left it.
//
// Object names: the QLineEdit is "propertyField.input", the suffix "propertyField.suffix", the
// label "propertyField.label".
class PropertyField final : public QWidget
{
public:
    using OnChanged = std::function<void(const QString &text)>;

    explicit PropertyField(QWidget *parent = nullptr);
    ~PropertyField() override;

    void setValue(const std::optional<QString> &value);
    const std::optional<QString> &value() const { return m_value; }

    // Empty: no text under the box.
    void setLabel(const QString &label);
    // Text at the end inside the box ("°", "secs"); empty: none.
    void setSuffix(const QString &suffix);
    // Applied in order to every edit the user makes; values set by setValue are shown as given.
    void setInputFilters(InputFilters filters);
    // Receives the text on every loss of focus; without one the field is disabled.
    void setOnChanged(OnChanged onChanged);
    // Off: a loss of focus without an edit reports nothing, for a field that shows its value
    // rounded (x 12.5 as "13"), whose text would replace the value.
    void setReportsUntouchedText(bool reports) { m_reportsUntouchedText = reports; }

    QString text() const;
    QLineEdit *input() const { return m_input; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void handleEdit(const QString &edited);
    void handleBlur();
    void restoreValue();
    void showStartUnlessTyping();
    void fitLabel();

    std::optional<QString> m_value;
    InputFilters m_filters;
    OnChanged m_onChanged;
    // The text after the last edit or setValue: what a refused edit goes back to.
    QString m_lastText;
    bool m_editedSinceValue = false;
    bool m_reportsUntouchedText = true;
    // Escape gave the focus away: that loss of focus reports nothing.
    bool m_blurWithoutReport = false;
    QWidget *m_box = nullptr;
    QLineEdit *m_input = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_label = nullptr;
    BlurListener *m_blurListener = nullptr;
};

} // namespace tavrel
