// The artists page's folder import on the real window: the storage writes the headshots and
// their thumbnails, the window's own cards report; only the folder panel and the clock are
// scripted.
#include "app_window_fixture.h"

#include "app/screens/ShowSetup/actor_avatar.h"
#include "core/storage/storage.h"
#include "support/unreadable_folder.h"

#include <QImage>

#include <algorithm>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Adds a folder of generated photos to the window fixture, and a view of the avatars currently on
// screen.
class ArtistsWindowTest : public AppWindowTest
{
protected:
    void openArtistsPage()
    {
        click("home.rail.setup");
        ASSERT_TRUE(eventually([&] { return shown("setup.artists.addFromFolder") != nullptr; }));
    }

    fs::path photos() const { return folder() / "photos"; }

    // May be called repeatedly, as creating an existing folder does nothing. The tests use a
    // person's name as the file name.
    void writePhoto(const std::string &name)
    {
        fs::create_directories(photos());
        QImage image(400, 600, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 40));
        ASSERT_TRUE(image.save(QString::fromStdString((photos() / name).string()), "JPEG"));
    }

    // Searches the window afresh on each call, so a polling condition also sees avatars created
    // since its last turn.
    std::vector<ActorAvatar *> avatars() const
    {
        std::vector<ActorAvatar *> found;
        for (ActorAvatar *avatar : window().findChildren<ActorAvatar *>())
            if (avatar->isVisible())
                found.push_back(avatar);
        return found;
    }
};

// The artists are listed before their thumbnails exist; each picture shows once it is written,
// without leaving the page.
TEST_F(ArtistsWindowTest, AddFromFolderShowsEachThumbnailOnceItIsWritten)
{
    writePhoto("Ada Lovelace.jpg");
    writePhoto("Grace Hopper.jpg");
    openArtistsPage();
    // Queued before the click, since the button asks the scripted panel for a folder.
    m_panels.queueDirectory(photos().string());
    click("setup.artists.addFromFolder");

    // Waits first for the two entries in the state and then for their pictures, as the entries
    // come before the thumbnails.
    ASSERT_TRUE(eventuallyAdvancing([&] { return state().showState->actors.size() == 2; }));
    ASSERT_TRUE(eventuallyAdvancing([&] {
        const std::vector<ActorAvatar *> shownAvatars = avatars();
        return shownAvatars.size() == 2 &&
               std::ranges::all_of(shownAvatars, &ActorAvatar::showsPicture);
    }));
    // Still the artists page.
    EXPECT_TRUE(shown("setup.artists.addFromFolder"));
    // Checks the disk as well as the screen: a headshot with uid "a1" must have its thumbnail at
    // "a1.png" in the show's thumbs folder.
    for (std::size_t i = 0; i < state().showState->actors.size(); ++i)
        EXPECT_TRUE(fs::exists(storage().activeShowPaths().thumbs /
                               (state().showState->actors.valueAt(i).headshotRef.uid + ".png")));
}

TEST_F(ArtistsWindowTest, AFolderThatCannotBeReadIsNamedInAnAlert)
{
    // The photo has to be written while the folder can still be used. It also means the empty
    // artist list at the end comes from the failed read, not from an empty folder.
    writePhoto("Ada Lovelace.jpg");
    openArtistsPage();
    const UnreadableFolder locked(photos());
    // Where the folder stays readable the import would succeed and no alert would come, so the
    // test is skipped instead of failing.
    if (!locked.isUnreadable())
        GTEST_SKIP() << "no way to make a folder unreadable here";
    m_panels.queueDirectory(photos().string());
    click("setup.artists.addFromFolder");

    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
    EXPECT_EQ(textOf("dialog.alert.text"),
              QString::fromStdString("The folder \"" + photos().string() +
                                     "\" could not be read. Please check that it still exists "
                                     "and that you are allowed to open it."));
    pressAlertButton("Okay");
    // Waits for the alert to go before looking at the state, so the check is made after the import
    // has been answered.
    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") == nullptr; }));
    EXPECT_TRUE(state().showState->actors.empty());
}

} // namespace
} // namespace tavrel::testing
