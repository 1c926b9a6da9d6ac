/*
 * Builds the state of a new show, whose one record is the built-in preset.
 */
#include "app/store/show/show_state.h"

namespace tavrel {

std::shared_ptr<const ShowState> ShowState::initial()
{
    auto state = std::make_shared<ShowState>();
    state->presets.insert(PresetModel::builtIn().uid, PresetModel::builtIn());
    return state;
}

} // namespace tavrel
