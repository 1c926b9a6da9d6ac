/*
 * Checks that align and distribute actions which cannot be carried out produce a warning, and that
 * ones without a fault to report stay quiet. Each row of one table is tried in two ways:
 * slidesEditWarning is asked directly, then the action goes through a Store whose only middleware
 * is the logging one. A row that expects a warning must also leave the slides state untouched.
 */
#include "app/effects/middleware/reducer_log_middleware.h"

#include "app/store/actions.h"
#include "app/store/slides/slides_edit_warnings.h"
#include "app/store/slides/slides_state_reducer.h"
#include "app/store/slides_test_deck.h"
#include "app/store/store_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace tavrel;
using namespace tavrel::ops_testing;
using namespace tavrel::testing;

namespace {

SlidesStatePtr reduceSlides(const SlidesStatePtr &state, const Action &action)
{
    return slidesStateReducer(state, action);
}

} // namespace

TEST(SlidesStateReducer, EditsLeftUndoneForAMissingSlideOrParentAreLoggedByTheMiddleware)
{
    const SlidesStatePtr state = deck();
    const LayoutElementModel t = elementsOf(state).at(eref("t"));
    const struct
    {
        const char *name;
        Action action;
        // Empty when nothing may be logged. Distributing only the unknown x is such a case, even
        // though its parent zz is missing too.
        std::string_view warning;
    } rows[] = {
        {"align in a missing slide",
         AlignElements{"nope", {t}, ElementAlignmentAction::left, eref("g")},
         "rootElements collection was null in AlignElements action"},
        {"align in a missing parent",
         AlignElements{"s1", {t}, ElementAlignmentAction::left, eref("zz")},
         "parentElement was null in AlignElements action"},
        {"distribute in a missing parent",
         DistributeElements{"s1", ElementDistributeAction::fromLeft, {eref("t")}, eref("zz")},
         "parentElement was null in DistributeElements action"},
        {"align at the top level of a missing slide",
         AlignElements{"nope", {t}, ElementAlignmentAction::left, {}},
         {}},
        {"distribute of no existing element",
         DistributeElements{"s1", ElementDistributeAction::fromLeft, {eref("x")}, eref("zz")},
         {}},
        {"align in an existing parent",
         AlignElements{
             "s1", {at(elementsOf(state), "g/a")}, ElementAlignmentAction::left, eref("g")},
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(slidesEditWarning(*state, row.action), row.warning);
        if (!row.warning.empty()) {
            // Compares pointers, so the reducer has to hand back the same object; an equal copy
            // would fail.
            EXPECT_EQ(reduceSlides(state, row.action), state);
        }

        // A new store and log for each row keep one row's warning out of the next. The initial
        // state is copied so that the deck can be put into it.
        auto start = std::make_shared<AppState>(*AppState::initial());
        start->slidesState = state;
        std::vector<std::string> logged;
        tavrel::testing::FakeClock clock;
        Store store(
            start, appStateReducer,
            {reducerLogMiddleware([&](std::string_view warning) { logged.emplace_back(warning); })},
            tavrel::testing::servicesWith(clock));
        store.dispatch(row.action);
        // A quiet row expects no callback at all, which differs from one callback with empty text.
        EXPECT_EQ(logged, row.warning.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{std::string(row.warning)});
    }
}
