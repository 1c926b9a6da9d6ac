#pragma once

#include "app/screens/editor/properties/drawer_cards.h"

#include <QWidget>

namespace tavrel {

class PropertyGroupCard;

// The drawer's content while it shows element properties: the geometry, container, text style,
// shape and track cards in a scroll view of their own, showing what buildDrawerCards made of the
// editor's state. The cards stay while the selection changes, so a field being typed in keeps
// its text and focus. Object names:
// "drawer.elementProperties", the cards "drawer.card.<geometry|container|text|shape|track>".
class ElementProperties final : public QWidget
{
public:
    explicit ElementProperties(QWidget *parent = nullptr);
    ~ElementProperties() override;

    void apply(DrawerCards cards);
    const DrawerCards &cards() const { return m_cards; }

    GeometryProperties *geometry() const { return m_geometry; }
    ContainerProperties *containerProperties() const { return m_container; }
    TextStyleProperties *textStyle() const { return m_textStyle; }
    ShapeProperties *shapeProperties() const { return m_shape; }
    TrackProperties *trackProperties() const { return m_track; }
    PropertyGroupCard *geometryCard() const { return m_geometryCard; }
    PropertyGroupCard *containerCard() const { return m_containerCard; }
    PropertyGroupCard *textCard() const { return m_textCard; }
    PropertyGroupCard *shapeCard() const { return m_shapeCard; }
    PropertyGroupCard *trackCard() const { return m_trackCard; }

private:
    DrawerCards m_cards;
    GeometryProperties *m_geometry = nullptr;
    ContainerProperties *m_container = nullptr;
    TextStyleProperties *m_textStyle = nullptr;
    ShapeProperties *m_shape = nullptr;
    TrackProperties *m_track = nullptr;
    PropertyGroupCard *m_geometryCard = nullptr;
    PropertyGroupCard *m_containerCard = nullptr;
    PropertyGroupCard *m_textCard = nullptr;
    PropertyGroupCard *m_shapeCard = nullptr;
    PropertyGroupCard *m_trackCard = nullptr;
};

} // namespace tavrel
