/*
 * Drives the artists page with mouse and key events in a shown window and checks the widgets, the
 * painted pixels, the focus and the order in which callbacks ran. A test edits a hand-built show
 * and a selection, turns both into a new view model with applyNow(), and then looks the widgets up
 * again by object name. The callbacks just write to a log and leave the show alone, so the test
 * plays the store's part: after "select a2" is logged it sets the selection itself and applies
 * again. Two tests near the end put the page into the real setup frame, where the frame's own
 * shortcuts and focus handling take part. The initials are checked first, without a window.
 */
#include "app/controls/focus_return.h"
#include "app/controls/property_field.h"
#include "app/presentation/headshot_picker.h"
#include "app/presentation/subtitles.h"
#include "app/screens/ShowSetup/actor_avatar.h"
#include "app/screens/ShowSetup/actor_details.h"
#include "app/screens/ShowSetup/actor_list.h"
#include "app/screens/ShowSetup/artists_setup_page.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/setup_row_list.h"
#include "app/screens/ShowSetup/show_setup_base.h"
#include "app/screens/ShowSetup/small_icon_button.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "support/painted_contrast.h"
#include "support/scripted_services.h"
#include "support/wait_until.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using testing::drainEvents;
using testing::shown;
using testing::waitUntil;

// Covers names with extra spaces, a single word, a single letter and nothing at all. With more
// than one word the middle ones are skipped and the case is kept, so "alpha beta gamma" gives
// "ag"; one word gives its first two letters, and a blank name gives "?".
TEST(ActorInitials, FirstAndLastWordOrTheFirstTwoLetters)
{
    struct Case
    {
        const char *name;
        const char *initials;
    };
    const Case cases[] = {
        {"alpha beta gamma", "ag"},
        {"Ada Lovelace", "AL"},
        {"  Ada  Lovelace  ", "AL"},
        {"Jo", "Jo"},
        {"Cher", "Ch"},
        {"X", "X"},
        {" X ", "X"},
        {"   ", "?"},
        {"", "?"},
        // A letter outside the basic plane is one character, not half of one.
        {"\xF0\x9D\x92\x9C\xF0\x9D\x92\xB7"
         "c",
         "\xF0\x9D\x92\x9C\xF0\x9D\x92\xB7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are decoded from UTF-8 first. In a QString a letter outside the basic plane
        // takes two QChars, so the last case expects four QChars for its two letters, and cutting
        // after two would lose the second letter.
        EXPECT_EQ(actorInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials));
    }
}

// The artists of a hand-built show: the map and the list rows share every record, as the
// state's do.
struct Show
{
    OrderedMap<ActorRef, ActorModel> actors;
    std::vector<ActorOrDividerViewModel> rows;

    // The record goes into the map first, because the row takes the map's own pointer to it.
    // Without a headshot the reference stays empty, and the page's path functions answer that with
    // no path.
    void addActor(const std::string &uid, const std::string &name, ImageRef headshot = {})
    {
        const ActorRef ref{uid};
        actors.insert(ref, ActorModel{ref, name, headshot, {}});
        rows.push_back({ActorOrDividerViewModelType::actor, actors.ptr(ref), std::nullopt});
    }

    // A divider lives in the rows alone and not in the map. It still takes up a row index, but it
    // does not count when viewModel() asks whether the show has artists.
    void addDivider(const std::string &uid, const std::string &title)
    {
        rows.push_back(
            {ActorOrDividerViewModelType::divider, nullptr, ActorIndexDivider{uid, title}});
    }

    // Works on a copy and inserts that as a new record, so view models handed out earlier keep the
    // old name. The artist must exist already, as the record is read with at().
    void rename(const std::string &uid, const std::string &name)
    {
        const ActorRef ref{uid};
        ActorModel changed = actors.at(ref);
        changed.name = name;
        actors.insert(ref, changed);
        // The rows still point to the old record after the insert, so those of this artist are
        // pointed to the new one. Dividers have a null actor and are passed over.
        for (ActorOrDividerViewModel &row : rows) {
            if (row.actor && row.actor->ref == ref)
                row.actor = actors.ptr(ref);
        }
    }

    // Builds the map again without the artist. insertPtr hands on the existing pointers, so the
    // remaining records stay shared with their rows instead of becoming copies.
    void remove(const std::string &uid)
    {
        OrderedMap<ActorRef, ActorModel> kept;
        for (const auto &entry : actors) {
            if (entry.key.uid != uid)
                kept.insertPtr(entry.key, entry.value);
        }
        actors = kept;
        // The null check comes first because dividers have no actor; it also keeps them in the
        // list when artists around them go.
        std::erase_if(rows, [&](const ActorOrDividerViewModel &row) {
            return row.actor && row.actor->ref.uid == uid;
        });
    }
};

// The widget painted on a transparent image, without what lies behind it.
QImage paintedAlone(QWidget *widget)
{
    // The image has one pixel for each unit of the widget's size, so a test can read a pixel at
    // the widget's own coordinates.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, so a pixel that the widget does not paint keeps
    // alpha 0. The avatar test relies on this to see the shape of the circle.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Gives window coordinates, which the mouse helpers need as they send their events to the window.
// The widget must be a descendant of that window for mapTo to work.
QPoint centreOf(QWidget *widget, QWidget *window)
{
    return widget->mapTo(window, widget->rect().center());
}

// The artists page in a shown window, on view models whose callbacks write what they were
// called with into one log, so the order of calls shows too. The headshots and thumbnails of
// the show lie in a scratch folder, as the storage would name them.
class ArtistsPageTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. It dereferences qApp, so the application
    // object must exist by then.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    // Builds the folders, the focus owner and the page, and shows the window last. A failed ASSERT
    // in here keeps the test body from running, so tests can use the page without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = std::filesystem::path(folder.path().toStdString());
        std::filesystem::create_directories(root / "headshots");
        std::filesystem::create_directories(root / "thumbs");
        window.setFixedSize(1400, 800);
        // Stands for the frame that owns the shortcuts.
        focusOwner = new QWidget(&window);
        focusOwner->setObjectName("focusOwner");
        focusOwner->setFocusPolicy(Qt::StrongFocus);
        page = new ArtistsSetupPage(
            [this] {
                // The entry is logged before the focus is handed over, so the log shows where in
                // the order of calls the page asked for it. The focus itself may arrive later,
                // which is why tests wait for it with QTRY_COMPARE.
                log.push_back("focus");
                returnFocusAfterCommit(focusOwner);
            },
            [this](const ImageRef &ref) -> std::optional<std::filesystem::path> {
                // An empty uid stands for an artist without a headshot. Answering with no path
                // keeps the page from being given the path of the folder or of a nameless file.
                if (ref.uid.empty())
                    return std::nullopt;
                return root / "headshots" / ref.basename();
            },
            [this](const ImageRef &ref) -> std::optional<std::filesystem::path> {
                if (ref.uid.empty())
                    return std::nullopt;
                // The path is returned whether or not the file exists, so it is up to the page to
                // find out that a thumbnail is missing. The avatar test uses this for "a2".
                return thumbnailOf(ref);
            },
            panels, &window);
        page->setGeometry(window.rect());
        // The page covers the whole window and was created later, so it lies on top of the focus
        // owner. One pixel in the corner, raised above the page, keeps the owner visible without
        // getting in the way of clicks.
        focusOwner->setGeometry(0, 0, 1, 1);
        focusOwner->raise();
        window.show();
        window.activateWindow();
        // Key events and QApplication::focusWidget() depend on an active window, so nothing may
        // start before the window system has made it one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::filesystem::path thumbnailOf(const ImageRef &ref) const
    {
        // Thumbnails end in .png whatever the headshot's own extension is: the reference {"h1",
        // ".jpg"} gives thumbs/h1.png.
        return root / "thumbs" / (ref.uid + ".png");
    }

    // Writes a plain 64 by 48 picture in the format that the file's extension names. The folder
    // must exist. A failed ASSERT leaves just this helper: the test is marked as failed but runs
    // on.
    static void writePicture(const std::filesystem::path &file, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    }

    // Takes a snapshot of the show and the selection. Later edits to either reach the page with
    // the next apply and not before, while the callbacks keep writing to the one log of the
    // fixture.
    ShowSetupViewModel viewModel()
    {
        ShowSetupViewModel vm;
        vm.selectedActorRef = selected;
        // Copies the map into an object of its own, so that remove() and rename() cannot change a
        // view model the page already holds.
        vm.actors = std::make_shared<const OrderedMap<ActorRef, ActorModel>>(show.actors);
        vm.actorViewModels = show.rows;
        vm.onAddNewActor = [this] { log.push_back("new"); };
        vm.onAddActorsFromFolder = [this] { log.push_back("fromFolder"); };
        vm.onActorSelected = [this](const ActorRef &a) { log.push_back("select " + a.uid); };
        vm.onDuplicateActor = [this](const ActorRef &a) { log.push_back("duplicate " + a.uid); };
        vm.onRemoveActor = [this](const ActorRef &a) { log.push_back("remove " + a.uid); };
        vm.onReorderActor = [this](std::int64_t from, std::int64_t to) {
            log.push_back("reorder " + std::to_string(from) + " " + std::to_string(to));
        };
        vm.onEditActorDivider = [this](const std::string &title, std::int64_t index) {
            log.push_back("editDivider " + title + " " + std::to_string(index));
        };
        vm.onDeleteActorDivider = [this](const std::string &title, std::int64_t index) {
            log.push_back("deleteDivider " + title + " " + std::to_string(index));
        };
        // An empty callback is how the view model says that an action is not available, and the
        // page disables the button for it. Inserting a separator needs at least one artist in the
        // show.
        if (!show.actors.empty())
            vm.onInsertActorDivider = [this] { log.push_back("insertDivider"); };
        // Reordering separators needs at least one of them, so this callback also stays empty
        // until the rows contain a divider.
        const bool hasDivider = std::any_of(show.rows.begin(), show.rows.end(), [](const auto &r) {
            return r.type == ActorOrDividerViewModelType::divider;
        });
        if (hasDivider)
            vm.onReorderActorDividers = [this] { log.push_back("reorderDividers"); };
        vm.onActorNameChanged = [this](const std::string &name) { log.push_back("name " + name); };
        vm.onActorHeadshotChanged = [this](const std::filesystem::path &file) {
            log.push_back("headshot " + file.filename().string());
        };
        vm.onClearHeadshot = [this] { log.push_back("clearHeadshot"); };
        vm.subtitlesViewModel.onAddField = [this] { log.push_back("addField"); };
        return vm;
    }

    // Draining the events lets posted work such as layouts run before the test looks for widgets
    // or clicks at their positions.
    void applyNow()
    {
        page->apply(viewModel());
        drainEvents();
    }

    // The key is the uid of an artist or of a divider, so the two must not share one within a
    // test. The result is null when no such row is shown, which tests use to check that a row has
    // gone.
    HoverActionListTile *row(const std::string &key) const
    {
        return shown<HoverActionListTile>(&window,
                                          QString::fromStdString("setup.artists.row." + key));
    }

    // The row's action button, shown once the pointer is over the row.
    QWidget *action(const std::string &key, const char *part)
    {
        HoverActionListTile *tile = row(key);
        if (!tile)
            return nullptr;
        // The pointer has to be over the row before the lookup, as the button is not shown
        // otherwise. Only one row can be hovered, so fetch and use one row's button before asking
        // for that of another.
        moveTo(centreOf(tile, &window));
        return shown(&window, QString::fromStdString("setup.artists.row." + key + "." + part));
    }

    // The move goes to the window and not to a widget, so Qt itself works out which widgets the
    // pointer enters and leaves, and hovering works as it does for a user.
    void moveTo(QPoint at)
    {
        QTest::mouseMove(window.windowHandle(), at);
        drainEvents();
    }

    // Clicks through the window, so the event goes to whatever lies at that point. A null widget
    // fails here, which covers the lookups passed straight in.
    void click(QWidget *widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        // The default point (0, 0) is null and means the centre, so this helper cannot click a
        // widget's very first pixel.
        const QPoint local = at.isNull() ? widget->rect().center() : at;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, local));
        drainEvents();
    }

    ActorAvatar *avatar(const std::string &uid) const
    {
        return shown<ActorAvatar>(&window,
                                  QString::fromStdString("setup.artists.row." + uid + ".avatar"));
    }

    // Null while the page shows no details, that is, while the selection names no artist of the
    // show.
    ActorDetails *details() const { return shown<ActorDetails>(&window, "setup.artists.details"); }

    // The artists page in the real frame, which owns the shortcuts, alone in a shown window.
    ShowSetupBase *showInFrame(QWidget &frameWindow)
    {
        // Hides the fixture's own window so that the frame's window can become the active one and
        // receive the keys.
        window.hide();
        frameWindow.setFixedSize(1600, 800);
        // The frame asks for a page by kind and hands over its own way of taking the focus back.
        // That replaces the logging one of SetUp(), so no "focus" entry shows up in the log of
        // tests that use the frame.
        auto *frame = new ShowSetupBase(
            [this](ShowSetupPage shown, std::function<void()> onFocusReturned) -> SetupPage * {
                if (shown != ShowSetupPage::artists)
                    return nullptr;
                return new ArtistsSetupPage(
                    std::move(onFocusReturned),
                    [this](const ImageRef &ref) -> std::optional<std::filesystem::path> {
                        if (ref.uid.empty())
                            return std::nullopt;
                        return root / "headshots" / ref.basename();
                    },
                    [](const ImageRef &) { return std::nullopt; }, panels);
            },
            &frameWindow);
        frame->setGeometry(frameWindow.rect());
        frameWindow.show();
        frameWindow.activateWindow();
        // EXPECT and not ASSERT, since ASSERT can be used in void functions only and this one
        // returns the frame.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frameWindow));
        frame->apply(viewModel());
        drainEvents();
        return frame;
    }

    // The folder with its pictures is deleted along with this object at the end of each test, so
    // no test sees the files of another.
    QTemporaryDir folder;
    std::filesystem::path root;
    QWidget window;
    // Owned by the window as its child, like the page, and so never deleted by the fixture.
    QWidget *focusOwner = nullptr;
    testing::ScriptedFilePanels panels;
    ArtistsSetupPage *page = nullptr;
    Show show;
    ActorRef selected;
    std::vector<std::string> log;
};

TEST_F(ArtistsPageTest, EmptyShowOffersOnlyTheToolPanelAndNewArtist)
{
    applyNow();
    const QString title = "Add all artists you wish to appear on the tavrel, this includes cast "
                          "members, creatives and orchestra.";
    // The text is looked for among the labels' contents because this label is not fetched by an
    // object name here.
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
                            [&](const QLabel *label) { return label->text() == title; }));
    EXPECT_EQ(shown<QScrollArea>(&window, "setup.artists.rows"), nullptr);
    EXPECT_EQ(details(), nullptr);
    auto *newEmpty = shown<QPushButton>(&window, "setup.artists.newEmpty");
    ASSERT_NE(newEmpty, nullptr);
    EXPECT_EQ(newEmpty->text(), "New Artist");
    EXPECT_EQ(newEmpty->property("variant").toString(), "outlined");
    auto *newButton = shown<QPushButton>(&window, "setup.artists.new");
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->text(), "New");
    EXPECT_EQ(newButton->property("variant").toString(), "raised");
    auto *fromFolder = shown<QPushButton>(&window, "setup.artists.addFromFolder");
    ASSERT_NE(fromFolder, nullptr);
    EXPECT_EQ(fromFolder->text(), "Add from Folder");
    EXPECT_FALSE(shown(&window, "setup.artists.insertSeparator")->isEnabled());
    EXPECT_FALSE(shown(&window, "setup.artists.reorderSeparators")->isEnabled());

    click(newEmpty);
    click(newButton);
    click(fromFolder);
    // The button is disabled, so this click must leave no trace: four clicks give three entries,
    // two of them "new" from the two buttons that add an artist.
    click(shown(&window, "setup.artists.insertSeparator"));
    EXPECT_EQ(log, (std::vector<std::string>{"new", "new", "fromFolder"}));

    // The first artist brings the list and "Insert Separator"; a separator "Reorder Separators".
    show.addActor("a1", "Ada");
    applyNow();
    EXPECT_EQ(shown(&window, "setup.artists.newEmpty"), nullptr);
    EXPECT_NE(row("a1"), nullptr);
    EXPECT_TRUE(shown(&window, "setup.artists.insertSeparator")->isEnabled());
    EXPECT_FALSE(shown(&window, "setup.artists.reorderSeparators")->isEnabled());
    show.addDivider("d1", "Band");
    applyNow();
    EXPECT_TRUE(shown(&window, "setup.artists.reorderSeparators")->isEnabled());
}

TEST_F(ArtistsPageTest, DetailsShowOnlyWhileTheSelectionNamesAnArtistOfTheShow)
{
    show.addActor("a1", "Ada");
    show.addActor("a2", "Bea");
    applyNow();
    EXPECT_EQ(details(), nullptr) << "nothing selected";

    click(row("a2"), QPoint(60, 10));
    EXPECT_EQ(log, std::vector<std::string>{"select a2"});
    // The click has merely reported the artist. Nothing is selected until the view model says so,
    // so the test stores the selection and applies it.
    selected = ActorRef{"a2"};
    applyNow();
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->nameField()->text(), "Bea");
    EXPECT_TRUE(row("a2")->isSelected());
    EXPECT_FALSE(row("a1")->isSelected());
    EXPECT_EQ(details()->picker()->size(), QSize(300, 450));
    EXPECT_EQ(details()->nameField()->width(), 200);
    EXPECT_EQ(details()->subtitles()->height(), 372);
    EXPECT_EQ(page->list()->width(), 400);

    selected = ActorRef{"a1"};
    applyNow();
    EXPECT_EQ(details()->nameField()->text(), "Ada");

    // The selection still names "a1" after the record has gone. The page has to treat a selection
    // without an artist like no selection.
    show.remove("a1");
    applyNow();
    EXPECT_EQ(details(), nullptr) << "the selected artist was deleted";
    EXPECT_EQ(row("a1"), nullptr);
}

TEST_F(ArtistsPageTest, AvatarsShowTheThumbnailWhenItsFileExistsElseTheInitials)
{
    const ImageRef withPicture{"h1", ".jpg"};
    const ImageRef missing{"h2", ".jpg"};
    writePicture(thumbnailOf(withPicture), Qt::red);
    show.addActor("a1", "Ada Lovelace", withPicture);
    show.addActor("a2", "Bea Arthur", missing);
    show.addActor("a3", "Cher");
    show.addActor("a4", "");
    applyNow();

    // The picture may not be there at once after the apply, so the test waits for it before it
    // looks at the rest.
    ASSERT_TRUE(waitUntil([&] { return avatar("a1")->showsPicture(); }));
    struct Case
    {
        const char *uid;
        const char *initials;
    };
    // Three ways to have no picture: a reference whose file is missing, no headshot at all, and no
    // headshot with an empty name, which falls back to "?".
    for (const Case &c : {Case{"a2", "BA"}, Case{"a3", "Ch"}, Case{"a4", "?"}}) {
        SCOPED_TRACE(c.uid);
        EXPECT_FALSE(avatar(c.uid)->showsPicture());
        EXPECT_EQ(avatar(c.uid)->initials(), c.initials);
        EXPECT_EQ(avatar(c.uid)->size(), QSize(28, 28));
    }
    // In a 28 by 28 avatar the circle has its centre at 14 and a radius of 14. Pixel (14, 14) is
    // in the middle, while (1, 1) lies about 17.7 from the centre and so outside.
    const QImage picture = paintedAlone(avatar("a1"));
    EXPECT_EQ(QColor(picture.pixel(14, 14)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0) << "clipped to the circle";
    const QImage initials = paintedAlone(avatar("a3"));
    // Two pixels below the top edge is still inside the circle but above the letters, so this
    // reads the fill behind the initials.
    EXPECT_EQ(QColor(initials.pixel(14, 2)), QColor(0x9E, 0x9E, 0x9E));

    // The thumbnail written after the row was shown appears with the next apply, as does the
    // loss of one.
    writePicture(thumbnailOf(missing), Qt::blue);
    // The show's records stay the same here and just the files change. The apply must therefore
    // look at the files again and not skip rows whose records are equal.
    std::filesystem::remove(thumbnailOf(withPicture));
    applyNow();
    ASSERT_TRUE(waitUntil([&] { return avatar("a2")->showsPicture(); }));
    ASSERT_TRUE(waitUntil([&] { return !avatar("a1")->showsPicture(); }));
    EXPECT_EQ(avatar("a1")->initials(), "AL");
}

TEST_F(ArtistsPageTest, SeparatorRowsAreNotSelectableAndPassTheirTitleAndPlace)
{
    show.addActor("a1", "Ada");
    show.addDivider("d1", "Band");
    show.addActor("a2", "Bea");
    show.addDivider("d2", "Crew");
    applyNow();

    click(row("d1"), QPoint(60, 10));
    EXPECT_TRUE(log.empty()) << "a separator is not selected";
    EXPECT_FALSE(row("d1")->isSelected());
    EXPECT_EQ(row("d1")->leading(), nullptr);
    EXPECT_EQ(row("d1")->title(), "Band");

    // The index passed on counts artists and separators together. The rows are a1, d1, a2, d2, so
    // "Crew" is at 3 and "Band" at 1.
    click(action("d2", "edit"));
    click(action("d1", "delete"));
    EXPECT_EQ(log, (std::vector<std::string>{"editDivider Crew 3", "deleteDivider Band 1"}));

    // After a move and a rename, the same buttons pass the new place and title.
    log.clear();
    // The new order is d2, a1, d1, a2, which puts d2 at 0 and d1 at 2. The uids stay, so the rows
    // are found under the same keys, and a button that kept its old index or title would show up
    // in the log.
    show.rows = {show.rows[3], show.rows[0], show.rows[1], show.rows[2]};
    show.rows[0].divider->title = "Stage Crew";
    applyNow();
    click(action("d2", "edit"));
    click(action("d1", "delete"));
    EXPECT_EQ(log, (std::vector<std::string>{"editDivider Stage Crew 0", "deleteDivider Band 2"}));
}

// Without a mouse: Tab reaches the artists' rows, not the separators', each showing its ring,
// and Space or Return selects the artist; a click on a row leaves the focus where it was.
TEST_F(ArtistsPageTest, TheKeysReachAnArtistsRowAndSelectIt)
{
    show.addActor("a1", "Ada");
    show.addDivider("d1", "Band");
    show.addActor("a2", "Bea");
    applyNow();
    const auto tab = [this] {
        QTest::keyClick(&window, Qt::Key_Tab);
        drainEvents();
    };

    // Selects by mouse first to show that this does not move the focus; the entry it leaves is
    // cleared so that the log holds just what the keys do.
    click(row("a1"), QPoint(60, 10));
    EXPECT_FALSE(row("a1")->hasFocus());
    log.clear();
    // Taken before the row has the focus, to be compared with the focused row further down.
    const QImage before = row("a2")->grab().toImage();
    std::vector<std::string> reached;
    // Other controls are in the tab order too, so just the stops on rows are recorded. The
    // separator's row is included in the check so that a stop there would appear in the list.
    // Twelve tabs at most keep the loop finite if "a2" is never reached.
    for (int i = 0; i < 12 && reached.size() < 3; ++i) {
        tab();
        QWidget *focused = QApplication::focusWidget();
        if (focused == row("a1") || focused == row("a2") || focused == row("d1"))
            reached.push_back(focused->objectName().toStdString());
        if (focused == row("a2"))
            break;
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"setup.artists.row.a1", "setup.artists.row.a2"}));
    ASSERT_EQ(QApplication::focusWidget(), row("a2"));
    // Somewhere in the row the focus must change the picture with at least the contrast the theme
    // asks of controls, so a ring too faint to see fails as well.
    EXPECT_GE(testing::strongestChange(before, row("a2")->grab().toImage(), before.rect()),
              theme::kControlContrast);

    // Each key reports once. The selection is not applied in between, so the second key acts on a
    // row that is still unselected.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(row("a2"), key);
        drainEvents();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"select a2", "select a2"}));
}

TEST_F(ArtistsPageTest, ArtistRowButtonsAndDragReportTheirArtist)
{
    show.addActor("a1", "Ada");
    show.addActor("a2", "Bea");
    show.addActor("a3", "Cy");
    applyNow();

    click(action("a2", "copy"));
    click(action("a3", "delete"));
    EXPECT_EQ(log, (std::vector<std::string>{"duplicate a2", "remove a3"}));
    EXPECT_FALSE(row("a2")->isSelected()) << "the buttons do not select";

    // The third row dragged by its handle onto the top of the first.
    log.clear();
    // The handle belongs to the hovered row, so the lookup has already moved the pointer over the
    // third row when the press follows.
    QWidget *handle = action("a3", "drag");
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centreOf(handle, &window));
    drainEvents();
    // Four pixels below the top edge of the first row, so the drop means "before it" and not
    // "after it": the row goes from index 2 to index 0.
    const QPoint top = row("a1")->mapTo(&window, QPoint(row("a1")->width() / 2, 4));
    moveTo(top);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, top);
    drainEvents();
    EXPECT_EQ(log, std::vector<std::string>{"reorder 2 0"});

    // Absent callbacks disable their buttons.
    log.clear();
    // The rows exist already, so this checks that an apply updates buttons in place, first to
    // disabled and then, with the full view model, back to enabled.
    ShowSetupViewModel bare = viewModel();
    bare.onDuplicateActor = nullptr;
    bare.onRemoveActor = nullptr;
    page->apply(bare);
    drainEvents();
    EXPECT_FALSE(action("a1", "copy")->isEnabled());
    EXPECT_FALSE(action("a1", "delete")->isEnabled());
    applyNow();
    EXPECT_TRUE(action("a1", "copy")->isEnabled());
    EXPECT_TRUE(action("a1", "delete")->isEnabled());
}

TEST_F(ArtistsPageTest, ApplyChangesOnlyTheRowThatChanged)
{
    for (int i = 0; i < 5; ++i)
        show.addActor("a" + std::to_string(i), "Artist " + std::to_string(i));
    selected = ActorRef{"a2"};
    applyNow();
    // The addresses of the row widgets are kept, as the point is that an apply keeps the widgets
    // and does not build equal new ones.
    std::vector<HoverActionListTile *> before;
    for (int i = 0; i < 5; ++i)
        before.push_back(row("a" + std::to_string(i)));
    QLineEdit *name = details()->nameField()->input();

    // Only the record of "a2" is replaced. It is also the selected artist, so the change has to
    // reach the row, the avatar and the name field of the details.
    show.rename("a2", "Zoe Wanamaker");
    applyNow();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row("a" + std::to_string(i)), before[std::size_t(i)]);
    EXPECT_EQ(row("a2")->title(), "Zoe Wanamaker");
    EXPECT_EQ(avatar("a2")->initials(), "ZW");
    EXPECT_EQ(row("a1")->title(), "Artist 1");
    EXPECT_EQ(details()->nameField()->input(), name);
    EXPECT_EQ(name->text(), "Zoe Wanamaker");
}

TEST_F(ArtistsPageTest, CommittingTheNameReportsItAndThenReturnsTheFocus)
{
    show.addActor("a1", "Ada");
    selected = ActorRef{"a1"};
    applyNow();
    QLineEdit *name = details()->nameField()->input();
    click(name);
    ASSERT_EQ(QApplication::focusWidget(), name);
    // The click may have put the cursor anywhere in the text, so End makes sure that " King"
    // follows "Ada".
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " King");
    EXPECT_TRUE(log.empty()) << "typing reports nothing";
    // A point far below the single row, on the empty part of the list. Pressing there ends the
    // edit. The name must be reported before the focus is given back, and the log checks that
    // order.
    click(page->list(), QPoint(200, 700));
    EXPECT_EQ(log, (std::vector<std::string>{"name Ada King", "focus"}));
    QTRY_COMPARE(QApplication::focusWidget(), focusOwner);
}

TEST_F(ArtistsPageTest, PhotoChosenThenFocusReturnsAndClearReports)
{
    const ImageRef headshot{"h1", ".png"};
    writePicture(root / "headshots" / headshot.basename(), Qt::green);
    show.addActor("a1", "Ada");
    show.addActor("a2", "Bea", headshot);
    selected = ActorRef{"a1"};
    applyNow();
    EXPECT_EQ(details()->picker()->file(), std::nullopt);

    const std::filesystem::path chosen = root / "chosen.png";
    writePicture(chosen, Qt::yellow);
    // The file panel is scripted and takes its answer from a queue, so the answer has to be there
    // before the click that opens it.
    panels.queueOpenFile(chosen.string());
    click(shown(details(), "headshotPicker.choose"));
    EXPECT_EQ(log, (std::vector<std::string>{"headshot chosen.png", "focus"}));
    QTRY_COMPARE(QApplication::focusWidget(), focusOwner);

    log.clear();
    selected = ActorRef{"a2"};
    applyNow();
    EXPECT_EQ(details()->picker()->file(), root / "headshots" / "h1.png");
    click(shown(details(), "headshotPicker.clear"));
    EXPECT_EQ(log, std::vector<std::string>{"clearHeadshot"});
}

TEST_F(ArtistsPageTest, DetailsCarryTheSubtitleFieldsOfTheSelectedArtist)
{
    show.addActor("a1", "Ada");
    selected = ActorRef{"a1"};
    applyNow();
    Subtitles *subtitles = details()->subtitles();
    // Adding a field goes through the subtitles' own view model, which is nested in that of the
    // page; this checks that the details pass it on.
    click(shown(subtitles, "setup.subtitles.add"));
    EXPECT_EQ(log, std::vector<std::string>{"addField"});
}

// In the real frame: the committed name gives the focus back to it, so its keys act on the
// selected artist without a click on the list.
TEST_F(ArtistsPageTest, AfterTheNameCommitTheFramesKeysActOnTheSelectedArtist)
{
    show.addActor("a1", "Ada");
    show.addActor("a2", "Bea");
    selected = ActorRef{"a2"};
    // The frame and its page live in this local window, so they are gone before the fixture
    // members that their callbacks use.
    QWidget frameWindow;
    ShowSetupBase *frame = showInFrame(frameWindow);

    auto *name = shown<PropertyField>(&frameWindow, "setup.artists.name");
    ASSERT_NE(name, nullptr);
    const auto clickAt = [&](QWidget *widget, QPoint at) {
        QTest::mouseClick(frameWindow.windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(&frameWindow, at));
        drainEvents();
    };
    clickAt(name->input(), QPoint(10, 10));
    QTest::keyClick(name->input(), Qt::Key_End);
    QTest::keyClicks(name->input(), "x");
    // A press on the empty part of the list, where nothing takes the focus.
    auto *rows = shown(&frameWindow, "setup.artists.rows");
    ASSERT_NE(rows, nullptr);
    // Twenty pixels above the bottom edge, well below the two rows, so the press hits no row and
    // selects nobody.
    clickAt(rows, QPoint(200, rows->height() - 20));
    QTRY_COMPARE(QApplication::focusWidget(), frame);

    // The keys go to the window and from there to whatever has the focus. If the name field still
    // had it, Delete would edit the text and no "remove a2" would follow.
    QTest::keyClick(frameWindow.windowHandle(), Qt::Key_D, Qt::ControlModifier);
    drainEvents();
    QTest::keyClick(frameWindow.windowHandle(), Qt::Key_Delete);
    drainEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"name Beax", "duplicate a2", "remove a2"}));
}

// "Clear" hides itself once the photo is gone: the focus must not pass on to the name field,
// where Delete would edit the name instead of removing the artist.
TEST_F(ArtistsPageTest, ClearingThePhotoLeavesTheFramesKeysWorking)
{
    const ImageRef headshot{"h1", ".png"};
    writePicture(root / "headshots" / headshot.basename(), Qt::green);
    show.addActor("a1", "Ada", headshot);
    selected = ActorRef{"a1"};
    QWidget frameWindow;
    ShowSetupBase *frame = showInFrame(frameWindow);
    ASSERT_EQ(QApplication::focusWidget(), frame);

    auto *clear = shown<QPushButton>(&frameWindow, "headshotPicker.clear");
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(frameWindow.windowHandle(), Qt::LeftButton, {},
                      clear->mapTo(&frameWindow, clear->rect().center()));
    drainEvents();
    // The store drops the photo.
    show.remove("a1");
    show.addActor("a1", "Ada");
    frame->apply(viewModel());
    drainEvents();
    // "Choose" being shown proves that the picker has taken up the state without a photo, so the
    // focus check after it is made at the right moment.
    ASSERT_NE(shown(&frameWindow, "headshotPicker.choose"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), frame);

    QTest::keyClick(frameWindow.windowHandle(), Qt::Key_Delete);
    drainEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"clearHeadshot", "remove a1"}));
    // The name is unchanged, so the Delete key did not end up in the name field.
    EXPECT_EQ(shown<PropertyField>(&frameWindow, "setup.artists.name")->text(), "Ada");
}

} // namespace
} // namespace tavrel
