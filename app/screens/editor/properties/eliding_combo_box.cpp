/*
 * Keeps a dropdown at a width that does not depend on its entries and makes its disabled entries
 * inert. The constructor fixes the size policy and watches the popup list, eventFilter swallows
 * clicks that hit nothing choosable, and paintEvent shortens the current text for the closed box.
 */
#include "app/screens/editor/properties/eliding_combo_box.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace tavrel {

ElidingComboBox::ElidingComboBox(QWidget *parent) : WheelSafeComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    view()->setTextElideMode(Qt::ElideRight);
    // Installed after the popup's own filter, so it sees the clicks first.
    view()->viewport()->installEventFilter(this);
}

bool ElidingComboBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (watched != view()->viewport())
            break;
        const QModelIndex under =
            view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // A click beside the entries has no valid index and so no flags, which makes it end like a
        // click on a divider: swallowed, with the list left open.
        const Qt::ItemFlags flags = under.isValid() ? model()->flags(under) : Qt::ItemFlags();
        if (!flags.testFlag(Qt::ItemIsEnabled) || !flags.testFlag(Qt::ItemIsSelectable))
            return true;
        break;
    }
    default:
        break;
    }
    return WheelSafeComboBox::eventFilter(watched, event);
}

int ElidingComboBox::findEnabledData(const QVariant &value) const
{
    for (int i = 0; i < count(); ++i) {
        if (isEntryEnabled(i) && itemData(i) == value)
            return i;
    }
    return -1;
}

bool ElidingComboBox::isEntryEnabled(int index) const
{
    // Uses the column and root the box itself shows, so the flags belong to the entry seen at that
    // index.
    return model()
        ->flags(model()->index(index, modelColumn(), rootModelIndex()))
        .testFlag(Qt::ItemIsEnabled);
}

void ElidingComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QRect text =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Leaves room for the icon and a gap of 4: a field 100 wide with an icon of 16 keeps 80 for
    // the text. In a very narrow box the width can go below zero, hence the clamp below.
    if (!option.currentIcon.isNull())
        text.setLeft(text.left() + option.iconSize.width() + 4);
    // Shortens the text in the style option alone; the entry in the model keeps its full text.
    option.currentText =
        fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, text.width()));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace tavrel
