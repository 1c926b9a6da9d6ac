#include "app/store/fonts/fonts_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/file/file_actions.h"
#include "app/store/fonts/fonts_actions.h"

#include <algorithm>

#include <memory>
#include <utility>

namespace tavrel {

namespace {

using FontMap = OrderedMap<std::string, FontModel>;

FontsStatePtr withFonts(const FontsStatePtr &state, FontMap fonts)
{
    if (fonts == state->fonts)
        return state;
    auto next = std::make_shared<FontsState>(*state);
    next->fonts = std::move(fonts);
    return next;
}

} // namespace

FontsStatePtr fontsStateReducer(const FontsStatePtr &state, const Action &action)
{
    if (action.is<CreateNewShowFile>())
        return withFonts(state, {});
    if (const auto *a = action.as<AddFont>()) {
        // A font of a uid already loaded is replaced where it stands.
        FontMap fonts = state->fonts;
        fonts.insert(a->font.uid, a->font);
        return withFonts(state, std::move(fonts));
    }
    if (const auto *a = action.as<UpdateCurrentManifest>()) {
        // A font removed from the show is no longer one of its loaded fonts.
        FontMap fonts;
        for (const auto &entry : state->fonts) {
            if (std::ranges::any_of(a->manifest.requiredFonts,
                                    [&](const FontModel &font) { return font.uid == entry.key; }))
                fonts.insertPtr(entry.key, entry.value);
        }
        return withFonts(state, std::move(fonts));
    }
    if (const auto *a = action.as<SetLoadedFonts>()) {
        // Of two fonts with one uid the later wins, at the place of the first.
        FontMap fonts;
        fonts.reserve(a->fonts.size());
        for (const FontModel &font : a->fonts)
            fonts.insert(font.uid, font);
        return withFonts(state, std::move(fonts));
    }
    return state;
}

} // namespace tavrel
