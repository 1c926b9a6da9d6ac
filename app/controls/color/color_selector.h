#pragma once

#include "core/models/color_model.h"

#include <QWidget>

#include <functional>

namespace tavrel {

// The colour swatch of every property panel: a 24 by 24 square filled with its colour. A click
// on an enabled swatch opens the colour dialog over the window and reports the chosen colour;
// a dismissed or cancelled dialog reports nothing. A disabled swatch shows its colour and opens
// nothing. Object name "colorSelector".
class ColorSelector final : public QWidget
{
public:
    using OnChanged = std::function<void(Argb color)>;

    explicit ColorSelector(QWidget *parent = nullptr);
    ~ColorSelector() override;

    void setColor(Argb color);
    Argb color() const { return m_color; }
    // Whether the dialog offers the alpha channel.
    void setEnableAlpha(bool enableAlpha);
    bool enableAlpha() const { return m_enableAlpha; }
    void setOnChanged(OnChanged onChanged);
    const OnChanged &onChanged() const { return m_onChanged; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Argb m_color = 0xFFFFFFFF;
    bool m_enableAlpha = true;
    OnChanged m_onChanged;
};

} // namespace tavrel
