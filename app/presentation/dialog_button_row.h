#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QPushButton;

namespace tavrel {

// The closing buttons of a dialog, right aligned: the outlined negative button left of the
// raised affirmative one. An empty text omits its button; an absent callback disables it.
struct DialogButtons
{
    std::string affirmativeText;
    std::string negativeText;
    std::function<void()> onAffirmative;
    std::function<void()> onNegative;
};

class DialogButtonRow final : public QWidget
{
    Q_OBJECT

public:
    // The buttons are named objectNamePrefix + ".affirmative" and ".negative".
    DialogButtonRow(DialogButtons buttons, const QString &objectNamePrefix,
                    QWidget *parent = nullptr);

    // Null when omitted.
    QPushButton *affirmativeButton() const { return m_affirmative; }
    QPushButton *negativeButton() const { return m_negative; }

private:
    QPushButton *m_affirmative = nullptr;
    QPushButton *m_negative = nullptr;
};

} // namespace tavrel
