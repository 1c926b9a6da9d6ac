/*
 * Runs the font removal and font import error dialogs through a table of cases, each of which
 * opens one dialog, checks its card and closes it in one way. Both dialogs return a future of an
 * optional bool: true for the affirmative button, false for the negative one, and empty for a
 * press outside. They share one card type and one fixed size, so the same checks serve both, apart
 * from the buttons.
 */
#include "app/presentation/dialog_button_row.h"
#include "app/presentation/qt_font_dialogs.h"
#include "setup_dialogs_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

class FontDialogsTest : public SetupDialogsTest
{
protected:
    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        // Without a host the dialogs finish at once with no result, as the last test shows, and no
        // card would appear.
        fontDialogs.setHost(host);
    }

    QtFontDialogs fontDialogs;
};

TEST_F(FontDialogsTest, EachDialogShowsItsTextsInTheFixedFrameAndClosesWithItsAnswer)
{
    struct Case
    {
        std::string label;
        std::function<QFuture<std::optional<bool>>()> open;
        QString prefix;
        QString title;
        QString message;
        QString button; // "" presses outside
        // The error dialog has no negative button, so false does not occur for it.
        std::optional<bool> outcome;
    };
    const QString remove = "dialog.removeFonts";
    const QString error = "dialog.fontImportError";
    const QString one = "Are you sure you want to delete this font?";
    const QString several = "Are you sure you want to delete these fonts?";
    const std::vector<Case> cases{
        {"one font, delete", [&] { return fontDialogs.showRemoveFontsDialog(false); }, remove,
         "Delete Font", one, ".affirmative", true},
        {"several fonts, cancel", [&] { return fontDialogs.showRemoveFontsDialog(true); }, remove,
         "Delete Fonts", several, ".negative", false},
        {"several fonts, outside", [&] { return fontDialogs.showRemoveFontsDialog(true); }, remove,
         "Delete Fonts", several, "", std::nullopt},
        {"error, okay",
         [&] { return fontDialogs.showFontImportErrorDialog("Bell <b>MT</b> is bad"); }, error,
         "Font Loading Error", "Bell <b>MT</b> is bad", ".affirmative", true},
        {"error, outside", [&] { return fontDialogs.showFontImportErrorDialog("Gone"); }, error,
         "Font Loading Error", "Gone", "", std::nullopt},
    };
    // The cases share one host, so each has to leave it without cards for the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QFuture<std::optional<bool>> future = c.open();
        // The cast gives null both when no card is shown and when it is of another type, so the
        // check below covers both.
        auto *card = qobject_cast<FontDialogCard *>(shown(host, c.prefix));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), QSize(400, 175));
        auto *title = shown<QLabel>(card, c.prefix + ".title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(card->message()->text(), c.message);
        // Font names come into this text; as plain text "Bell <b>MT</b>" keeps its tags instead of
        // turning bold.
        EXPECT_EQ(card->message()->textFormat(), Qt::PlainText);
        // Alignment is a set of flags, so this tests the horizontal part and leaves the vertical
        // one open.
        EXPECT_TRUE(card->message()->alignment() & Qt::AlignHCenter);
        QPushButton *affirmative = card->buttons()->affirmativeButton();
        ASSERT_NE(affirmative, nullptr);
        if (c.prefix == remove) {
            EXPECT_EQ(affirmative->text(), "Delete");
            ASSERT_NE(card->buttons()->negativeButton(), nullptr);
            EXPECT_EQ(card->buttons()->negativeButton()->text(), "Cancel");
        } else {
            EXPECT_EQ(affirmative->text(), "Okay");
            EXPECT_EQ(card->buttons()->negativeButton(), nullptr);
        }
        if (c.button.isEmpty())
            clickOutside();
        else
            click(c.prefix + c.button);
        EXPECT_EQ(outcomeOf(future), c.outcome);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

TEST(FontDialogsWithoutHost, FinishAtOnceWithoutAResult)
{
    // No setHost call here, so there is nothing to show a card on.
    QtFontDialogs dialogs;
    EXPECT_EQ(outcomeOf(dialogs.showRemoveFontsDialog(true)), std::nullopt);
    EXPECT_EQ(outcomeOf(dialogs.showFontImportErrorDialog("Gone")), std::nullopt);
}

} // namespace
} // namespace tavrel::testing
