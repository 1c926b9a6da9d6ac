/*
 * Holds the rules of the export options apart from any widget. The choice of slides is kept as a
 * set of excluded ids, so a slide the set doesn't know counts as included. from() turns remembered
 * settings into the dialog's state, the handlers answer a click with a new set, and
 * buildSlideExportPreDialogResult() turns the final state into the result.
 */
#include "app/presentation/slide_export_choices.h"

#include <algorithm>

namespace tavrel {

int snapExportQuality(std::int64_t quality)
{
    // Clamping is done in 64 bits before the value becomes an int, so a huge stored number ends at
    // 100 instead of being cut to some other value. Adding half a step before the integer division
    // rounds: 84 gives 89 / 10 = 8, so 80, and 85 gives 90 / 10 = 9, so 90.
    const std::int64_t clamped =
        std::clamp<std::int64_t>(quality, kMinExportQuality, kMaxExportQuality);
    return int((clamped + kExportQualityStep / 2) / kExportQualityStep * kExportQualityStep);
}

SlideExportPreDialogState
SlideExportPreDialogState::from(const LastOrvantExportSettingsModel &lastSettings)
{
    SlideExportPreDialogState state;
    state.overwriteExisting = lastSettings.overwriteExisting;
    state.compressionRatio = snapExportQuality(lastSettings.compressionRatio);
    state.interpolationType = lastSettings.interpolationType;
    state.disabledSlideIds = lastSettings.disabledSlideIds;
    state.clearExisting = lastSettings.clearExisting;
    return state;
}

int getExportSlidesCount(const std::vector<SlideModel> &slides,
                         const OrderedSet<std::string> &disabledSlideIds)
{
    return int(std::ranges::count_if(
        slides, [&](const SlideModel &slide) { return !disabledSlideIds.contains(slide.uid); }));
}

SlideExportPreDialogResult buildSlideExportPreDialogResult(const SlideExportPreDialogState &state,
                                                           const std::vector<SlideModel> &slides)
{
    SlideExportPreDialogResult result;
    result.overwriteExisting = state.overwriteExisting;
    result.compressionRatio = state.compressionRatio;
    result.interpolationType = state.interpolationType;
    // The ids follow the order of the slides, not that of the set. The excluded set is passed on
    // whole, with ids that match no listed slide.
    for (const SlideModel &slide : slides)
        if (!state.disabledSlideIds.contains(slide.uid))
            result.slideIds.push_back(slide.uid);
    result.disabledSlideIds = state.disabledSlideIds;
    result.clearExisting = state.clearExisting;
    return result;
}

AllEnabledState reduceAllEnabledState(const std::vector<SlideModel> &slides,
                                      const OrderedSet<std::string> &disabledSlideIds)
{
    const int included = getExportSlidesCount(slides, disabledSlideIds);
    // This test comes before the one for zero: with no slides both counts are 0, and the answer
    // has to be "all".
    if (included == int(slides.size()))
        return AllEnabledState::all;
    return included == 0 ? AllEnabledState::none : AllEnabledState::some;
}

OrderedSet<std::string> handleAllCheckboxChanged(const std::vector<SlideModel> &slides,
                                                 const OrderedSet<std::string> &disabledSlideIds)
{
    OrderedSet<std::string> next = disabledSlideIds;
    // A partly ticked box counts as not ticked. With three slides and one excluded, the first
    // click includes all three and the next excludes all three.
    const bool excludeAll = reduceAllEnabledState(slides, disabledSlideIds) == AllEnabledState::all;
    for (const SlideModel &slide : slides) {
        if (excludeAll)
            next.insert(slide.uid);
        else
            next.erase(slide.uid);
    }
    return next;
}

OrderedSet<std::string> handleSlideEnabledChanged(const OrderedSet<std::string> &disabledSlideIds,
                                                  const std::string &slideId, bool enabled)
{
    OrderedSet<std::string> next = disabledSlideIds;
    if (enabled)
        next.erase(slideId);
    else
        next.insert(slideId);
    return next;
}

} // namespace tavrel
