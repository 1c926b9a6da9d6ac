#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace tavrel {

// A dense row of a setup list: an optional leading view, a title and an optional subtitle (one
// line each, cut with an ellipsis), highlighted while selected. Its actions (icon buttons, a drag
// handle) show at the right end only while the pointer is over the row. Every setter leaves the
// row alone when the value is unchanged, so applying the same view model costs no relayout.
//
// Object names of the parts: "tile.title", "tile.subtitle", "tile.actions".
class HoverActionListTile final : public QWidget
{
    Q_OBJECT

public:
    explicit HoverActionListTile(QWidget *parent = nullptr);

    // The row takes ownership; the previous leading view is deleted. Null: none.
    void setLeading(QWidget *leading);
    QWidget *leading() const { return m_leading; }

    void setTitle(const QString &title);
    QString title() const;
    // None: the title stands alone on one line.
    void setSubtitle(const std::optional<QString> &subtitle);
    const std::optional<QString> &subtitle() const { return m_subtitle; }
    // The title in the primary colour (separator rows).
    void setTitleUsesPrimaryStyle(bool primary);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // Called on a click on the row outside its actions, and on Space or Return while it holds the
    // focus (Tab reaches a row that has one).
    void setOnTap(std::function<void()> onTap);

    // The row takes ownership; views of the previous list that are not in the new one are
    // deleted.
    void setActions(QList<QWidget *> actions);
    const QList<QWidget *> &actions() const { return m_actions; }

    bool isHovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void tap();
    void setHovering(bool hovering);
    void updateTitleColor();
    void updateHeight();

    QHBoxLayout *m_layout = nullptr;
    QWidget *m_leadingSlot = nullptr;
    QHBoxLayout *m_leadingLayout = nullptr;
    QWidget *m_leading = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QWidget *m_actionsBox = nullptr;
    QHBoxLayout *m_actionsLayout = nullptr;
    QList<QWidget *> m_actions;
    std::optional<QString> m_subtitle;
    std::function<void()> m_onTap;
    bool m_titleUsesPrimary = false;
    bool m_selected = false;
    bool m_hovering = false;
    bool m_pressed = false;
};

} // namespace tavrel
