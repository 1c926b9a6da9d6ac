/*
 * Assembles the element page of the drawer: five property panels, each inside its own card,
 * stacked in one column that scrolls vertically. The constructor builds the widgets once, and from
 * then on apply is the way new state gets in: it stores the whole DrawerCards, hands each panel
 * its part and shows or hides the cards by the flags. Edits do not pass through here, because the
 * callbacks travel inside the view models given to the panels.
 */
#include "app/screens/editor/properties/element_properties.h"

#include "app/controls/properties_drawer.h"
#include "app/controls/property_group_card.h"
#include "app/screens/editor/properties/container_properties.h"
#include "app/screens/editor/properties/geometry_properties.h"
#include "app/screens/editor/properties/shape_properties.h"
#include "app/screens/editor/properties/text_style_properties.h"
#include "app/screens/editor/properties/track_properties.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrel {

namespace {

PropertyGroupCard *addCard(QVBoxLayout *column, QWidget *parent, const char *name,
                           const QString &title, QWidget *content)
{
    // The order of the addCard calls is the order of the cards on screen, since each card is
    // appended to the end of the column.
    auto *card = new PropertyGroupCard(parent);
    card->setObjectName(QStringLiteral("drawer.card.") + QLatin1String(name));
    card->setTitle(title);
    card->setChild(content);
    column->addWidget(card);
    return card;
}

} // namespace

ElementProperties::ElementProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drawer.elementProperties"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("drawer.elementProperties.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport. With the horizontal bar off, content
    // wider than the viewport could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useDrawerScrollBar(scroll);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_geometry = new GeometryProperties;
    m_container = new ContainerProperties;
    m_textStyle = new TextStyleProperties;
    m_shape = new ShapeProperties;
    m_track = new TrackProperties;
    m_geometryCard = addCard(column, content, "geometry", QString(), m_geometry);
    m_containerCard =
        addCard(column, content, "container", QStringLiteral("Container"), m_container);
    m_textCard = addCard(column, content, "text", QString(), m_textStyle);
    m_shapeCard = addCard(column, content, "shape", QStringLiteral("Shape"), m_shape);
    m_trackCard = addCard(column, content, "track", QStringLiteral("Track"), m_track);
    m_trackCard->setHighlightTitle(true);
    // Takes up the spare height, so that a few short cards stay at the top instead of being spread
    // over the drawer.
    column->addStretch(1);
    scroll->setWidget(content);

    // Comes last because apply uses the panels and cards created above. The default flags are
    // false, so the page starts with the geometry card alone.
    apply(DrawerCards{});
}

ElementProperties::~ElementProperties() = default;

void ElementProperties::apply(DrawerCards cards)
{
    // The panels get copies out of m_cards, which therefore stays complete for cards(). The
    // parameter is moved from and must not be read below.
    m_cards = std::move(cards);
    m_geometry->apply(m_cards.geometry);
    m_container->apply(m_cards.container);
    m_textStyle->apply(m_cards.textStyle);
    m_shape->apply(m_cards.shape);
    m_track->apply(m_cards.track);
    // Hidden cards have been given their values as well, so a card never appears with those of an
    // earlier selection. The geometry card has no flag and stays visible.
    m_containerCard->setVisible(m_cards.showsContainer);
    m_textCard->setVisible(m_cards.showsTextStyle);
    m_shapeCard->setVisible(m_cards.showsShape);
    m_trackCard->setVisible(m_cards.showsTrack);
}

} // namespace tavrel
