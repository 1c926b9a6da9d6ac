/*
 * Builds a strip with two icon buttons and hands each one its callback. The constructor fixes
 * icons, names and tooltips; apply() can run again whenever the callbacks change.
 */
#include "app/screens/ShowSetup/item_divider_toolbar.h"

#include "app/screens/ShowSetup/small_icon_button.h"

#include <QHBoxLayout>

namespace tavrel {

ItemDividerToolbar::ItemDividerToolbar(QString objectNamePrefix, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch comes first and takes all the spare width, which pushes the buttons to the right
    // end.
    layout->addStretch(1);

    m_insert = new SmallIconButton(icons::expand, this);
    m_insert->setObjectName(objectNamePrefix + QStringLiteral(".insertSeparator"));
    m_insert->setToolTip(QStringLiteral("Insert Separator"));
    layout->addWidget(m_insert);

    m_reorder = new SmallIconButton(icons::lowPriority, this);
    m_reorder->setObjectName(objectNamePrefix + QStringLiteral(".reorderSeparators"));
    m_reorder->setToolTip(QStringLiteral("Reorder Separators"));
    layout->addWidget(m_reorder);
}

void ItemDividerToolbar::apply(std::function<void()> onInsertPressed,
                               std::function<void()> onReorderPressed)
{
    // Each apply() replaces both callbacks, so passing an empty one also drops the earlier one.
    m_insert->setOnPressed(std::move(onInsertPressed));
    m_reorder->setOnPressed(std::move(onReorderPressed));
}

} // namespace tavrel
