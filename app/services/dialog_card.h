#pragma once

#include <QFrame>

namespace tavrel {

// The surface of a dialog: a rounded box in the dialog colour.
class DialogCard : public QFrame
{
    Q_OBJECT

public:
    explicit DialogCard(QWidget *parent = nullptr);

    // The control the focus goes to when the card comes up; none: its first control.
    virtual QWidget *firstFocus() const { return nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavrel
