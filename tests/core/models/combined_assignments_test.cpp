/*
 * Checks how a selected preset and a list of nested presets merge into one ordered set of
 * assignments that remembers where each entry came from. Rows are rendered as short texts so that
 * track, artist, source and order are compared together. The last test turns the merged result
 * back into a plain cast change.
 */
#include "core/models/combined_assignments.h"
#include "support/preset_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrel {
namespace {

using Texts = std::vector<std::string>;

// "track=artist" for the selected preset's own entries, "track=artist<source" for nested ones.
Texts entriesOf(const CombinedAssignments &assignments)
{
    Texts texts;
    for (const auto &entry : assignments) {
        std::string text = entry.key + "=" + entry.value->actorRef.uid;
        // The source name is added just for nested entries, so a missing "<" in an expected text
        // also checks the flag.
        if (entry.value->fromNestedPreset)
            text += "<" + entry.value->sourcePresetName;
        texts.push_back(text);
    }
    return texts;
}

TEST(BuildCombinedAssignments, LaterPresetsWinExceptWhereTheyLeaveATrackUnassigned)
{
    const PresetModel base = presetWithCast("base", {{"t1", "ann"}, {"t2", "ben"}, {"t3", "cy"}});
    const PresetModel cover =
        presetWithCast("cover", {{"t1", "dee"}, {"t2", "UNASSIGNED"}, {"t4", ""}});
    const PresetModel cut = presetWithCast("cut", {{"t1", "CUT"}, {"t3", "UNASSIGNED"}});
    struct Case
    {
        const char *name;
        const PresetModel *preset;
        std::vector<PresetModel> nested;
        Texts expected;
    };
    // Without a selected preset the result is empty, even when nested ones are given. UNASSIGNED
    // in a nested preset keeps the entry beneath, as with t2=ben, but in the selected preset it
    // stands as its own entry. With {cover, cut} t1 ends as CUT, and with {cut, cover} as dee.
    const Case cases[] = {
        {"no preset", nullptr, {cover}, {}},
        {"own entries only", &base, {}, {"t1=ann", "t2=ben", "t3=cy"}},
        {"own unassigned entries stand", &cover, {}, {"t1=dee", "t2=UNASSIGNED", "t4="}},
        {"one overlay, a blank ref replaces too",
         &base,
         {cover},
         {"t1=dee<cover night", "t2=ben", "t3=cy", "t4=<cover night"}},
        {"cut over an artist of an earlier nested preset",
         &base,
         {cover, cut},
         {"t1=CUT<cut night", "t2=ben", "t3=cy", "t4=<cover night"}},
        {"the order decides",
         &base,
         {cut, cover},
         {"t1=dee<cover night", "t2=ben", "t3=cy", "t4=<cover night"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entriesOf(buildCombinedAssignments(c.preset, c.nested)), c.expected);
    }
}

TEST(BuildCombinedAssignments, TheCastChangeKeepsTheOrderAndTheRefs)
{
    const PresetModel base = presetWithCast("base", {{"t2", "ben"}, {"t1", "ann"}});
    const PresetModel cover = presetWithCast("cover", {{"t3", "CUT"}, {"t1", "dee"}});
    // The source marks are dropped here. t1 is replaced in place by dee, and t3, new to the base,
    // goes last.
    const CastChangeModel cast = toCastChange(buildCombinedAssignments(&base, {cover}));
    Texts texts;
    for (const auto &entry : cast.assignments)
        texts.push_back(entry.key.uid + "=" + entry.value->uid);
    EXPECT_EQ(texts, (Texts{"t2=ben", "t1=dee", "t3=CUT"}));
}

} // namespace
} // namespace tavrel
