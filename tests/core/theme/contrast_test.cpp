// The theme's colours against WCAG 2.1 AA: every text and control colour on each background it
// is used on, as figures and as the real widgets paint them.
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "support/painted_contrast.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrel::theme {
namespace {

using testing::dominantColor;
using testing::paintedTextContrast;
using testing::strongestChange;

// Applies the theme to the application once, before the first test of the suite, so that the
// palette and the widgets show the theme's colours. The formula test below uses fixed colours and
// does without it.
class ContrastTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }
};

TEST(Contrast, RatiosFollowTheWcagFormula)
{
    // White has luminance 1 and black 0, and the formula adds 0.05 to each: 1.05 / 0.05 = 21, the
    // highest ratio there is. Equal colours give 1, the lowest.
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::white), 1.0);
    // Grey 118 is the classic 4.54:1 on white; a translucent black is composed first.
    EXPECT_NEAR(contrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
    // With alpha 0 nothing of the black is left once it is laid over white, so the ratio is 1.
    // Ignoring the alpha would give 21.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 0), Qt::white), 1.0, 1e-9);
}

TEST_F(ContrastTest, TheThemesTextAndControlColoursMeetAaOnTheirBackgrounds)
{
    const ColorRoles &c = colors();
    const QPalette palette = QApplication::palette();
    // A foreground, the background it is drawn on and the ratio it must reach: kTextContrast for
    // text, kControlContrast for outlines, ticks, edges and icons.
    struct Pair
    {
        const char *what;
        QColor foreground;
        QColor background;
        double minimum;
    };
    // A colour used on both the surface and the background has a row for each, since passing on
    // one says nothing about the other. A new colour role is only checked once it has its rows
    // here.
    const Pair pairs[] = {
        {"text on the surface", c.onSurface, c.surface, kTextContrast},
        {"text on the background", c.onBackground, c.background, kTextContrast},
        {"palette text on base", palette.color(QPalette::Text), palette.color(QPalette::Base),
         kTextContrast},
        {"palette window text", palette.color(QPalette::WindowText),
         palette.color(QPalette::Window), kTextContrast},
        {"button text", palette.color(QPalette::ButtonText), palette.color(QPalette::Button),
         kTextContrast},
        {"selected text", palette.color(QPalette::HighlightedText),
         palette.color(QPalette::Highlight), kTextContrast},
        {"placeholder on base", palette.color(QPalette::PlaceholderText),
         palette.color(QPalette::Base), kTextContrast},
        {"placeholder on the background", palette.color(QPalette::PlaceholderText), c.background,
         kTextContrast},
        {"link on base", palette.color(QPalette::Link), palette.color(QPalette::Base),
         kTextContrast},
        {"tooltip", palette.color(QPalette::ToolTipText), palette.color(QPalette::ToolTipBase),
         kTextContrast},
        {"hint on the surface", c.hint, c.surface, kTextContrast},
        {"hint on the background", c.hint, c.background, kTextContrast},
        {"error on the surface", c.error, c.surface, kTextContrast},
        {"error on the background", c.error, c.background, kTextContrast},
        {"primary text on the surface", c.primaryText, c.surface, kTextContrast},
        {"primary text on the background", c.primaryText, c.background, kTextContrast},
        {"secondary text on the surface", c.secondaryText, c.surface, kTextContrast},
        {"selected slide's name on the background", c.secondaryText, c.background, kTextContrast},
        {"raised button label", c.onPrimary, c.primary, kTextContrast},
        {"field and box outline on the surface", c.outline, c.surface, kControlContrast},
        {"field and box outline on the background", c.outline, c.background, kControlContrast},
        {"ticked box on the surface", c.primaryControl, c.surface, kControlContrast},
        {"ticked box on the background", c.primaryControl, c.background, kControlContrast},
        {"tick on its box", c.onPrimary, c.primaryControl, kControlContrast},
        {"slide edge on the scaffold", c.slideEdge, c.background, kControlContrast},
        {"dropdown frame on the surface", c.outline, c.surface, kControlContrast},
        {"dropdown frame on the background", c.outline, c.background, kControlContrast},
        {"focused dropdown frame on the surface", c.primaryControl, c.surface, kControlContrast},
        {"focused dropdown frame on the background", c.primaryControl, c.background,
         kControlContrast},
        {"a dropdown's chosen row", palette.color(QPalette::HighlightedText),
         palette.color(QPalette::Highlight), kTextContrast},
        {"an icon in a selected row", c.onPrimary, palette.color(QPalette::Highlight),
         kControlContrast},
    };
    for (const Pair &pair : pairs) {
        // Puts the row's name into the failure message. Together with EXPECT this lets one run
        // report all the pairs that fall short.
        SCOPED_TRACE(pair.what);
        EXPECT_GE(contrastRatio(pair.foreground, pair.background), pair.minimum);
    }
}

// A window that paints itself in the colour a control stands on.
void fillWith(QWidget &window, const QColor &backdrop)
{
    // Without this flag Qt does not fill the widget from its palette. palette() gives read-only
    // access, so the colour is changed in a copy that is then set back.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, backdrop);
    window.setPalette(palette);
}

// The most contrasting pixel of an area against the background: what the eye finds of a mark.
double strongestContrast(const QImage &image, const QRect &area, const QColor &background)
{
    // Starts at the lowest possible ratio, so an area that shows nothing but the background gives
    // 1.0 and fails against either minimum.
    double strongest = 1.0;
    // bottom() and right() are the last row and column inside a QRect, hence the <=: a rectangle
    // 80 wide that starts at 0 ends at 79. The area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

TEST_F(ContrastTest, ControlsAndButtonLabelsAsPaintedMeetAaOnTheSurfaceAndTheBackground)
{
    for (const QColor &backdrop : {colors().surface, colors().background}) {
        SCOPED_TRACE(backdrop.name().toStdString());
        QWidget window;
        fillWith(window, backdrop);
        auto *layout = new QHBoxLayout(&window);
        auto *unticked = new QCheckBox(&window);
        auto *ticked = new QCheckBox(&window);
        ticked->setChecked(true);
        auto *radio = new QRadioButton(&window);
        auto *field = new QLineEdit(&window);
        // A fixed width keeps the layout from stretching the field over the space the other
        // controls need.
        field->setFixedWidth(80);
        auto *textButton = new QPushButton(QStringLiteral("Open Show"), &window);
        setButtonVariant(textButton, ButtonVariant::text);
        auto *outlined = new QPushButton(QStringLiteral("New Show"), &window);
        setButtonVariant(outlined, ButtonVariant::outlined);
        for (QWidget *each :
             std::initializer_list<QWidget *>{unticked, ticked, radio, field, textButton, outlined})
            layout->addWidget(each);
        // Showing the window runs its layout, so positions and sizes are read only after this.
        window.show();
        const QImage image = window.grab().toImage();
        // Gives a widget's rectangle in window coordinates, which serve as pixel positions in the
        // grabbed image. The two agree as long as the picture has one pixel for each unit of the
        // window.
        auto areaOf = [&](QWidget *widget) {
            return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        };
        // These boxes have no label, so the strongest pixel in the whole area can only belong to
        // the mark itself.
        EXPECT_GE(strongestContrast(image, areaOf(unticked), backdrop), kControlContrast);
        EXPECT_GE(strongestContrast(image, areaOf(ticked), backdrop), kControlContrast);
        EXPECT_GE(strongestContrast(image, areaOf(radio), backdrop), kControlContrast);
        // The field's frame: its left edge, clear of the text.
        const QRect fieldArea = areaOf(field);
        // Moving the right edge by -width + 3 leaves a strip three pixels wide: for the 80 wide
        // field that is -77, which keeps columns 0 to 2.
        EXPECT_GE(
            strongestContrast(image, fieldArea.adjusted(0, 0, -fieldArea.width() + 3, 0), backdrop),
            kControlContrast);
        EXPECT_GE(strongestContrast(image, areaOf(textButton), backdrop), kTextContrast);
        const QRect outlinedArea = areaOf(outlined);
        // The same cut with two pixels, so the label cannot stand in for an outline that is too
        // faint.
        EXPECT_GE(strongestContrast(
                      image, outlinedArea.adjusted(0, 0, -outlinedArea.width() + 2, 0), backdrop),
                  kControlContrast);
    }
}

// What the theme paints text on: the cards and dialogs, the page grey, and photos (white, black,
// orange, mid grey) under the buttons that lie over them.
struct Backdrop
{
    const char *what;
    QColor color;
};

// Filled before main runs, so colors() has to give its values without an application or an applied
// theme.
const Backdrop kPageBackdrops[] = {
    {"card and dialog surface", colors().surface},
    {"page grey", colors().background},
};

const Backdrop kPhotoBackdrops[] = {
    {"white photo", Qt::white},
    {"black photo", Qt::black},
    {"orange photo", QColor(0xFF, 0x98, 0x00)},
    {"grey photo", QColor(0x80, 0x80, 0x80)},
};

// The widget's rectangle in the window's coordinates, for use on a picture of that window. The
// widget must be a descendant of the window, and its size is final only after the layout has run,
// so callers show the window first.
QRect areaIn(QWidget &window, QWidget *widget)
{
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

TEST_F(ContrastTest, EveryTextColourAsPaintedReadsAtAaOnThePagesAndTheCards)
{
    // The labels are made in this order, and the checks below use the same index for both, so
    // roles[i] names the colour of labels[i].
    const std::pair<const char *, TextColor> roles[] = {
        {"normal", TextColor::normal},       {"primary", TextColor::primary},
        {"secondary", TextColor::secondary}, {"hint", TextColor::hint},
        {"error", TextColor::error},
    };
    for (const Backdrop &backdrop : kPageBackdrops) {
        QWidget window;
        fillWith(window, backdrop.color);
        auto *layout = new QVBoxLayout(&window);
        std::vector<QLabel *> labels;
        for (const auto &[name, role] : roles) {
            auto *label = new QLabel(QStringLiteral("Unassigned Track Cut"), &window);
            // All labels have the same words and the same text style, so a difference between
            // their results comes from the colour role.
            setTextStyle(label, TextStyle::bodyMedium, role);
            layout->addWidget(label);
            labels.push_back(label);
        }
        window.show();
        const QImage image = window.grab().toImage();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(std::string(backdrop.what) + ", " + roles[i].first);
            const QRect area = areaIn(window, labels[i]);
            // Makes sure the label stands on the intended colour. If something else filled its
            // area, the ratio below would be measured against the wrong background; the ASSERT
            // stops before that.
            ASSERT_EQ(dominantColor(image, area).rgb(), backdrop.color.rgb());
            EXPECT_GE(paintedTextContrast(image, area), kTextContrast);
        }
    }
}

TEST_F(ContrastTest, ButtonLabelsOverAPhotoReadAtAaWhateverThePhotosColours)
{
    // White and black are the two extremes, and orange and grey lie between them. A label that
    // relied on the photo's own colour could not pass on all four.
    for (const Backdrop &photo : kPhotoBackdrops) {
        QWidget window;
        fillWith(window, photo.color);
        auto *layout = new QHBoxLayout(&window);
        auto *clear = new QPushButton(QStringLiteral("Clear"), &window);
        setButtonVariant(clear, ButtonVariant::text);
        // Comes after the variant, which decides the kind of button; the photo look is added to
        // it.
        setOnPhotoLook(clear);
        auto *change = new QPushButton(QStringLiteral("Change"), &window);
        setButtonVariant(change, ButtonVariant::outlined);
        setOnPhotoLook(change);
        layout->addWidget(clear);
        layout->addWidget(change);
        window.show();
        const QImage image = window.grab().toImage();
        for (QPushButton *button : {clear, change}) {
            SCOPED_TRACE(std::string(photo.what) + ", " + button->text().toStdString());
            // Inside the outline: the label against the fill it stands on.
            const QRect area = areaIn(window, button).adjusted(2, 2, -2, -2);
            // There is no check that the photo is the dominant colour here, as there is for the
            // labels: what counts is the fill directly under the words, and that may be the
            // button's own.
            EXPECT_GE(paintedTextContrast(image, area), kTextContrast);
        }
    }
}

// The ring the keyboard focus draws shows at 3:1 against what it is drawn over, on every
// backdrop and every kind of control; a card's first control shows it before any key.
TEST_F(ContrastTest, TheFocusRingAsPaintedShowsAtThreeToOneOnEveryBackdrop)
{
    std::vector<Backdrop> backdrops(std::begin(kPageBackdrops), std::end(kPageBackdrops));
    backdrops.insert(backdrops.end(), std::begin(kPhotoBackdrops), std::end(kPhotoBackdrops));
    for (const Backdrop &backdrop : backdrops) {
        QWidget window;
        fillWith(window, backdrop.color);
        auto *layout = new QHBoxLayout(&window);
        // A place for the focus to rest, so that each control can be pictured without its ring
        // first.
        auto *elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        std::vector<std::pair<std::string, QWidget *>> controls;
        for (const auto &[name, variant] : {std::pair{"raised", ButtonVariant::raised},
                                            std::pair{"outlined", ButtonVariant::outlined},
                                            std::pair{"text", ButtonVariant::text}}) {
            auto *button = new QPushButton(QStringLiteral("Choose"), &window);
            setButtonVariant(button, variant);
            controls.emplace_back(name, button);
        }
        auto *onPhoto = new QPushButton(QStringLiteral("Clear"), &window);
        setButtonVariant(onPhoto, ButtonVariant::text);
        setOnPhotoLook(onPhoto);
        controls.emplace_back("text over a photo", onPhoto);
        auto *tick = new QCheckBox(QStringLiteral("I agree"), &window);
        controls.emplace_back("check box", tick);
        for (const auto &control : controls)
            layout->addWidget(control.second);
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active, and activation may
        // arrive later than the call that asks for it. Going on too early would picture controls
        // without a ring.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Qt sets this attribute when the user moves the focus with the keyboard, and styles
        // consult it before they draw a focus mark. No key is pressed here, so the test sets it
        // itself.
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        for (const auto &[name, control] : controls) {
            SCOPED_TRACE(std::string(backdrop.what) + ", " + name);
            // Takes the focus away from the control checked before. The order matters: the first
            // picture without focus, the second with it, and nothing else changed between them.
            elsewhere->setFocus(Qt::TabFocusReason);
            const QImage before = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            // Without the focus the two pictures would be alike, and the failure would look like a
            // ring that is too faint.
            ASSERT_TRUE(control->hasFocus());
            const QImage after = control->grab().toImage();
            // Looks at the difference between the pictures, so an outline or a label the control
            // shows all the time cannot be mistaken for the ring.
            EXPECT_GE(strongestChange(before, after, after.rect()), kControlContrast);
        }
    }
}

TEST_F(ContrastTest, DropdownFramesAsPaintedMeetAaOnTheSurfaceAndTheBackground)
{
    for (const QColor &backdrop : {colors().surface, colors().background}) {
        SCOPED_TRACE(backdrop.name().toStdString());
        QWidget window;
        fillWith(window, backdrop);
        auto *layout = new QHBoxLayout(&window);
        auto *dropdown = new QComboBox(&window);
        dropdown->addItem(QStringLiteral("Default"));
        // Wide enough for both strips measured below: the upper one leaves out 8 pixels on the
        // left and 40 on the right, so 112 of the 160 remain.
        dropdown->setFixedWidth(160);
        layout->addWidget(dropdown);
        window.show();
        const QImage image = window.grab().toImage();
        const QRect area(dropdown->mapTo(&window, QPoint(0, 0)), dropdown->size());
        // The frame: the left edge, clear of the text, and the top edge, clear of the arrow.
        EXPECT_GE(strongestContrast(image, area.adjusted(0, 4, -area.width() + 3, -4), backdrop),
                  kControlContrast);
        // The upper strip is three pixels high, as the left one is three wide. The left one also
        // leaves out four rows at each end, so the top edge cannot pass for it; each edge has to
        // be visible by itself.
        EXPECT_GE(strongestContrast(image, area.adjusted(8, 0, -40, -area.height() + 3), backdrop),
                  kControlContrast);
    }
}

TEST_F(ContrastTest, TheChosenRowOfAnOpenDropdownReadsAtAaOnTheHighlight)
{
    QComboBox dropdown;
    // As the preset selector's: a text style puts the dropdown under the style sheet.
    setTextStyle(&dropdown, TextStyle::bodyLarge);
    dropdown.addItems(
        {QStringLiteral("Select Preset"), QStringLiteral("Default"), QStringLiteral("Max Off")});
    // Chosen before the popup opens, so the list comes up with row 1 highlighted, the same row
    // that is measured below.
    dropdown.setCurrentIndex(1);
    dropdown.resize(200, 30);
    dropdown.show();
    dropdown.showPopup();
    QAbstractItemView *list = dropdown.view();
    ASSERT_TRUE(list->isVisible());
    // visualRect counts from the viewport, so the picture is taken of the viewport as well. The
    // intersection cuts off what is scrolled out of sight, and an empty result means there would
    // be nothing to measure.
    const QRect row = list->visualRect(list->model()->index(1, 0)) & list->viewport()->rect();
    ASSERT_FALSE(row.isEmpty());
    const QImage image = list->viewport()->grab().toImage();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // The row's middle is the highlight itself; its text is what must read on it.
    ASSERT_EQ(image.pixelColor(row.right() - 4, row.center().y()).rgb(), highlight.rgb());
    // Two pixels are left out on each side, so a border or a neighbouring row cannot supply the
    // strongest contrast in place of the text.
    EXPECT_GE(strongestContrast(image, row.adjusted(2, 2, -2, -2), highlight), kTextContrast);
    dropdown.hidePopup();
}

} // namespace
} // namespace tavrel::theme
