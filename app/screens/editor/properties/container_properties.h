#pragma once

#include "core/enum-converters/element_enums.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tavrel {

class AlignmentSelectorShuffler;
class ContainerRunLoadingSelector;
class CrossAxisAlignmentSelector;
class MainAxisAlignmentSelector;
class WrapAlignmentSelector;
class WrapCheckBox;

// What the "Container" card shows: the common layout of the containers among the elements
// (none where they differ) and where its buttons and edits go.
struct ContainerPropertiesViewModel
{
    // Exactly one container is among the elements and it has at least one item.
    bool canEditItems = false;
    // The editor is in the add-items mode.
    bool isContainerizing = false;
    std::optional<bool> wrapEnabled;
    std::optional<MainAxisAlignment> mainAxisAlignment;
    std::optional<CrossAxisAlignment> crossAxisAlignment;
    std::optional<RunAlignment> runAlignment;
    std::optional<ContainerRunLoading> runLoading;
    std::optional<Axis> axis;
    std::function<void(MainAxisAlignment)> onMainAxisAlignmentChanged;
    std::function<void(CrossAxisAlignment)> onCrossAxisAlignmentChanged;
    std::function<void(Axis)> onAxisChanged;
    std::function<void(RunAlignment)> onRunAlignmentChanged;
    std::function<void(ContainerRunLoading)> onRunLoadingChanged;
    std::function<void(bool)> onWrapChanged;
    std::function<void()> onEditItems;
    std::function<void()> onAddItems;
    std::function<void()> onFinishAddingItems;
};

// The add-items and edit-items buttons, the axis, the spacings and the wrapping of an auto
// layout container. Where the axis is none the labels are those of the horizontal axis. The
// cross-axis spacing is enabled only while wrapping is off (disabled it shows the centre); the
// spacing and loading of overflowed rows only while it is on or mixed. The "Wrap Overflow" box
// shows mixed for none; a click reports true from empty and false from ticked or mixed. A
// control whose callback is absent is disabled.
//
// Object names: "containerProperties"; the buttons "containerProperties.addItems",
// "containerProperties.finish" (shown only in the add-items mode),
// "containerProperties.editItems"; the axis toggles "containerProperties.horizontal" and
// "containerProperties.vertical" (QToolButton); the dropdowns "containerProperties.mainAxis",
// "containerProperties.crossAxis" (inside "alignmentSelectorShuffler", with its labels
// "alignmentSelectorShuffler.horizontalLabel" and ".verticalLabel"),
// "containerProperties.runAlignment", "containerProperties.runLoading" (QComboBox); the check
// box "containerProperties.wrap" with "containerProperties.wrapLabel"; the labels
// "containerProperties.runAlignmentLabel" and "containerProperties.runLoadingLabel".
class ContainerProperties final : public QWidget
{
public:
    explicit ContainerProperties(QWidget *parent = nullptr);
    ~ContainerProperties() override;

    void apply(ContainerPropertiesViewModel params);
    const ContainerPropertiesViewModel &params() const { return m_params; }

    MainAxisAlignmentSelector *mainAxisSelector() const { return m_mainAxis; }
    CrossAxisAlignmentSelector *crossAxisSelector() const { return m_crossAxis; }
    WrapAlignmentSelector *runAlignmentSelector() const { return m_runAlignment; }
    ContainerRunLoadingSelector *runLoadingSelector() const { return m_runLoading; }
    QCheckBox *wrapBox() const;

private:
    void showAxis();

    ContainerPropertiesViewModel m_params;
    QPushButton *m_addItems = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_editItems = nullptr;
    QToolButton *m_horizontal = nullptr;
    QToolButton *m_vertical = nullptr;
    MainAxisAlignmentSelector *m_mainAxis = nullptr;
    CrossAxisAlignmentSelector *m_crossAxis = nullptr;
    AlignmentSelectorShuffler *m_shuffler = nullptr;
    WrapCheckBox *m_wrap = nullptr;
    WrapAlignmentSelector *m_runAlignment = nullptr;
    ContainerRunLoadingSelector *m_runLoading = nullptr;
    QLabel *m_runLoadingLabel = nullptr;
};

} // namespace tavrel
