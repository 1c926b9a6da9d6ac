#pragma once

#include "core/models/color_model.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavrel {

class ColorSelector;
class PropertyField;

// What the "Shape" card shows: the common values of the selected shapes (none where they
// differ) and where their edits go.
struct ShapePropertiesViewModel
{
    std::optional<Argb> fill;
    std::optional<Argb> lineColor;
    std::optional<double> lineWeight;
    std::function<void(Argb)> onFillChanged;
    std::function<void(Argb)> onLineColorChanged;
    std::function<void(const QString &)> onLineWeightChanged;
};

// Fill colour, line colour and line weight of the selected shapes. A mixed fill shows white, a
// mixed line colour grey (158, 158, 158), a mixed line weight an empty field; a weight shows in
// its shortest decimal form ("1.0") and takes digits and one decimal point. A control whose
// callback is absent is disabled.
//
// Object names: "shapeProperties"; the swatches "shapeProperties.fill" and
// "shapeProperties.lineColor" (ColorSelector), the field "shapeProperties.lineWeight"
// (PropertyField).
class ShapeProperties final : public QWidget
{
public:
    explicit ShapeProperties(QWidget *parent = nullptr);
    ~ShapeProperties() override;

    void apply(ShapePropertiesViewModel params);
    const ShapePropertiesViewModel &params() const { return m_params; }

    ColorSelector *fillSelector() const { return m_fill; }
    ColorSelector *lineColorSelector() const { return m_lineColor; }
    PropertyField *lineWeightField() const { return m_lineWeight; }

private:
    ShapePropertiesViewModel m_params;
    ColorSelector *m_fill = nullptr;
    ColorSelector *m_lineColor = nullptr;
    PropertyField *m_lineWeight = nullptr;
};

} // namespace tavrel
