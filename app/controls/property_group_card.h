#pragma once

#include <QWidget>

namespace tavrel {

class PropertyGroupTitle;

// The card of one property group: a column only as high as its content, with the title row
// (none for an empty title) and the group's controls 8 in from every side. Hidden
// (setVisible(false)) it takes no space. The title is "propertyGroupCard.title".
class PropertyGroupCard final : public QWidget
{
public:
    explicit PropertyGroupCard(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setHighlightTitle(bool highlight);
    // Takes the child; the one shown before is deleted later.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    PropertyGroupTitle *titleView() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PropertyGroupTitle *m_title = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_child = nullptr;
};

} // namespace tavrel
