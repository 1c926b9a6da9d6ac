#pragma once

#include "core/enum-converters/element_enums.h"

#include "app/screens/editor/properties/eliding_combo_box.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tavrel {

// The dropdowns of the container card: 164 wide, the text in the large body style at 14. Their
// labels follow the axis, so the user reads left, right, top and bottom, never start and end.
// A value of none shows no choice; a disabled dropdown reports nothing.
class AlignmentDropdown : public ElidingComboBox
{
public:
    static constexpr int kWidth = 164;

    explicit AlignmentDropdown(QWidget *parent = nullptr);

protected:
    struct Entry
    {
        int value = 0;
        QString label;
    };

    // Lists the entries (their texts replaced in place when only the axis changed), shows the
    // entry of value, and reports the user's choices to onChosen.
    void present(const std::vector<Entry> &entries, std::optional<int> value, bool enabled,
                 std::function<void(int)> onChosen);

private:
    std::function<void(int)> m_onChosen;
};

struct MainAxisAlignmentSelectorViewModel
{
    std::optional<MainAxisAlignment> value;
    Axis axis = Axis::horizontal;
    std::function<void(MainAxisAlignment)> onChanged;
};

// Spacing along the axis: "Left"/"Top", "Center"/"Middle", "Right"/"Bottom", then "Space Evenly",
// "Space Between", "Space Around". Always enabled (while it has a callback).
class MainAxisAlignmentSelector final : public AlignmentDropdown
{
public:
    explicit MainAxisAlignmentSelector(QWidget *parent = nullptr);
    void apply(MainAxisAlignmentSelectorViewModel params);

private:
    MainAxisAlignmentSelectorViewModel m_params;
};

struct CrossAxisAlignmentSelectorViewModel
{
    std::optional<CrossAxisAlignment> value;
    Axis axis = Axis::horizontal;
    bool enabled = true;
    std::function<void(CrossAxisAlignment)> onChanged;
};

// Spacing across the axis: "Top"/"Left", "Middle"/"Center", "Bottom"/"Right", "Fill". Disabled,
// it shows center whatever the value. Its tooltip says why it can be disabled.
class CrossAxisAlignmentSelector final : public AlignmentDropdown
{
public:
    static inline const QString kTooltip =
        QStringLiteral("Option disabled when 'Wrap Overflow' is enabled.");

    explicit CrossAxisAlignmentSelector(QWidget *parent = nullptr);
    void apply(CrossAxisAlignmentSelectorViewModel params);

private:
    CrossAxisAlignmentSelectorViewModel m_params;
};

struct WrapAlignmentSelectorViewModel
{
    std::optional<RunAlignment> value;
    std::optional<bool> wrapEnabled;
    std::function<void(RunAlignment)> onChanged;
    Axis axis = Axis::horizontal;
};

// Spacing of the overflowed rows or columns: "Top"/"Left", "Middle"/"Center", "Bottom"/"Right",
// "Space Evenly", "Space Between", "Space Around". Enabled unless wrapping is off.
class WrapAlignmentSelector final : public AlignmentDropdown
{
public:
    explicit WrapAlignmentSelector(QWidget *parent = nullptr);
    void apply(WrapAlignmentSelectorViewModel params);

private:
    WrapAlignmentSelectorViewModel m_params;
};

struct ContainerRunLoadingSelectorViewModel
{
    std::optional<ContainerRunLoading> value;
    std::optional<bool> wrapEnabled;
    std::function<void(ContainerRunLoading)> onChanged;
    Axis axis = Axis::horizontal;
};

// Which end gets the fuller rows or columns: "Top Heavy"/"Left Heavy", "Bottom Heavy"/"Right
// Heavy". Enabled unless wrapping is off.
class ContainerRunLoadingSelector final : public AlignmentDropdown
{
public:
    explicit ContainerRunLoadingSelector(QWidget *parent = nullptr);
    void apply(ContainerRunLoadingSelectorViewModel params);

private:
    ContainerRunLoadingSelectorViewModel m_params;
};

// The main-axis and cross-axis dropdowns, put so that horizontal spacing always comes first: a
// column of a dropdown, "Horizontal Spacing", the other dropdown, "Vertical Spacing". The main
// axis dropdown leads for a horizontal axis, the cross-axis one for a vertical axis. Object
// names "alignmentSelectorShuffler", its labels "alignmentSelectorShuffler.horizontalLabel" and
// "alignmentSelectorShuffler.verticalLabel".
class AlignmentSelectorShuffler final : public QWidget
{
public:
    AlignmentSelectorShuffler(MainAxisAlignmentSelector *mainAxis,
                              CrossAxisAlignmentSelector *crossAxis, QWidget *parent = nullptr);

    void setAxis(Axis axis);
    Axis axis() const { return m_axis; }

private:
    void layoutChildren();

    Axis m_axis = Axis::horizontal;
    MainAxisAlignmentSelector *m_mainAxis = nullptr;
    CrossAxisAlignmentSelector *m_crossAxis = nullptr;
    QLabel *m_horizontalLabel = nullptr;
    QLabel *m_verticalLabel = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace tavrel
