/*
 * Checks the rename dialog for a subtitle field, which returns the typed text in a future, or
 * nullopt when it is left without applying. The tests type into the focused field and watch the
 * Apply button, the Enter key and the card on the host.
 */
#include "setup_dialogs_test_support.h"

namespace tavrel::testing {
namespace {

TEST_F(SetupDialogsTest, RenameSubtitleFieldAppliesTheUntrimmedTextOnlyWhileItHoldsMoreThanBlanks)
{
    QFuture<std::optional<std::string>> future = dialogs.showRenameSubtitleFieldDialog("Role");
    QWidget *card = shown(host, "dialog.renameSubtitleField");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shown<QLabel>(card, "dialog.renameSubtitleField.title")->text(), "Rename Role");
    auto *field = shown<QLineEdit>(card, "dialog.renameSubtitleField.field");
    EXPECT_EQ(field->size(), QSize(300, 48));
    EXPECT_EQ(field->text(), "Role");
    EXPECT_EQ(focusedName(), "dialog.renameSubtitleField.field");
    QPushButton *apply = button("dialog.renameSubtitleField.apply");
    EXPECT_EQ(apply->text(), "Apply");
    EXPECT_EQ(button("dialog.renameSubtitleField.cancel")->text(), "Cancel");
    EXPECT_TRUE(apply->isEnabled());

    field->selectAll();
    type("   ");
    EXPECT_FALSE(apply->isEnabled());
    // Enter obeys the same rule as the button: with blanks alone it neither finishes the future
    // nor closes the card.
    pressEnter();
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(host->topCard(), card);

    // This is typed after the three blanks already there. The result keeps them and the trailing
    // space, because blanks decide whether applying is allowed but are not removed.
    type("Understudy ");
    EXPECT_TRUE(apply->isEnabled());
    pressEnter();
    EXPECT_EQ(outcomeOf(future), "   Understudy ");
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(SetupDialogsTest, RenameSubtitleFieldCancelAndAPressOutsideGiveNoResult)
{
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel);
        QFuture<std::optional<std::string>> future = dialogs.showRenameSubtitleFieldDialog("Role");
        // The text is changed first, so that both ways out are shown to drop an edit.
        type("s");
        if (byCancel)
            click("dialog.renameSubtitleField.cancel");
        else
            clickOutside();
        EXPECT_EQ(outcomeOf(future), std::nullopt);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

} // namespace
} // namespace tavrel::testing
