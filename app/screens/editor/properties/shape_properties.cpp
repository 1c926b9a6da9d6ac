#include "app/screens/editor/properties/shape_properties.h"

namespace tavrel {

ShapeProperties::ShapeProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shapeProperties"));
}

ShapeProperties::~ShapeProperties() = default;

void ShapeProperties::setParams(ShapePropertiesParams params)
{
    m_params = std::move(params);
}

} // namespace tavrel
