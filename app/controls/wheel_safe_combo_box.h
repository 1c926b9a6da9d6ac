#pragma once

#include <QComboBox>

namespace tavrel {

// A dropdown that the wheel does not change while it is closed: a closed QComboBox takes the
// next entry for every wheel step over it, which would switch tonight's cast or combine a preset
// as the user scrolls past. The wheel scrolls what lies around it instead; the open list
// scrolls as usual. Choices of the user arrive through QComboBox::activated.
class WheelSafeComboBox : public QComboBox
{
public:
    explicit WheelSafeComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace tavrel
