#pragma once

#include <QFrame>

namespace tavrel {

// The surface of a dialog: a rounded box in the dialog colour.
class DialogCard : public QFrame
{
    Q_OBJECT

public:
    explicit DialogCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavrel
