#include "app/screens/editor/properties/track_properties.h"

namespace tavrel {

TrackProperties::TrackProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trackProperties"));
}

TrackProperties::~TrackProperties() = default;

void TrackProperties::setParams(TrackPropertiesParams params)
{
    m_params = std::move(params);
}

} // namespace tavrel
