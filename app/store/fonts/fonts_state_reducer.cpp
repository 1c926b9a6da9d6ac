#include "app/store/fonts/fonts_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/file/file_actions.h"
#include "app/store/fonts/fonts_actions.h"
#include "app/store/reducer_table.h"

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

FontsStatePtr fontsReset(const FontsStatePtr &state, const CreateNewShowFile &)
{
    return withFonts(state, {});
}

FontsStatePtr fontsAdd(const FontsStatePtr &state, const AddFont &a)
{
    // A font of a uid already loaded is replaced where it stands.
    FontMap fonts = state->fonts;
    fonts.insert(a.font.uid, a.font);
    return withFonts(state, std::move(fonts));
}

FontsStatePtr fontsUpdateManifest(const FontsStatePtr &state, const UpdateCurrentManifest &a)
{
    // A font removed from the show is no longer one of its loaded fonts.
    FontMap fonts;
    for (const auto &entry : state->fonts) {
        if (std::ranges::any_of(a.manifest.requiredFonts,
                                [&](const FontModel &font) { return font.uid == entry.key; }))
            fonts.insertPtr(entry.key, entry.value);
    }
    return withFonts(state, std::move(fonts));
}

FontsStatePtr fontsSetLoaded(const FontsStatePtr &state, const SetLoadedFonts &a)
{
    // Of two fonts with one uid the later wins, at the place of the first.
    FontMap fonts;
    fonts.reserve(a.fonts.size());
    for (const FontModel &font : a.fonts)
        fonts.insert(font.uid, font);
    return withFonts(state, std::move(fonts));
}

using FontsHandlers = ReducerTable<FontsStatePtr>;

const FontsHandlers &fontsHandlers()
{
    static const FontsHandlers table{
        FontsHandlers::on<CreateNewShowFile, fontsReset>(),
        FontsHandlers::on<AddFont, fontsAdd>(),
        FontsHandlers::on<UpdateCurrentManifest, fontsUpdateManifest>(),
        FontsHandlers::on<SetLoadedFonts, fontsSetLoaded>(),
    };
    return table;
}

} // namespace

FontsStatePtr fontsStateReducer(const FontsStatePtr &state, const Action &action)
{
    return fontsHandlers().reduce(state, action);
}

} // namespace tavrel
