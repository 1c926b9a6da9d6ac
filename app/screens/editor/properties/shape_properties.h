#pragma once

#include "core/models/color_model.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavrel {

// What the "Shape" card shows: the common values of the selected shapes (none where they
// differ) and where their edits go.
struct ShapePropertiesParams
{
    std::optional<Argb> fill;
    std::optional<Argb> lineColor;
    std::optional<double> lineWeight;
    std::function<void(Argb)> onFillChanged;
    std::function<void(Argb)> onLineColorChanged;
    std::function<void(const QString &)> onLineWeightChanged;
};

// Fill colour, line colour and line weight of the selected shapes. Object name
// "shapeProperties".
class ShapeProperties final : public QWidget
{
public:
    explicit ShapeProperties(QWidget *parent = nullptr);
    ~ShapeProperties() override;

    void setParams(ShapePropertiesParams params);
    const ShapePropertiesParams &params() const { return m_params; }

private:
    ShapePropertiesParams m_params;
};

} // namespace tavrel
