/*
 * Drives the alert and font loading dialogs in a real window, and asks the alert, waiting, notice
 * and file panel services what they do without one. A test asks a service for a dialog and gets a
 * future, finds the card under the host by object name, presses it through QTest and then reads
 * the future. The services show nothing until setHost has given them a host, so each fixture
 * builds its window first. The minimum display time runs on the fake clock, which the tests
 * advance by hand. Events are drained before a test checks that a card has gone.
 */
#include "app/services/qt_app_dialogs.h"
#include "app/services/qt_file_panels.h"
#include "app/services/qt_notices.h"
#include "app/services/qt_waiting_dialogs.h"
#include "core/async/background_work.h"
#include "core/font-loading/font_loading.h"
#include "core/storage/storage.h"
#include "services_test_support.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace tavrel::testing {
namespace {

// Waits up to 60 seconds before reading the result. The check is an EXPECT because ASSERT macros
// need a function returning void, so after a timeout the failure is recorded and waitForResult
// still runs.
template <class T> T finishedResult(QFuture<T> future)
{
    EXPECT_TRUE(eventually([&] { return future.isFinished(); }, 60'000));
    return waitForResult(future);
}

class AlertTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base must run first: the host handed over on the next line is made ready there.
        WindowTest::SetUp();
        dialogs.setHost(host);
    }

    // Alerts load no fonts, so the storage is null. As a member of the derived class this is
    // destroyed before the clock and window it inherits.
    QtAppDialogs dialogs{clock, nullptr, 3s};
};

TEST_F(AlertTest, ShowsTitleTextAndButtonsInTheirOrderRightAligned)
{
    // The tags in the text are there on purpose: shown as rich text they would turn into bold
    // type, and a show name could change how the question looks.
    const AlertContent alert{"Close Orvant",
                             "Do you want to save changes to <b>Spring Gala</b>?",
                             {"Cancel", "Don't Save", "Save"}};
    QFuture<std::optional<int>> answer = dialogs.showAlert(alert);
    QWidget *card = shown(host, "dialog.alert");
    ASSERT_NE(card, nullptr);

    auto *title = shown<QLabel>(card, "dialog.alert.title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Close Orvant");
    auto *text = shown<QLabel>(card, "dialog.alert.text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), "Do you want to save changes to <b>Spring Gala</b>?");

    // Starts at -1 so that a first button at x 0 would still pass. Each later button must begin
    // beyond the right edge of the one before, which proves both the order and that none overlap.
    int previousRight = -1;
    QPushButton *last = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto *button = shown<QPushButton>(card, QString("dialog.alert.button%1").arg(i));
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->text().toStdString(), alert.buttons[std::size_t(i)]);
        EXPECT_FALSE(button->autoDefault());
        EXPECT_GT(button->x(), previousRight);
        previousRight = button->geometry().right();
        last = button;
    }
    // Right aligned: the row ends at the card's inset, the first button well right of the text's
    // left edge.
    EXPECT_GE(last->geometry().right(), card->width() - 1 - 24);
    EXPECT_GT(shown(card, "dialog.alert.button0")->x(), text->x());
    // Showing the card must not answer it; nothing has been pressed yet.
    EXPECT_FALSE(answer.isFinished());
}

// Each button gets a dialog of its own, and each round ends with the card gone, so the next lookup
// by name cannot find an old one.
TEST_F(AlertTest, AnswersThePressedButtonsIndexAndShowsNoEmptyTitle)
{
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(pressed);
        QFuture<std::optional<int>> answer =
            dialogs.showAlert({"", "Pick one", {"First", "Second", "Third"}});
        QWidget *card = shown(host, "dialog.alert");
        ASSERT_NE(card, nullptr);
        // Uses findChild rather than shown, so a title label that exists but is hidden would fail
        // too.
        EXPECT_EQ(card->findChild<QLabel *>("dialog.alert.title"), nullptr);

        QTest::mouseClick(shown(card, QString("dialog.alert.button%1").arg(pressed)),
                          Qt::LeftButton);
        EXPECT_EQ(finishedResult(answer), pressed);
        drainEvents();
        EXPECT_EQ(shown(host, "dialog.alert"), nullptr);
    }
}

// A question answers Escape with its first, safe button ("Cancel", "No") when a press beside it
// does not close it; a dismissible one is dismissed, and a single "Okay" or "Select" is left to
// its button.
TEST_F(AlertTest, EscapePressesTheSafeFirstButtonOfAQuestionThatCannotBeDismissed)
{
    // The answer is compared only when closes is true; in the single answer row its nullopt is a
    // filler.
    struct Case
    {
        const char *what;
        std::vector<std::string> buttons;
        bool dismissible;
        bool closes;
        std::optional<int> answer;
    };
    // The second and third rows differ only in dismissible: with the same buttons, Escape gives
    // index 0 in one and no result in the other.
    const Case cases[] = {
        {"close question", {"Cancel", "Don't Save", "Save"}, false, true, 0},
        {"open question", {"No", "Yes"}, false, true, 0},
        {"dismissible question", {"No", "Yes"}, true, true, std::nullopt},
        {"single answer", {"Select"}, false, false, std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        QFuture<std::optional<int>> answer =
            dialogs.showAlert({"Close Orvant", "Save?", row.buttons, row.dismissible});
        ASSERT_NE(shown(host, "dialog.alert"), nullptr);
        // The focus starts on the first (safe) button, where a stray key lands.
        ASSERT_TRUE(eventually(
            [&] { return QApplication::focusWidget() == shown(host, "dialog.alert.button0"); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        drainEvents();
        // An ASSERT, because going on with a wrong state would wait the full minute in
        // finishedResult or press a button that is no longer there.
        ASSERT_EQ(answer.isFinished(), row.closes);
        if (row.closes) {
            EXPECT_EQ(finishedResult(answer), row.answer);
            EXPECT_EQ(shown(host, "dialog.alert"), nullptr);
            continue;
        }
        // Escape left this card open, so its one button has to close it, which gives index 0.
        QTest::mouseClick(shown(host, "dialog.alert.button0"), Qt::LeftButton);
        EXPECT_EQ(finishedResult(answer), 0);
        drainEvents();
    }
}

// Runs the same calls twice, before a host was ever set and after the host was destroyed. Callers
// may wait on these futures, so each must already be finished rather than stay pending for good.
TEST(ServicesWithoutAWindowTest, AnswerAtOnceWithNoResult)
{
    FakeClock clock;
    QtAppDialogs dialogs(clock, nullptr, 3s);
    QtWaitingDialogs waiting(clock, 2s);
    QtNotices notices;
    QtFilePanels panels;

    // A failed ASSERT in this lambda leaves only the lambda, so the second round still runs.
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        QFuture<std::optional<int>> alert = dialogs.showAlert({"", "Text", {"Okay"}});
        ASSERT_TRUE(alert.isFinished());
        EXPECT_EQ(alert.result(), std::nullopt);
        QFuture<std::optional<LoadingFontsDialogResult>> fonts = dialogs.showLoadingFontsDialog({});
        ASSERT_TRUE(fonts.isFinished());
        EXPECT_EQ(fonts.result(), std::nullopt);
        EXPECT_EQ(waiting.openGeneralWaitingDialog("Saving...", std::nullopt), nullptr);
        // The feed is started but never finished, so a finished progress future can only mean that
        // the service did not wait for it.
        QPromise<void> feed;
        feed.start();
        EXPECT_TRUE(waiting.showStreamProgressDialog(feed.future(), "0 of 3").isFinished());
        // There is no result to check here; the call only has to return without a host.
        showErrorSnackbar(&notices, "Dropped");

        QFuture<FileResult> open = panels.showOpenFileDialog({kShowFileType}, "Open");
        ASSERT_TRUE(open.isFinished());
        // Opening a file reports no choice as a FileResult with a false result and no path, while
        // the save and folder panels give an empty optional.
        EXPECT_FALSE(open.result().result);
        EXPECT_EQ(open.result().path, std::nullopt);
        QFuture<std::optional<std::string>> save = panels.showSaveFileDialog({kShowFileType}, {});
        ASSERT_TRUE(save.isFinished());
        EXPECT_EQ(save.result(), std::nullopt);
        QFuture<std::optional<std::string>> folder = panels.showOpenDirectoryDialog("Choose");
        ASSERT_TRUE(folder.isFinished());
        EXPECT_EQ(folder.result(), std::nullopt);
    };
    check("never mounted");

    // A host that went away with its window counts as not mounted.
    {
        // The host is a child of this window and is deleted with it at the end of the block. The
        // services were given plain pointers to both and are asked again afterwards.
        QWidget window;
        auto *host = new DialogHost(&window);
        dialogs.setHost(host);
        waiting.setHost(host);
        panels.setParentWindow(&window);
    }
    check("window gone");
}

// Fonts of the active show in a storage of its own.
class LoadingFontsDialogTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal failure in SetUp makes the test body be skipped, so the tests can use storage
        // and dialogs without checking them.
        ASSERT_TRUE(m_root.isValid());
        storage = finishedResult(Storage::create(m_root.path().toStdString()));
        ASSERT_TRUE(storage);
        // Built here and not as a plain member, since it takes the storage pointer, which exists
        // only once the asynchronous create has finished.
        dialogs = std::make_unique<QtAppDialogs>(clock, storage.get(), 3s);
        dialogs->setHost(host);
    }

    // A font whose stored file holds `bytes` (none when null).
    FontModel storedFont(const std::string &uid, const std::string &family, const QByteArray *bytes)
    {
        // The uid serves both as the font's own id and as the name in its file reference, so fonts
        // with different uids get separate files.
        FontModel font{uid, family, {uid, ".ttf"}, FontEncoding::ttf};
        if (bytes) {
            // The stream closes at the end of this block, so the bytes are on disk before the
            // dialog reads them. With null bytes no file is written, and reading the font fails
            // later.
            std::ofstream out(storage->getFontFile(font.ref), std::ios::binary);
            out.write(bytes->constData(), bytes->size());
        }
        return font;
    }

    // Needs the Liberation 2 fonts installed at this Linux path. If one is missing, the failure is
    // recorded and an empty array returned.
    static QByteArray liberation(const char *fileName)
    {
        QFile file(QString("/usr/share/fonts/truetype/liberation2/") + fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName;
        return file.readAll();
    }

    // Members are destroyed in reverse order: the dialogs go first, then the storage they point
    // to, then the directory holding its files.
    QTemporaryDir m_root;
    std::shared_ptr<Storage> storage;
    std::unique_ptr<QtAppDialogs> dialogs;
};

TEST_F(LoadingFontsDialogTest, StaysItsMinimumTimeAndGivesTheRegisteredUidsInListOrder)
{
    const QByteArray sans = liberation("LiberationSans-Regular.ttf");
    const QByteArray mono = liberation("LiberationMono-Regular.ttf");
    const QByteArray notAFont("these bytes are no font");
    // The order is neither sorted nor all valid: c, a, b with a broken. The expected result is c,
    // b, so sorting the uids or reporting the broken font would both show up.
    const std::vector<FontModel> fonts{
        storedFont("font-c", "Dialog Test Mono", &mono),
        storedFont("font-a", "Dialog Test Broken", &notAFont),
        storedFont("font-b", "Dialog Test Sans", &sans),
    };

    QFuture<std::optional<LoadingFontsDialogResult>> loaded =
        dialogs->showLoadingFontsDialog(fonts);
    QWidget *card = shown(host, "dialog.loadingFonts");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->size(), QSize(300, 100));
    EXPECT_EQ(shown<QLabel>(card, "dialog.loadingFonts.message")->text(), "Loading Custom Fonts");

    // Loading is over well before the minimum time; the dialog stays.
    ASSERT_TRUE(
        eventually([] { return FontLoading::registeredFace("Dialog Test Sans").has_value(); }));
    drainEvents();
    // One millisecond short of the fixture's 3 seconds; the single millisecond further down
    // completes them and lets the dialog close.
    clock.advance(2999ms);
    drainEvents();
    EXPECT_FALSE(loaded.isFinished());
    EXPECT_NE(shown(host, "dialog.loadingFonts"), nullptr);

    clock.advance(1ms);
    const std::optional<LoadingFontsDialogResult> result = finishedResult(loaded);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->loadedFontUids, (std::vector<std::string>{"font-c", "font-b"}));
    drainEvents();
    EXPECT_EQ(shown(host, "dialog.loadingFonts"), nullptr);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(LoadingFontsDialogTest, AFailedReadOrRegistrationClosesAtOnceWithTheError)
{
    const QByteArray serif = liberation("LiberationSerif-Regular.ttf");
    struct Case
    {
        const char *name;
        std::vector<FontModel> fonts;
        // Tells the error by its dynamic type, since the two failures come from different sources:
        // reading the file and registering the font.
        std::function<bool(const std::exception &)> isExpected;
    };
    // In the first row a good font precedes the missing one, so one failure must fail the whole
    // load. In the second the bytes are a real font, which leaves the empty family name as the
    // cause.
    const std::vector<Case> cases{
        {"missing file",
         {storedFont("font-ok", "Dialog Error Serif", &serif),
          storedFont("font-missing", "Dialog Error Missing", nullptr)},
         [](const std::exception &e) {
             return dynamic_cast<const std::filesystem::filesystem_error *>(&e) != nullptr;
         }},
        {"no family name",
         {storedFont("font-nameless", "", &serif)},
         [](const std::exception &e) {
             return dynamic_cast<const FontLoadingError *>(&e) != nullptr;
         }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        QFuture<std::optional<LoadingFontsDialogResult>> loaded =
            dialogs->showLoadingFontsDialog(row.fonts);
        ASSERT_NE(shown(host, "dialog.loadingFonts"), nullptr);

        // The clock is not advanced before this, so the future can finish only if an error skips
        // the minimum time.
        ASSERT_TRUE(eventually([&] { return loaded.isFinished(); }));
        drainEvents();
        EXPECT_EQ(shown(host, "dialog.loadingFonts"), nullptr);
        try {
            // Rethrows the exception stored in the future; reaching the next line means that none
            // was stored.
            waitForResult(loaded);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            EXPECT_TRUE(row.isExpected(error)) << error.what();
        }
        // The minimum timer went with the dialog.
        EXPECT_EQ(clock.activeTimerCount(), 0u);
        // Passes the whole minimum time, so a callback left behind would run now, after its card
        // has gone.
        clock.advance(3s);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

} // namespace
} // namespace tavrel::testing
