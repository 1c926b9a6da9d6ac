#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace tavrel {

enum class ColorTagSelectorLabelPosition { top, bottom };

// One colour of the selector: a dot with a bar under it that shows while it is the selected one.
class ColorChit final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ColorChit(QColor color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    // Fades the bar in or out.
    void setSelected(bool selected);
    // 0 transparent .. 1 opaque.
    qreal indicatorOpacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_selected = false;
    qreal m_opacity = 0;
    QVariantAnimation *m_fade = nullptr;
};

// Chooses a preset's colour tag: a clear button (index -1), then one chit per colour tag in
// order, wrapping when narrow, and the label "Color Tag". Reports only what the user clicked; an
// empty callback disables it. Parts are named "colorTagSelector.clear", "colorTagSelector.chit.<i>"
// and "colorTagSelector.label".
class ColorTagSelector final : public QWidget
{
    Q_OBJECT

public:
    explicit ColorTagSelector(
        ColorTagSelectorLabelPosition labelPosition = ColorTagSelectorLabelPosition::bottom,
        QWidget *parent = nullptr);

    // -1 selects none.
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setOnChanged(std::function<void(int index)> onChanged);

    ColorChit *chit(int index) const;

private:
    std::function<void(int)> m_onChanged;
    int m_selectedIndex = -1;
    QToolButton *m_clear = nullptr;
    std::vector<ColorChit *> m_chits;
};

} // namespace tavrel
