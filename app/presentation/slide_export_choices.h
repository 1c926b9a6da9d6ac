#pragma once

#include "app/services/slide_export_dialogs.h"

#include <string>
#include <vector>

namespace tavrel {

// The quality slider's range and step.
inline constexpr int kMinExportQuality = 10;
inline constexpr int kMaxExportQuality = 100;
inline constexpr int kExportQualityStep = 10;

// A remembered quality as the slider can show it: clamped to 10..100 and snapped to the nearest
// step (halves up), so a settings file edited by hand or written by an older version still gives
// one of the ten values.
int snapExportQuality(std::int64_t quality);

// The export options dialog's own state while it is open.
struct SlideExportPreDialogState
{
    bool overwriteExisting = true;
    int compressionRatio = 90;
    ImageInterpolationType interpolationType = ImageInterpolationType::average;
    OrderedSet<std::string> disabledSlideIds;
    bool includedSlidesExpanded = false;
    bool clearExisting = false;

    static SlideExportPreDialogState from(const LastOrvantExportSettingsModel &lastSettings);
};

// The slides that are not excluded; ids of slides no longer in the show count for nothing.
int getExportSlidesCount(const std::vector<SlideModel> &slides,
                         const OrderedSet<std::string> &disabledSlideIds);

SlideExportPreDialogResult buildSlideExportPreDialogResult(const SlideExportPreDialogState &state,
                                                           const std::vector<SlideModel> &slides);

// The "All" box of the slide checklist.
enum class AllEnabledState { all, none, some };

// Ticked when every slide is included (also for no slides), unticked when every one is excluded.
AllEnabledState reduceAllEnabledState(const std::vector<SlideModel> &slides,
                                      const OrderedSet<std::string> &disabledSlideIds);
// A click on "All": when ticked every listed slide is excluded, otherwise every one included.
// Ids that belong to no listed slide stay in the set.
OrderedSet<std::string> handleAllCheckboxChanged(const std::vector<SlideModel> &slides,
                                                 const OrderedSet<std::string> &disabledSlideIds);
// A click on one slide's box.
OrderedSet<std::string> handleSlideEnabledChanged(const OrderedSet<std::string> &disabledSlideIds,
                                                  const std::string &slideId, bool enabled);

} // namespace tavrel
