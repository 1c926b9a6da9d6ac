/*
 * Drives the colour swatch and the dialog it opens through mouse and key events, and checks what
 * comes back. A click on the swatch opens the dialog in the DialogHost; its picker and its four
 * channel fields edit one colour, and "Choose" hands that colour to the swatch's callback, which
 * the fixture appends to a list. Leaving a field commits its text, so the helpers type and then
 * move to another field. A table test covers the rule for turning typed text into a channel value
 * without any widgets.
 */
#include "app/controls/color/color_select_dialog.h"
#include "app/controls/color/color_selector.h"
#include "app/controls/property_field.h"
#include "app/services/dialog_host.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "support/painted_contrast.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavrel::testing {
namespace {

TEST(WithChannelText, ReadsAWholeNumberAndKeepsItsLowest8Bits)
{
    // The four bytes differ (alpha 80, red 10, green 20, blue 30), so a value written to the wrong
    // channel shows in the result.
    const Argb start = 0x80102030;
    // Whole numbers keep their lowest byte: 300 is 0x12C and leaves 0x2C, -1 leaves 0xFF, 256
    // leaves 0, and 511 is 0x1FF and leaves 0xFF. Spaces around the number and a leading "+" are
    // accepted. Text that is no whole decimal number gives 0, and so does one too large for 64
    // bits.
    const struct
    {
        ColorChannel channel;
        const char *text;
        Argb expected;
    } rows[] = {
        {ColorChannel::red, "300", 0x802C2030},
        {ColorChannel::red, "-1", 0x80FF2030},
        {ColorChannel::red, "256", 0x80002030},
        {ColorChannel::red, "-257", 0x80FF2030},
        {ColorChannel::red, " 7 ", 0x80072030},
        {ColorChannel::red, "+9", 0x80092030},
        {ColorChannel::red, "word", 0x80002030},
        {ColorChannel::red, "", 0x80002030},
        {ColorChannel::red, "12.5", 0x80002030},
        {ColorChannel::red, "0x1F", 0x80002030},
        {ColorChannel::red, "99999999999999999999", 0x80002030},
        {ColorChannel::green, "255", 0x8010FF30},
        {ColorChannel::blue, "511", 0x801020FF},
        {ColorChannel::alpha, "300", 0x2C102030},
        {ColorChannel::alpha, "-1", 0xFF102030},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(withChannelText(start, row.channel, row.text), row.expected);
    }
}

// A themed window with its dialog host and a swatch that records what it reports.
class ColorSelectorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void SetUp() override
    {
        // The size is fixed because a later test presses at (1090, 690), which must lie inside the
        // window but beside the dialog's card.
        window.setFixedSize(1100, 700);
        auto *column = new QVBoxLayout(&window);
        // The alignment keeps the swatch at its own size, where the layout would otherwise stretch
        // it over the window.
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        swatch = new ColorSelector(&window);
        swatch->setColor(0xFF102030);
        swatch->setOnChanged([this](Argb color) { reported.push_back(color); });
        column->addWidget(swatch);
        host = new DialogHost(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Sends the press to the native window at the widget's place, so Qt picks the receiver as it
    // does for a user: whatever lies on top there gets it. The widget must be a descendant of the
    // window for mapTo. Events queued by the press are handled before returning.
    void clickAt(QWidget *widget, QPoint local)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, local));
        drainEvents();
    }
    void click(QWidget *widget) { clickAt(widget, widget->rect().center()); }

    // Tests assert the result before they use it, as the click may have opened nothing.
    ColorSelectDialog *open()
    {
        click(swatch);
        return shown<ColorSelectDialog>(&window, QStringLiteral("dialog.colorSelect"));
    }
    // Looks the field up by object name at each call, so it follows a dialog that was closed and
    // opened again. The callers use the result unchecked, so the dialog must be open.
    PropertyField *field(const char *channel)
    {
        return shown<PropertyField>(&window, QStringLiteral("manualRgba.") + channel);
    }
    QString textOf(const char *channel) { return field(channel)->text(); }
    // Types into the field as a user does and leaves it for the next one, which commits it.
    void typeInto(const char *channel, const QString &text, const char *next)
    {
        click(field(channel)->input());
        // Selecting all and deleting comes first because keyClicks sends no key for an empty text:
        // without it, typing "" would leave the old value in place.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), text);
        // "next" must name another field, or the focus stays and nothing is committed.
        click(field(next)->input());
    }
    QString label(const char *name)
    {
        return shown<QLabel>(&window, QStringLiteral("colorPicker.") + name)->text();
    }
    std::vector<QString> channelTexts()
    {
        return {textOf("red"), textOf("green"), textOf("blue"), textOf("alpha")};
    }

    QWidget window;
    ColorSelector *swatch = nullptr;
    DialogHost *host = nullptr;
    // Colours in the order they were reported. A test that wants a fresh start must clear it.
    std::vector<Argb> reported;
};

TEST_F(ColorSelectorTest, TypedChannelsAreTakenModulo256AndChooseReportsTheColour)
{
    // Removes the slider but not the alpha field: the last step below still sets the alpha through
    // it.
    swatch->setEnableAlpha(false);
    ColorSelectDialog *dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(shown(&window, QStringLiteral("colorPicker.alpha"))) << "no alpha slider";
    ASSERT_TRUE(shown(&window, QStringLiteral("colorPicker.hue")));
    EXPECT_EQ(shown(&window, QStringLiteral("colorPicker.area"))->size(), QSize(300, 300));
    // The swatch's 0xFF102030 in decimal: red 16, green 32, blue 48, alpha 255.
    EXPECT_EQ(channelTexts(), (std::vector<QString>{"16", "32", "48", "255"}));

    // The steps build on each other, so their order matters: red stays at 255 from the third step
    // on, and blue and green then drop to 0. Fields show the reduced value, such as 44 for 300
    // (300 - 256).
    const struct
    {
        const char *channel;
        const char *typed;
        const char *next;
        Argb color;
        const char *shows;
    } steps[] = {
        {"red", "300", "green", 0xFF2C2030, "44"},
        // The same channel again: the field must drop the typed text all the same.
        {"red", "300", "green", 0xFF2C2030, "44"},
        {"red", "-1", "green", 0xFFFF2030, "255"},
        {"blue", "", "red", 0xFFFF2000, "0"},
        {"green", "seven", "red", 0xFFFF0000, "0"},
        // Without the slider the alpha field still sets the alpha.
        {"alpha", "128", "red", 0x80FF0000, "128"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.channel) + " " + step.typed);
        typeInto(step.channel, step.typed, step.next);
        EXPECT_EQ(dialog->color(), step.color);
        EXPECT_EQ(textOf(step.channel), step.shows);
        EXPECT_EQ(dialog->picker()->color(), step.color) << "the picker moves to the colour";
    }
    EXPECT_EQ(label("rgb"), QStringLiteral("RGB  255, 0, 0"));
    EXPECT_TRUE(reported.empty()) << "nothing is reported before Choose";

    click(shown(&window, QStringLiteral("dialog.colorSelect.choose")));
    // One entry means that Choose reported once. Its alpha is the 128 typed above.
    EXPECT_EQ(reported, std::vector<Argb>{0x80FF0000});
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(ColorSelectorTest, CancelOrAPressBesideTheDialogReportsNothing)
{
    ColorSelectDialog *dialog = open();
    ASSERT_TRUE(dialog);
    // The top right corner is full saturation and brightness, far from the starting colour, so
    // there is a change for Cancel to discard.
    clickAt(shown(&window, QStringLiteral("colorPicker.area")), QPoint(299, 0));
    ASSERT_NE(dialog->color(), 0xFF102030u) << "the picker moved";
    click(shown(&window, QStringLiteral("dialog.colorSelect.cancel")));
    EXPECT_EQ(host->cardCount(), 0);

    ASSERT_TRUE(open());
    typeInto("red", "200", "green");
    // The barrier at the window's corner, outside the card.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(1090, 690));
    drainEvents();
    EXPECT_EQ(host->cardCount(), 0);

    // The list was not cleared in between, so this covers both ways of closing. The swatch must
    // also have kept its colour.
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(swatch->color(), 0xFF102030u);
}

// The picker and the four fields show one colour; the picker keeps its hue through black.
TEST_F(ColorSelectorTest, PickerAndFieldsFollowEachOther)
{
    // Set before opening, so that the dialog starts from pure red, at hue 0.
    swatch->setColor(0xFFFF0000);
    ColorSelectDialog *dialog = open();
    ASSERT_TRUE(dialog);
    QWidget *area = shown(&window, QStringLiteral("colorPicker.area"));
    QWidget *hue = shown(&window, QStringLiteral("colorPicker.hue"));
    QWidget *alpha = shown(&window, QStringLiteral("colorPicker.alpha"));
    ASSERT_TRUE(area && hue && alpha);

    // The hue runs over 360 degrees along a height of 300: 150 / 300 * 360 is 180, which is cyan.
    clickAt(hue, QPoint(hue->width() / 2, 150));
    EXPECT_EQ(dialog->color(), 0xFF00FFFFu) << "halfway down the hue is cyan";
    EXPECT_EQ(channelTexts(), (std::vector<QString>{"0", "255", "255", "255"}));
    EXPECT_EQ(label("hsv"), QStringLiteral("HSV  180°, 100%, 100%"));
    EXPECT_EQ(label("hsl"), QStringLiteral("HSL  180°, 100%, 50%"));

    // Across the area goes the saturation and down it the brightness falls, so the bottom row is
    // black, a colour with no hue of its own. Had the hue been taken back from black, the click at
    // the top right would give red instead of cyan.
    clickAt(area, QPoint(0, 299));
    EXPECT_EQ(dialog->color() & 0xFFFFFFu, 0u) << "the bottom is black";
    clickAt(area, QPoint(299, 0));
    EXPECT_EQ(dialog->color(), 0xFF00FFFFu) << "the hue survived black";

    // The bottom of the slider is alpha 0. The colour beneath must survive that, as the next typed
    // channels build on it.
    clickAt(alpha, QPoint(alpha->width() / 2, 299));
    EXPECT_EQ(textOf("alpha"), "0");
    EXPECT_EQ(dialog->color(), 0x0000FFFFu);

    // Red 255 turns cyan into white, and green 128 then gives FF80FF. With red and blue equal at
    // the top and green lowest, the hue is 60 * (4 + 1) = 300 degrees.
    typeInto("red", "255", "green");
    typeInto("green", "128", "blue");
    EXPECT_EQ(dialog->color(), 0x00FF80FFu);
    EXPECT_EQ(dialog->picker()->color(), 0x00FF80FFu);
    EXPECT_EQ(label("rgb"), QStringLiteral("RGB  255, 128, 255"));
    EXPECT_NEAR(dialog->picker()->hue(), 300, 0.5);

    click(shown(&window, QStringLiteral("dialog.colorSelect.choose")));
    EXPECT_EQ(reported, std::vector<Argb>{0x00FF80FF});
}

// Finished from the keyboard: Return in a channel field stores what was typed and chooses.
TEST_F(ColorSelectorTest, ReturnInAChannelFieldCommitsItAndChooses)
{
    const struct
    {
        const char *channel;
        const char *typed;
        Argb reported;
    } rows[] = {
        {"red", "255", 0xFFFF2030},
        {"green", "300", 0xFF102C30},
        {"blue", "-1", 0xFF1020FF},
        {"alpha", "128", 0x80102030},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.channel);
        reported.clear();
        // Each round starts again from 0xFF102030: choosing reports a colour but leaves the
        // swatch's own as it was, as the untouched channels of the expected values show.
        ASSERT_TRUE(open());
        click(field(row.channel)->input());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // No Backspace is needed here, because the first key replaces the selected text.
        QTest::keyClicks(QApplication::focusWidget(), row.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        drainEvents();
        EXPECT_EQ(reported, std::vector<Argb>{row.reported});
        EXPECT_EQ(host->cardCount(), 0);
    }
}

// Tab from the last field reaches "Cancel" and "Choose", each showing its focus at 3:1 against
// how it looks without; Return on "Choose" applies the colour.
TEST_F(ColorSelectorTest, TabReachesTheButtonsWhichShowTheirFocusAndReturnPressesChoose)
{
    ASSERT_TRUE(open());
    QPushButton *cancel = shown<QPushButton>(&window, QStringLiteral("dialog.colorSelect.cancel"));
    QPushButton *choose = shown<QPushButton>(&window, QStringLiteral("dialog.colorSelect.choose"));
    ASSERT_TRUE(cancel && choose);
    // Both pictures are taken before Tab brings the focus to the buttons, as they are what the
    // focused look is compared with.
    const QImage cancelPlain = cancel->grab().toImage();
    const QImage choosePlain = choose->grab().toImage();
    click(field("alpha")->input());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    EXPECT_GE(strongestChange(cancelPlain, cancel->grab().toImage(), cancelPlain.rect()),
              theme::kControlContrast);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), choose);
    EXPECT_GE(strongestChange(choosePlain, choose->grab().toImage(), choosePlain.rect()),
              theme::kControlContrast);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drainEvents();
    // Passing through the alpha field changed nothing, so the starting colour is reported, and
    // once.
    EXPECT_EQ(reported, std::vector<Argb>{0xFF102030});
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(ColorSelectorTest, ADisabledSwatchShowsItsColourAndOpensNothing)
{
    swatch->setEnabled(false);
    click(swatch);
    EXPECT_EQ(host->cardCount(), 0);
    EXPECT_TRUE(reported.empty());

    // The fill inside the divider-coloured border is the swatch's colour (next to the border,
    // where the icon's ink does not reach whatever the font rendering's hinting).
    const QImage painted = swatch->grab().toImage();
    // grab() paints in device pixels, so on a screen with a ratio of 2 the 24 by 24 swatch gives
    // an image of 48 by 48.
    EXPECT_EQ(painted.size(), QSize(24, 24) * painted.devicePixelRatio());
    EXPECT_EQ(painted.pixelColor(2, 12), QColor::fromRgba(0xFF102030));
    EXPECT_NE(painted.pixelColor(0, 12), QColor::fromRgba(0xFF102030));
}

} // namespace
} // namespace tavrel::testing
