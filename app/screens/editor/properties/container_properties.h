#pragma once

#include "core/enum-converters/element_enums.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tavrel {

// What the "Container" card shows: the common layout of the containers among the elements
// (none where they differ) and where its buttons and edits go.
struct ContainerPropertiesParams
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
// layout container. Object name "containerProperties".
class ContainerProperties final : public QWidget
{
public:
    explicit ContainerProperties(QWidget *parent = nullptr);
    ~ContainerProperties() override;

    void setParams(ContainerPropertiesParams params);
    const ContainerPropertiesParams &params() const { return m_params; }

private:
    ContainerPropertiesParams m_params;
};

} // namespace tavrel
