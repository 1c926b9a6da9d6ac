#include "app/presentation/internal_title_validator.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(InternalTitleInputValidator, ChecksEmptinessThenUseThenPlaceholderCharacters)
{
    const std::set<std::string> taken{"Ensemble #1", "Swing {2}"};
    struct Case
    {
        std::optional<std::string> value;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {std::nullopt, "Please enter an Internal Title."},
        {"", "Please enter an Internal Title."},
        {"Ensemble #1", "The name Ensemble #1 is already in use."},
        // A taken title is reported as taken before its characters are looked at.
        {"Swing {2}", "The name Swing {2} is already in use."},
        // Exact comparison: other capitals or blanks make another title.
        {"ensemble #1", std::nullopt},
        {" Ensemble #1", std::nullopt},
        {"Ensemble #1 ", std::nullopt},
        {"{Lead", "'{' or '}' are not allowed"},
        {"Lead}", "'{' or '}' are not allowed"},
        {"Lead | Swing", "'{' or '}' are not allowed"},
        {" ", std::nullopt},
        {"Ensemble #3", std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.value.value_or("<absent>"));
        EXPECT_EQ(internalTitleInputValidator(row.value, taken), row.error);
    }
}

} // namespace
} // namespace tavrel
