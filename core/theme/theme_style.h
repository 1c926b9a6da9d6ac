#pragma once

#include <QProxyStyle>

namespace tavrel::theme {

// Fusion, with check boxes, radio buttons, field frames and dropdown boxes drawn in the theme's
// control colours: Fusion's own outline is the window colour darkened, which all but vanishes on
// the dark cards.
class ThemeStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace tavrel::theme
