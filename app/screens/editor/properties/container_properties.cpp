#include "app/screens/editor/properties/container_properties.h"

namespace tavrel {

ContainerProperties::ContainerProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("containerProperties"));
}

ContainerProperties::~ContainerProperties() = default;

void ContainerProperties::setParams(ContainerPropertiesParams params)
{
    m_params = std::move(params);
}

} // namespace tavrel
