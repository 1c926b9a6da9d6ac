#pragma once

#include "app/editor_types/editor_enums.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace tavrel {

class ExpandingPanel;
class PropertyField;

// What the untitled first card shows: the common size, position and rotation of the selection
// (none where the elements differ) and where its edits and buttons go.
struct GeometryPropertiesViewModel
{
    // The open element is a container or lies inside one: only the size can be typed.
    bool isEditingAContainer = false;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> xPos;
    std::optional<double> yPos;
    // Radians.
    std::optional<double> rotation;
    std::function<void(ElementAlignmentAction)> onAlign;
    // width, height, xPos, yPos or rotation with the committed text (degrees for rotation).
    std::function<void(ElementProperty, const QString &text)> onFieldChanged;
    std::function<void()> onGroup;
    std::function<void()> onUngroup;
    std::function<void(ElementArrangeAction)> onArrange;
    std::function<void(ElementDistributeAction)> onDistribute;
    std::function<void(ElementHardMoveAction)> onHardMove;
};

// Size, position and rotation fields and the buttons that group, place, align, distribute and
// stack the selection. Object names start with "drawer.geometry.": the fields "width", "height",
// "x", "y", "rotation"; the buttons "group", "ungroup", "half", "top", "left", "center", "right",
// "bottom", "align.<action>", "distribute.<action>", "arrange.<action>"; the sections
// "placePanel", "alignPanel", "arrangePanel"; the note "containerNote".
class GeometryProperties final : public QWidget
{
public:
    explicit GeometryProperties(QWidget *parent = nullptr);
    ~GeometryProperties() override;

    void apply(GeometryPropertiesViewModel params);
    const GeometryPropertiesViewModel &params() const { return m_params; }

    // Whether the place buttons make half moves ("Half") or full ones ("Full").
    bool isHalf() const { return m_half; }

private:
    PropertyField *addField(ElementProperty property, const QString &name, const QString &label);
    QWidget *buildPlaceButtons();
    QWidget *buildAlignRows();
    QWidget *buildArrangeButtons();
    void setHalf(bool half);

    GeometryPropertiesViewModel m_params;
    bool m_half = true;
    PropertyField *m_width = nullptr;
    PropertyField *m_height = nullptr;
    PropertyField *m_x = nullptr;
    PropertyField *m_y = nullptr;
    PropertyField *m_rotation = nullptr;
    QLabel *m_containerNote = nullptr;
    QWidget *m_notInContainer = nullptr;
    QAbstractButton *m_halfButton = nullptr;
};

} // namespace tavrel
