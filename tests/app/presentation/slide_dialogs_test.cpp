/*
 * Exercises the slide confirmations of QtSlideDialogs, each of which hands back a future of an
 * optional bool. The first test runs two dialogs from one table: it opens a dialog, reads its card
 * by object names built from a prefix, answers it, then reads the future and checks that the host
 * holds no card. The fixture supplies the host that the cards appear on. The last test goes
 * without that host and expects the future to end at once with no value.
 */
#include "app/presentation/qt_slide_dialogs.h"
#include "setup_dialogs_test_support.h"

#include <functional>
#include <vector>

namespace tavrel::testing {
namespace {

class SlideDialogsTest : public SetupDialogsTest
{
protected:
    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        // Without a host the dialogs finish at once with nullopt, so it is set before any test
        // body opens one.
        slideDialogs.setHost(host);
    }

    QtSlideDialogs slideDialogs;
};

TEST_F(SlideDialogsTest, ConfirmationsAnswerFalseTrueOrNothingWhenDismissed)
{
    struct Dialog
    {
        QString prefix;
        std::function<QFuture<std::optional<bool>>()> open;
        QString title;
        QString content;
        // stop and goAhead are name suffixes, not whole names: "dialog.deleteSlide" plus ".cancel"
        // finds the button.
        QString stop;
        QString goAhead;
        QString stopText;
        QString goAheadText;
        QString goAheadVariant;
    };
    const std::vector<Dialog> dialogsUnderTest{
        {"dialog.deleteSlide", [&] { return slideDialogs.showDeleteSlideDialog(); }, "Delete Slide",
         "Are you sure?", ".cancel", ".delete", "Cancel", "Delete", "text"},
        {"dialog.reorientateSlides",
         [&] { return slideDialogs.showReorientateSlidesConfirmationDialog(); },
         "Update Presentation Size",
         "If you continue, any elements outside the bounds of the new size will be moved to "
         "inside the new size boundaries.\nAre you sure you want to continue?",
         ".buttons.negative", ".buttons.affirmative", "Cancel", "Continue", "raised"},
    };
    for (const Dialog &dialog : dialogsUnderTest) {
        SCOPED_TRACE(dialog.prefix.toStdString());
        struct Answer
        {
            QString button; // "" presses outside
            std::optional<bool> outcome;
        };
        // An answer closes the card, so the dialog is opened anew for each of the three answers.
        for (const Answer &answer :
             {Answer{dialog.stop, false}, Answer{dialog.goAhead, true}, Answer{"", std::nullopt}}) {
            SCOPED_TRACE(answer.button.toStdString());
            QFuture<std::optional<bool>> future = dialog.open();
            QWidget *card = shown(host, dialog.prefix);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(shown<QLabel>(card, dialog.prefix + ".title")->text(), dialog.title);
            EXPECT_EQ(shown<QLabel>(card, dialog.prefix + ".content")->text(), dialog.content);
            QPushButton *stop = button(dialog.prefix + dialog.stop);
            QPushButton *goAhead = button(dialog.prefix + dialog.goAhead);
            ASSERT_NE(stop, nullptr);
            ASSERT_NE(goAhead, nullptr);
            EXPECT_EQ(stop->text(), dialog.stopText);
            EXPECT_EQ(goAhead->text(), dialog.goAheadText);
            // Both positions are mapped into the card's coordinates, so they compare even if the
            // buttons sit in different parents.
            EXPECT_LT(stop->mapTo(card, QPoint()).x(), goAhead->mapTo(card, QPoint()).x());
            EXPECT_EQ(goAhead->property("variant").toString(), dialog.goAheadVariant);
            if (answer.button.isEmpty())
                clickOutside();
            else
                click(dialog.prefix + answer.button);
            // Refusing gives false while dismissing gives nullopt; callers can tell the two apart.
            EXPECT_EQ(outcomeOf(future), answer.outcome);
            EXPECT_EQ(host->cardCount(), 0);
        }
    }
}

TEST_F(SlideDialogsTest, TheOrientationConfirmationIsItsFixedBox)
{
    QFuture<std::optional<bool>> future = slideDialogs.showReorientateSlidesConfirmationDialog();
    QWidget *card = shown(host, "dialog.reorientateSlides");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->size(), QSize(488, 275));
    click("dialog.reorientateSlides.buttons.negative");
    // Answering at the end closes the card, so the future does not outlive the test unanswered.
    EXPECT_EQ(outcomeOf(future), false);
}

TEST(SlideDialogsWithoutHost, FinishAtOnceWithoutAResult)
{
    QtSlideDialogs dialogs;
    EXPECT_EQ(outcomeOf(dialogs.showReorientateSlidesConfirmationDialog()), std::nullopt);
    EXPECT_EQ(outcomeOf(dialogs.showDeleteSlideDialog()), std::nullopt);
}

} // namespace
} // namespace tavrel::testing
