#pragma once

#include "app/store/action.h"
#include "app/store/show/show_state.h"

#include <string>

namespace tavrel {

// The next show slice; the very pointer it was given for an action that changes nothing.
//
// Besides what each action asks, the reducer keeps the show document whole: every map keyed by
// its records' own ids, one trackRefsByName entry per track and exactly one list entry per
// track and per artist. An action that would break that (a second track with a taken internal
// title or ref, a list that leaves out or repeats a track, deleting a list entry that is not a
// divider) changes nothing.
ShowStatePtr showStateReducer(const ShowStatePtr &state, const Action &action);

// title when no key of trackRefsByName holds it; otherwise the first " <digit>" after a word
// character, "|" or a blank counted up by one ("Violin 9" gives "Violin 10", "Violin 10" gives
// "Violin 20"), or " 2" appended when there is none, until the title is free.
std::string generateValidInternalTitle(const std::string &title,
                                       const OrderedMap<std::string, TrackRef> &trackRefsByName);

// The fields with a new one appended under uid: "Subtitle " followed by their number plus one.
OrderedMap<std::string, SubtitleFieldModel>
createSubtitleField(const OrderedMap<std::string, SubtitleFieldModel> &fields,
                    const std::string &uid);

} // namespace tavrel
