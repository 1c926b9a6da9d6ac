/*
 * Answers, from the slice as it stands before an edit, whether an align or distribute will find
 * its slide and parent, and returns the text to log if not. It repeats the lookups of the slides
 * reducer's two handlers, so a guard changed there needs the same change here. The views it
 * returns point at string literals and stay valid for as long as the program runs.
 */
#include "app/store/slides/slides_edit_warnings.h"

#include "app/store/slides/slides_actions.h"
#include "app/utils/element_tree.h"

#include <algorithm>

namespace tavrel {

namespace {

const SlideModel *slideForWarning(const SlidesState &state, const std::string &id)
{
    return id.empty() ? nullptr : state.slides.find(id);
}

} // namespace

std::string_view slidesEditWarning(const SlidesState &state, const Action &action)
{
    if (const auto *align = action.as<AlignElements>()) {
        if (align->parentId.isEmpty())
            return {};
        const SlideModel *slide = slideForWarning(state, align->slideId);
        if (!slide)
            return "rootElements collection was null in AlignElements action";
        if (!retrieveLayoutElement(slide->elements, align->parentId))
            return "parentElement was null in AlignElements action";
        return {};
    }
    if (const auto *distribute = action.as<DistributeElements>()) {
        const SlideModel *slide = slideForWarning(state, distribute->slideId);
        // A missing slide stays silent here, whereas the align branch above reports it once a
        // parent is named.
        if (!slide || distribute->parentId.isEmpty())
            return {};
        // The parent is looked for only when some listed element exists.
        const bool anyListed =
            std::any_of(distribute->elementIds.begin(), distribute->elementIds.end(),
                        [&](const ElementRef &ref) {
                            return bool(retrieveLayoutElement(slide->elements, ref));
                        });
        if (anyListed && !retrieveLayoutElement(slide->elements, distribute->parentId))
            return "parentElement was null in DistributeElements action";
    }
    return {};
}

} // namespace tavrel
