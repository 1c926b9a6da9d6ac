/*
 * Shows the size, position and rotation of the selection and offers buttons that group, place,
 * align, distribute and arrange it. The constructor builds the widgets once, and apply then swaps
 * in a new view model and refreshes the fields. The widgets hold no callbacks of the view model
 * themselves: their handlers look them up in m_params at the moment of the edit or click, so
 * nothing is reconnected when the selection changes. While a container is being edited, everything
 * but width and height gives way to a note.
 */
#include "app/screens/editor/properties/geometry_properties.h"

#include "app/controls/expanding_panel.h"
#include "app/controls/guarded_call.h"
#include "app/controls/input_filters.h"
#include "app/controls/property_field.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/editor/properties/element_property_helpers.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kSideSpace = 8;
constexpr int kFieldGap = 16;
constexpr int kRotationFieldWidth = 56;

// Puts the prefix of this card before a part: "x" becomes "drawer.geometry.x". The parts must be
// Latin-1.
QString nameOf(const char *part)
{
    return QStringLiteral("drawer.geometry.") + QLatin1String(part);
}

QToolButton *iconButton(IconGlyph glyph, int size, const QString &tooltip, const QString &name,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    QColor color = theme::colors().onSurface;
    // An alpha of 200 out of 255 makes the icon slightly fainter than text in the same colour. The
    // colour is read once, when the button is built.
    color.setAlpha(200);
    button->setIcon(iconOf(glyph, color, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    // A press takes the focus, so a value being typed is committed before the button acts.
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

// A callback of the parameters read when the button is pressed, so the newest ones answer.
template <class Get, class... Args> void callParam(const char *what, Get &&get, Args... args)
{
    // The getters passed in return the callback by value, and the reference keeps that copy alive
    // until the call ends. A callback may therefore lead to apply replacing m_params without
    // destroying the function that is running. An empty callback makes the press do nothing.
    controls::callGuarded(what, [&] {
        if (const auto &callback = get())
            callback(args...);
    });
}

} // namespace

// Width and height go straight into the column, while the remaining controls go into
// m_notInContainer. That split is what lets apply hide them with a single call.
GeometryProperties::GeometryProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("geometryProperties"));
    auto *column = new QVBoxLayout(this);
    // The card's own inset is the side space: the align row must fit beside the drawer's scroll
    // bar.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(kFieldGap);
    m_width = addField(ElementProperty::width, nameOf("width"), QStringLiteral("Width"));
    m_height = addField(ElementProperty::height, nameOf("height"), QStringLiteral("Height"));
    sizeRow->addWidget(m_width, 1);
    sizeRow->addWidget(m_height, 1);
    column->addLayout(sizeRow);

    m_containerNote = new QLabel(
        QStringLiteral("Only size control is available for Auto Layout Container items"), this);
    m_containerNote->setObjectName(nameOf("containerNote"));
    m_containerNote->setTextFormat(Qt::PlainText);
    m_containerNote->setWordWrap(true);
    theme::setTextStyle(m_containerNote, theme::TextStyle::bodySmall);
    column->addSpacing(kSideSpace);
    column->addWidget(m_containerNote);
    m_containerNote->hide();

    // A new control that makes no sense for an item of a container belongs in this widget; one
    // added to the outer column would stay visible beside the note.
    m_notInContainer = new QWidget(this);
    auto *rest = new QVBoxLayout(m_notInContainer);
    rest->setContentsMargins(0, 0, 0, 0);
    rest->setSpacing(0);
    column->addWidget(m_notInContainer);

    auto *positionRow = new QHBoxLayout;
    positionRow->setSpacing(kFieldGap);
    m_x = addField(ElementProperty::xPos, nameOf("x"), QStringLiteral("X"));
    m_y = addField(ElementProperty::yPos, nameOf("y"), QStringLiteral("Y"));
    positionRow->addWidget(m_x, 1);
    positionRow->addWidget(m_y, 1);
    // The fields were created with the panel as parent. Adding their row to this layout moves them
    // into m_notInContainer, so they are hidden along with it.
    rest->addLayout(positionRow);
    rest->addSpacing(kSideSpace);

    auto *rotationRow = new QHBoxLayout;
    rotationRow->setSpacing(kSideSpace);
    m_rotation =
        addField(ElementProperty::rotation, nameOf("rotation"), QStringLiteral("Rotation"));
    m_rotation->setSuffix(QStringLiteral("\u00B0"));
    m_rotation->setFixedWidth(kRotationFieldWidth);
    // A mixed rotation shows 0 without it being a value of its own to commit.
    m_rotation->input()->setPlaceholderText(QStringLiteral("0"));
    rotationRow->addWidget(m_rotation, 0, Qt::AlignTop);
    rotationRow->addStretch(1);
    auto *group = iconButton(icons::groupObjects, 22, QStringLiteral("Group selected"),
                             nameOf("group"), m_notInContainer);
    auto *ungroup = iconButton(icons::ungroupObjects, 22, QStringLiteral("Ungroup selected"),
                               nameOf("ungroup"), m_notInContainer);
    // Grouping and ungrouping carry no argument: the callback has to know the selection by itself.
    QObject::connect(group, &QToolButton::clicked, this,
                     [this] { callParam("Group selected", [this] { return m_params.onGroup; }); });
    QObject::connect(ungroup, &QToolButton::clicked, this, [this] {
        callParam("Ungroup selected", [this] { return m_params.onUngroup; });
    });
    rotationRow->addWidget(group, 0, Qt::AlignTop);
    rotationRow->addWidget(ungroup, 0, Qt::AlignTop);
    rest->addLayout(rotationRow);
    rest->addSpacing(kSideSpace);

    auto *place = new ExpandingPanel(m_notInContainer);
    place->setObjectName(nameOf("placePanel"));
    place->setTitle(QStringLiteral("Place element"));
    // Must come before the expansion handler can run, because it creates the m_halfButton that
    // setHalf writes to.
    place->setChild(buildPlaceButtons());
    // The half flag lives with the buttons: opening the section again starts with "Half".
    place->setOnExpansionChanged([this](bool expanded) {
        if (expanded)
            setHalf(true);
    });
    rest->addWidget(place);
    rest->addSpacing(kSideSpace);

    auto *align = new ExpandingPanel(m_notInContainer);
    align->setObjectName(nameOf("alignPanel"));
    align->setTitle(QStringLiteral("Align/Distribute"));
    align->setChild(buildAlignRows());
    rest->addWidget(align);

    auto *arrange = new ExpandingPanel(m_notInContainer);
    arrange->setObjectName(nameOf("arrangePanel"));
    arrange->setTitle(QStringLiteral("Arrange"));
    arrange->setChild(buildArrangeButtons());
    rest->addWidget(arrange);

    // Runs last, as it uses the five fields, the note and the section widget. It brings the panel
    // into a defined state before the first real view model arrives.
    apply({});
}

GeometryProperties::~GeometryProperties() = default;

PropertyField *GeometryProperties::addField(ElementProperty property, const QString &name,
                                            const QString &label)
{
    auto *field = new PropertyField(this);
    field->setObjectName(name);
    field->setLabel(label);
    field->setInputFilters({digitsOnlyFilter()});
    // The fields show whole numbers and degrees: passing through must not round the element.
    field->setReportsUntouchedText(false);
    // The property is fixed when the field is built, while the callback is looked up on each
    // change. The text is passed on as typed, so turning it into a number, and degrees into
    // radians, is up to the receiver.
    field->setOnChanged([this, property](const QString &text) {
        if (m_params.onFieldChanged)
            m_params.onFieldChanged(property, text);
    });
    return field;
}

// Lays the buttons out as a cross in a grid of three by three: Top, Left, Center, Right and Bottom
// sit where they send the element, and the Half/Full switch uses the free top left corner.
QWidget *GeometryProperties::buildPlaceButtons()
{
    auto *buttons = new QWidget;
    auto *grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_halfButton = controls::themedButton(QStringLiteral("Half"), nameOf("half"),
                                          theme::ButtonVariant::text, buttons);
    // It changes nothing in the show, so it leaves the focus where it is.
    m_halfButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(m_halfButton, &QPushButton::clicked, this, [this] { setHalf(!m_half); });
    grid->addWidget(m_halfButton, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    struct Place
    {
        const char *text;
        const char *name;
        ElementHardMoveAction half;
        ElementHardMoveAction full;
        int row;
        int column;
    };
    using A = ElementHardMoveAction;
    // Each entry holds the action for both states of the switch. Center has the same one twice, so
    // the switch makes no difference to it.
    const Place places[] = {
        {"Top", "top", A::halfTop, A::fullTop, 0, 1},
        {"Left", "left", A::halfLeft, A::fullLeft, 1, 0},
        {"Center", "center", A::center, A::center, 1, 1},
        {"Right", "right", A::halfRight, A::fullRight, 1, 2},
        {"Bottom", "bottom", A::halfBottom, A::fullBottom, 2, 1},
    };
    for (const Place &p : places) {
        auto *button = controls::themedButton(QString::fromLatin1(p.text), nameOf(p.name),
                                              theme::ButtonVariant::text, buttons);
        // A press takes the focus, so a value being typed is committed before the button acts.
        button->setFocusPolicy(Qt::ClickFocus);
        // Both actions are captured by value because the table is gone once this method returns,
        // but m_half is read on the click. Left thus sends halfLeft while the switch says "Half"
        // and fullLeft after it has been turned to "Full", with no need to reconnect.
        QObject::connect(button, &QPushButton::clicked, this, [this, half = p.half, full = p.full] {
            callParam(
                "a place-element button", [this] { return m_params.onHardMove; },
                m_half ? half : full);
        });
        grid->addWidget(button, p.row, p.column, Qt::AlignCenter);
    }
    // Equal stretch gives the side columns the same share, which keeps Top, Center and Bottom near
    // the middle although the captions differ in length.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    return buttons;
}

// Builds two rows of the same shape, one for aligning and one for distributing. Each has three
// buttons for the horizontal direction, a caption, and three for the vertical one.
QWidget *GeometryProperties::buildAlignRows()
{
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The actions and glyphs are matched by index, and the loop reads six of each. The glyph
    // parameter enforces that count at compile time, but the actions arrive as a plain pointer, so
    // their array must be kept at six by hand.
    auto addRow = [&](const QString &caption, auto actions, const IconGlyph(&glyphs)[6],
                      const char *prefix, auto callback) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        for (int i = 0; i < 6; ++i) {
            // The caption goes in before the fourth button. Its stretch takes the spare width,
            // which pushes the two sets of three to the edges of the row.
            if (i == 3) {
                auto *label = new QLabel(caption, rows);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignCenter);
                theme::setTextStyle(label, theme::TextStyle::bodySmall);
                row->addWidget(label, 1);
            }
            const auto action = actions[i];
            // The name ends in the value name of the action, so renaming a value also renames the
            // button for whoever looks it up. The length is passed along, so the text need not end
            // in a null character.
            auto *button = iconButton(glyphs[i], 20, QString(),
                                      nameOf(prefix) + QLatin1Char('.') +
                                          QString::fromLatin1(valueName(action).data(),
                                                              qsizetype(valueName(action).size())),
                                      rows);
            // The callback and the action are copied into the connection, since the arrays and
            // lambdas of this method do not outlive it.
            QObject::connect(button, &QToolButton::clicked, this,
                             [callback, action] { callback(action); });
            row->addWidget(button);
        }
        column->addLayout(row);
    };

    using Al = ElementAlignmentAction;
    // Keep this order in step with alignGlyphs below: moving one entry alone would put a wrong
    // icon on a working button.
    const Al alignments[6] = {Al::left, Al::center, Al::right, Al::top, Al::middle, Al::bottom};
    const IconGlyph alignGlyphs[6] = {icons::alignHorizontalLeft,  icons::alignHorizontalCenter,
                                      icons::alignHorizontalRight, icons::alignVerticalTop,
                                      icons::alignVerticalCenter,  icons::alignVerticalBottom};
    addRow(QStringLiteral("Align"), alignments, alignGlyphs, "align", [this](Al action) {
        callParam(
            "an align button", [this] { return m_params.onAlign; }, action);
    });
    column->addSpacing(kFieldGap);
    using D = ElementDistributeAction;
    // The outer entries are drawn as arrows and the two central ones as distribute icons; the
    // order must match distributeGlyphs.
    const D distributions[6] = {D::fromLeft, D::center, D::fromRight,
                                D::fromTop,  D::middle, D::fromBottom};
    const IconGlyph distributeGlyphs[6] = {icons::arrowBack,          icons::horizontalDistribute,
                                           icons::arrowForward,       icons::arrowUpward,
                                           icons::verticalDistribute, icons::arrowDownward};
    addRow(QStringLiteral("Distribute"), distributions, distributeGlyphs, "distribute",
           [this](D action) {
               callParam(
                   "a distribute button", [this] { return m_params.onDistribute; }, action);
           });
    return rows;
}

QWidget *GeometryProperties::buildArrangeButtons()
{
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    struct Arrange
    {
        IconGlyph glyph;
        const char *tooltip;
        ElementArrangeAction action;
        // Pixels left free after the button. The values 8, 24, 8 and 0 make two pairs: the moves
        // to the very front or back, then the moves by one step.
        int spaceAfter;
    };
    using A = ElementArrangeAction;
    const Arrange arrangements[] = {
        {icons::arrangeBringToFront, "Bring to Front", A::bringToFront, 8},
        {icons::arrangeSendToBack, "Send  to Back", A::sendToBack, 24},
        {icons::arrangeBringForward, "Bring Forward", A::bringForward, 8},
        {icons::arrangeSendBackward, "Send Backward", A::sendBackward, 0},
    };
    for (const Arrange &a : arrangements) {
        auto *button = iconButton(a.glyph, 22, QString::fromLatin1(a.tooltip),
                                  nameOf("arrange.") +
                                      QString::fromLatin1(valueName(a.action).data(),
                                                          qsizetype(valueName(a.action).size())),
                                  buttons);
        // The action is copied because the reference a ends with its turn of the loop.
        QObject::connect(button, &QToolButton::clicked, this, [this, action = a.action] {
            callParam(
                "an arrange button", [this] { return m_params.onArrange; }, action);
        });
        row->addWidget(button);
        if (a.spaceAfter > 0)
            row->addSpacing(a.spaceAfter);
    }
    row->addStretch(1);
    return buttons;
}

// Sets the flag and the caption together. Changing m_half directly would leave the button
// announcing one size while the place buttons send the other.
void GeometryProperties::setHalf(bool half)
{
    m_half = half;
    m_halfButton->setText(half ? QStringLiteral("Half") : QStringLiteral("Full"));
}

void GeometryProperties::apply(GeometryPropertiesViewModel params)
{
    // Stored before the fields are filled, so a handler that fires during the refresh already
    // meets the new callbacks. The parameter is moved from and must not be read afterwards.
    m_params = std::move(params);
    using namespace property_numbers;
    // Keeps "no common value" apart from a text: 47.5 becomes "48", but none stays none and does
    // not turn into the empty string wholeNumber would give.
    auto shown = [](std::optional<double> value) -> std::optional<QString> {
        if (!value)
            return std::nullopt;
        return wholeNumber(value);
    };
    m_width->setValue(shown(m_params.width));
    m_height->setValue(shown(m_params.height));
    m_x->setValue(shown(m_params.xPos));
    m_y->setValue(shown(m_params.yPos));
    // None has to be caught here, because degrees answers "0" for it and a mixed rotation would
    // then look like a real angle of zero.
    m_rotation->setValue(m_params.rotation ? std::optional<QString>(degrees(m_params.rotation))
                                           : std::nullopt);
    // Exactly one of the two is shown: the note for an item of a container, otherwise the
    // position, rotation and action controls.
    m_containerNote->setVisible(m_params.isEditingAContainer);
    m_notInContainer->setVisible(!m_params.isEditingAContainer);
}

} // namespace tavrel
