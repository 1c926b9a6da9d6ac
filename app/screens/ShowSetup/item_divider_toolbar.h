#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace tavrel {

class SmallIconButton;

// The two separator tools of a setup list, right-aligned: "Insert Separator" and "Reorder
// Separators". Object names are the prefix + ".insertSeparator" / ".reorderSeparators".
class ItemDividerToolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit ItemDividerToolbar(QString objectNamePrefix, QWidget *parent = nullptr);

    // An empty callback disables its button.
    void apply(std::function<void()> onInsertPressed, std::function<void()> onReorderPressed);

private:
    SmallIconButton *m_insert = nullptr;
    SmallIconButton *m_reorder = nullptr;
};

} // namespace tavrel
