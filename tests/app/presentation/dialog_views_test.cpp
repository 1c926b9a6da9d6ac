/*
 * Checks two widgets that the dialogs are built from, the row of closing buttons and the headshot
 * picker, without a dialog around them. The button row is judged by which buttons it creates,
 * whether they are enabled and where they sit. The picker is driven through a scripted file panel,
 * and its callbacks are recorded by the fixture. The picker only reports a choice or a clear; what
 * it displays changes when its caller passes a file to setFile.
 */
#include "app/presentation/dialog_button_row.h"
#include "app/presentation/headshot_picker.h"
#include "setup_dialogs_test_support.h"

#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace tavrel::testing {
namespace {

TEST(DialogButtonRow, OmitsAButtonWithoutTextAndDisablesOneWithoutCallback)
{
    // Both counters must still be zero at the end, which shows that building a row calls neither
    // callback.
    int affirmed = 0;
    int negated = 0;
    {
        // The order is affirmative text, negative text, affirmative callback, negative callback.
        // The negative has a callback here but no text, so the text alone decides whether a button
        // exists.
        DialogButtonRow row({"Create", "", [&] { ++affirmed; }, [&] { ++negated; }}, "row");
        EXPECT_EQ(row.negativeButton(), nullptr);
        // Counting the children shows that the button was left out and not merely hidden.
        EXPECT_EQ(row.findChildren<QPushButton *>().size(), 1);
        ASSERT_NE(row.affirmativeButton(), nullptr);
        EXPECT_EQ(row.affirmativeButton()->objectName(), "row.affirmative");
        EXPECT_TRUE(row.affirmativeButton()->isEnabled());
    }
    {
        // Without a callback a button that has a text is still created, but disabled, so the
        // layout keeps its place.
        DialogButtonRow row({"", "Cancel", nullptr, nullptr}, "row");
        EXPECT_EQ(row.affirmativeButton(), nullptr);
        ASSERT_NE(row.negativeButton(), nullptr);
        EXPECT_FALSE(row.negativeButton()->isEnabled());
    }
    {
        DialogButtonRow row({"Create", "Cancel", nullptr, [&] { ++negated; }}, "row");
        EXPECT_FALSE(row.affirmativeButton()->isEnabled());
        EXPECT_TRUE(row.negativeButton()->isEnabled());
    }
    EXPECT_EQ(affirmed, 0);
    EXPECT_EQ(negated, 0);
}

TEST(DialogButtonRow, PutsTheOutlinedNegativeLeftOfTheRaisedAffirmativeAtTheRightEdge)
{
    int affirmed = 0;
    int negated = 0;
    QWidget window;
    window.setFixedSize(400, 60);
    auto *row = new DialogButtonRow({"Done", "Cancel", [&] { ++affirmed; }, [&] { ++negated; }},
                                    "row", &window);
    row->setGeometry(0, 0, 400, 60);
    window.show();
    // Positions are read below, so the window has to be on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QPushButton *negative = row->negativeButton();
    QPushButton *affirmative = row->affirmativeButton();
    EXPECT_EQ(negative->property("variant").toString(), "outlined");
    EXPECT_EQ(affirmative->property("variant").toString(), "raised");
    // Inside a QDialog an auto-default button would react to Enter, which the input fields handle
    // themselves.
    EXPECT_FALSE(negative->autoDefault());
    EXPECT_FALSE(affirmative->autoDefault());
    // QRect::right() is the last pixel inside, so in a row 400 wide the edge is 399.
    EXPECT_EQ(affirmative->geometry().right(), 399);
    // Counts the free pixels between the buttons: with the affirmative at x 300 and the negative
    // ending at 291, 300 - 291 - 1 gives 8.
    EXPECT_EQ(affirmative->x() - negative->geometry().right() - 1, 8);

    QTest::mouseClick(negative, Qt::LeftButton);
    EXPECT_EQ(negated, 1);
    QTest::mouseClick(affirmative, Qt::LeftButton);
    EXPECT_EQ(affirmed, 1);
}

class HeadshotPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        photo = std::filesystem::path(folder.path().toStdString()) / "lead.png";
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(photo.string())));
        // The suffix is one the picker accepts but the content is text, so the failure comes from
        // decoding and not from the name.
        broken = std::filesystem::path(folder.path().toStdString()) / "broken.jpg";
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test reads it.
        std::ofstream(broken) << "not a photo";

        picker = new HeadshotPicker(panels, &window);
        picker->setGeometry(0, 0, 512, 400);
        // Records the file without passing it back to setFile, which lets the tests see what the
        // picker does on its own.
        picker->setOnChoose([this](std::filesystem::path file) { chosen.push_back(file); });
        picker->setOnClear([this] { ++clears; });
        window.setFixedSize(512, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QTemporaryDir folder;
    std::filesystem::path photo;
    std::filesystem::path broken;
    QWidget window;
    ScriptedFilePanels panels;
    HeadshotPicker *picker = nullptr;
    std::vector<std::filesystem::path> chosen;
    int clears = 0;
};

TEST_F(HeadshotPickerTest, ChoosePhotoAsksTheOpenPanelForAnImageAndReportsTheFile)
{
    EXPECT_NE(shown(picker, "headshotPicker.choose"), nullptr);
    EXPECT_EQ(shown(picker, "headshotPicker.clear"), nullptr);
    EXPECT_EQ(shown(picker, "headshotPicker.change"), nullptr);

    panels.queueOpenFile(photo.string());
    QTest::mouseClick(shown<QPushButton>(picker, "headshotPicker.choose"), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(panels.openCalls.size(), 1u);
    const OpenPanelCall &call = panels.openCalls[0];
    ASSERT_EQ(call.fileTypes.size(), 1u);
    EXPECT_EQ(call.fileTypes[0].label, "Image File");
    EXPECT_EQ(call.fileTypes[0].extensions,
              (std::vector<std::string>{"jpg", "jpeg", "png", "bmp", "webp"}));
    EXPECT_EQ(call.confirmButtonText, "Select");
    // No file is set yet, so the panel gets no starting place.
    EXPECT_EQ(call.directoryPath, "");
    EXPECT_EQ(chosen, std::vector<std::filesystem::path>{photo});
    // It holds no choice of its own: the caller shows the file.
    EXPECT_NE(shown(picker, "headshotPicker.choose"), nullptr);

    // A cancelled panel reports nothing.
    QTest::mouseClick(shown<QPushButton>(picker, "headshotPicker.choose"), Qt::LeftButton);
    drainEvents();
    // Nothing was queued for the second click, so the panel counted as cancelled and the one entry
    // is from the first.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(HeadshotPickerTest, ChangeStartsInTheCurrentFileAndClearReportsTheClear)
{
    picker->setFile(photo);
    EXPECT_FALSE(picker->showsUnsupported());
    EXPECT_EQ(shown(picker, "headshotPicker.choose"), nullptr);
    QPushButton *clear = shown<QPushButton>(picker, "headshotPicker.clear");
    QPushButton *change = shown<QPushButton>(picker, "headshotPicker.change");
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(clear->property("variant").toString(), "text");
    EXPECT_EQ(change->property("variant").toString(), "outlined");
    // 8 from the bottom corners.
    EXPECT_EQ(clear->x(), 8);
    // bottom() and right() are the last pixels inside, hence the extra 1: 400 - 1 - 8 is 391 and
    // 512 - 1 - 8 is 503.
    EXPECT_EQ(clear->geometry().bottom(), 400 - 1 - 8);
    EXPECT_EQ(change->geometry().right(), 512 - 1 - 8);
    EXPECT_EQ(change->geometry().bottom(), 400 - 1 - 8);
    EXPECT_EQ(shown(picker, "headshotPicker.unsupported"), nullptr);

    QTest::mouseClick(change, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(panels.openCalls.size(), 1u);
    // The panel is handed the full path of the current file, not just its folder.
    EXPECT_EQ(panels.openCalls[0].directoryPath, photo.string());
    // No file was queued, so this panel is cancelled and reports no choice.
    EXPECT_TRUE(chosen.empty());

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(clears, 1);
}

TEST_F(HeadshotPickerTest, AFileThatCannotBeDecodedShowsTheUnsupportedMessageAndKeepsItsButtons)
{
    picker->setFile(broken);
    EXPECT_TRUE(picker->showsUnsupported());
    auto *message = shown<QLabel>(picker, "headshotPicker.unsupported.text");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "It appears this file format is unsupported.");
    EXPECT_NE(shown(picker, "headshotPicker.clear"), nullptr);
    EXPECT_NE(shown(picker, "headshotPicker.change"), nullptr);

    // Setting no file resets the picker completely, the unsupported state included.
    picker->setFile(std::nullopt);
    EXPECT_EQ(shown(picker, "headshotPicker.unsupported"), nullptr);
    EXPECT_NE(shown(picker, "headshotPicker.choose"), nullptr);
}

} // namespace
} // namespace tavrel::testing
