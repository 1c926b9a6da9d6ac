/*
 * Sets and clears a slide's background picture through the store and real storage, then compares
 * the slide in the state with the files in the show's backgrounds folder. The fixture adds slides
 * s1 and s2, and the tests write their source pictures into a separate folder, so the stored files
 * can be listed on their own. Choosing a picture and borrowing the previous slide's background
 * both go through one asynchronous action, driven to its end before anything is checked. Together
 * the tests hold that a failed choice stores nothing, while a replaced or dropped picture keeps
 * its file for undo and duplicates.
 */
#include "app/effects/editor/tool_slide_actions.h"
#include "app/effects/media/media_notices.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/replay_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/image_compressor/image_fixtures.h"
#include "showfile_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <fstream>
#include <set>

namespace tavrel::testing {
namespace {

// The files in the open show's backgrounds folder.
std::set<std::string> backgroundNamesIn(const fs::path &folder)
{
    std::set<std::string> names;
    // A missing folder counts as an empty one; directory_iterator would throw on it.
    if (fs::exists(folder))
        for (const auto &entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}

// A slide's background picture, stored in the open show through the real storage.
class SlideBackgroundActionsTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        fs::create_directories(pictures());
        SlideModel first;
        first.uid = "s1";
        first.backgroundColor = 0xFFFFFFFF;
        store().dispatch(AddNewSlide{first});
        // Copying the first slide leaves uid and index as the differences, so both start without a
        // picture.
        SlideModel second = first;
        second.uid = "s2";
        second.index = 1;
        store().dispatch(AddNewSlide{second});
    }

    fs::path pictures() const { return scratch() / "pictures"; }
    fs::path backgrounds() { return storage().activeShowPaths().backgrounds; }
    // The reference points into the state current at the call. A test that compares across a
    // dispatch has to copy the slide first.
    const SlideModel &slide(const std::string &uid) { return state().slidesState->slides.at(uid); }

    fs::path picture(const std::string &name)
    {
        // Written as PNG while the show is expected to hold a .jpg, so a plain file copy would not
        // pass.
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        const fs::path file = pictures() / name;
        // save() reports failure only by its result; without the throw, a missing source would
        // look like a fault of the action.
        if (!image.save(QString::fromStdString(file.string()), "PNG"))
            throw std::runtime_error("the test picture was not written");
        return file;
    }

    void choose(const std::string &slideId, const fs::path &file)
    {
        dispatchAndDrive(updateSlideProperty(slideId, SlideProperty::backgroundFile,
                                             ElementPropertyValue::file(file)));
    }
    void setUsePrevious(const std::string &slideId, bool on)
    {
        dispatchAndDrive(updateSlideProperty(slideId, SlideProperty::usePreviousBackground,
                                             ElementPropertyValue::flag(on)));
    }
};

TEST_F(SlideBackgroundActionsTest, AChosenPictureIsStoredUnderTheShowsBackgrounds)
{
    setUsePrevious("s2", true);
    // Just the last extension is cut from the displayed name: "Act 1.curtain.png" becomes "Act
    // 1.curtain", its inner dot kept.
    choose("s2", picture("Act 1.curtain.png"));

    const SlideModel &pictured = slide("s2");
    EXPECT_FALSE(pictured.backgroundRef.uid.empty());
    EXPECT_EQ(pictured.backgroundRef.ext, ".jpg");
    EXPECT_EQ(pictured.backgroundFileName, "Act 1.curtain");
    EXPECT_FALSE(pictured.usePreviousBackground) << "a picture of its own ends the borrowing";
    EXPECT_EQ(backgroundNamesIn(backgrounds()),
              std::set<std::string>{pictured.backgroundRef.uid + ".jpg"});
    // Reading the file back shows that it decodes and was not scaled; a failed load would give a
    // null image instead of 320 by 180.
    EXPECT_EQ(QImage(QString::fromStdString(
                         (backgrounds() / (pictured.backgroundRef.uid + ".jpg")).string()))
                  .size(),
              QSize(320, 180));

    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    EXPECT_EQ(window.waitingDialogs.record(0).message, "Processing Image...");
    EXPECT_TRUE(window.notices.shown.empty());

    // A second picture leaves the first one's file in the show.
    const std::string first = pictured.backgroundRef.uid;
    // The first uid was copied to a string beforehand, because this call changes the state that
    // the reference above points into.
    choose("s2", picture("finale.png"));
    EXPECT_EQ(slide("s2").backgroundFileName, "finale");
    EXPECT_EQ(backgroundNamesIn(backgrounds()),
              (std::set<std::string>{first + ".jpg", slide("s2").backgroundRef.uid + ".jpg"}));
}

TEST_F(SlideBackgroundActionsTest, APictureThatCannotBeStoredLeavesTheSlideAndSaysWhy)
{
    std::ofstream(pictures() / "broken.png") << "\x01\x7f garbage, not a picture";
    // A well-formed picture of 320 million pixels, so it has to be refused for its size and not
    // for its content. The expected message is built from the same width and height.
    const QByteArray large = flatJpeg(20000, 16000);
    std::ofstream(pictures() / "large.jpg", std::ios::binary)
        .write(large.constData(), large.size());
    const struct
    {
        const char *name;
        fs::path file;
        std::string message;
    } rows[] = {
        {"undecodable", pictures() / "broken.png", kImageDecodingErrorMessage},
        {"too large to decode", pictures() / "large.jpg", imageTooLargeMessage(20000, 16000)},
        // The tool and slide actions' own wording, without a full stop.
        {"missing", pictures() / "gone.png", "An unknown error occured. Please try again"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing per row makes the count of exactly one notice below belong to this row alone.
        window.notices.shown.clear();
        const SlideModel before = slide("s1");
        choose("s1", row.file);
        EXPECT_EQ(slide("s1"), before);
        ASSERT_EQ(window.notices.shown.size(), 1u);
        EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::error);
        EXPECT_EQ(window.notices.shown[0].notice.message, row.message);
    }
    // Checked once after all three rows: none of the failures may leave a partial file behind.
    EXPECT_TRUE(backgroundNamesIn(backgrounds()).empty());
}

// Borrowing the previous background drops the slide's own picture from the slide only: undo
// brings it back whole, and a duplicate that shows the same file keeps it.
TEST_F(SlideBackgroundActionsTest, SameAsPreviousKeepsThePictureFileForUndoAndDuplicates)
{
    choose("s2", picture("curtain.png"));
    const SlideModel pictured = slide("s2");
    const fs::path file = backgrounds() / (pictured.backgroundRef.uid + ".jpg");
    // duplicateSlide() takes no slide, so the selection decides which one is copied.
    store().dispatch(SelectSlide{"s2"});
    dispatchAndDrive(duplicateSlide());
    ASSERT_EQ(state().slidesState->slides.size(), 3u);
    const SlideModel copy = state().slidesState->slides.valueAt(2);
    ASSERT_EQ(copy.backgroundRef, pictured.backgroundRef);

    setUsePrevious("s2", true);
    EXPECT_TRUE(slide("s2").usePreviousBackground);
    EXPECT_EQ(slide("s2").backgroundRef, ImageRef{});
    EXPECT_EQ(slide("s2").backgroundFileName, "");
    // A deletion queued by the action would run later on the storage's queue; without emptying it
    // first, the file check could pass too early.
    drainStorage();
    EXPECT_TRUE(fs::exists(file)) << "the duplicate still shows it";

    // Undo restores the reference in the slide, not the file itself, so the picture must still be
    // on disk for the restored slide to show it.
    store().dispatch(Undo{});
    EXPECT_EQ(slide("s2"), pictured);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(state().slidesState->slides.at(copy.uid).backgroundRef, pictured.backgroundRef);
}

} // namespace
} // namespace tavrel::testing
