#pragma once

#include "app/controls/wheel_safe_combo_box.h"

namespace tavrel {

// A dropdown of a property card. It keeps its width: a long entry is cut with an ellipsis in the
// closed box and in the list, rather than widening the panel. The wheel scrolls the panel, not
// the choice. A click on an entry that cannot be chosen (a divider) chooses nothing: Qt's list
// would take the entry last under the pointer.
class ElidingComboBox : public WheelSafeComboBox
{
public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // The index of the entry whose Qt::UserRole data is value among the enabled entries, or -1.
    int findEnabledData(const QVariant &value) const;
    bool isEntryEnabled(int index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavrel
