/*
 * Applies the theme once to the running application, then checks what Qt really resolves and
 * paints instead of what was requested. Fonts are read back through QFontInfo, label colours from
 * the palette, and button looks from pixels of a grabbed window. The label and button tests change
 * widgets that are already polished, because a style set at that point has to take effect and last
 * through a later polish.
 */
#include "core/theme/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tavrel::theme {
namespace {

class ThemeTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the tests share one themed application.
    // qApp is dereferenced, so a QApplication must exist by then.
    static void SetUpTestSuite() { applyTheme(*qApp); }
};

// Compares channel by channel and ignores alpha. With the default tolerance a red of 100 matches
// 103 but not 104, which leaves room for rounding when colours are painted.
bool near(QColor actual, QColor expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

TEST_F(ThemeTest, PoppinsIsRegisteredAndIsTheApplicationFont)
{
    // Called when the theme is already applied, so it must report success in that state too.
    EXPECT_TRUE(registerFonts());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Poppins")));
    // QFont::family() would only repeat the requested name; QFontInfo gives the family that was
    // matched, which exposes a fallback.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Poppins"));
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colors().background);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), colors().primary);
}

TEST_F(ThemeTest, EveryFaceResolvesToItsOwnFile)
{
    // A face that failed to load falls back to a synthesised weight or another family.
    struct Case
    {
        QFont::Weight weight;
        bool italic;
        const char *style;
    };
    const Case cases[] = {
        {QFont::Normal, false, "Regular"}, {QFont::Normal, true, "Italic"},
        {QFont::Medium, false, "Medium"},  {QFont::DemiBold, false, "SemiBold"},
        {QFont::Bold, false, "Bold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        QFont requested(QStringLiteral("Poppins"));
        requested.setPixelSize(14);
        requested.setWeight(c.weight);
        requested.setItalic(c.italic);
        const QFontInfo info(requested);
        EXPECT_EQ(info.family(), QStringLiteral("Poppins"));
        EXPECT_EQ(info.weight(), c.weight);
        EXPECT_EQ(info.italic(), c.italic);
        // Family, weight and slant can look right for a synthesised face; the style name comes
        // from the matched face and tells them apart.
        EXPECT_EQ(info.styleName(), QString::fromLatin1(c.style));
    }
}

TEST_F(ThemeTest, TextStylesHoldWhenAPolishedLabelMoves)
{
    struct Case
    {
        TextStyle style;
        TextColor color;
        int pixelSize;
        QFont::Weight weight;
        QColor shown;
    };
    const Case cases[] = {
        {TextStyle::bodySmall, TextColor::hint, 12, QFont::Normal, colors().hint},
        {TextStyle::bodyMedium, TextColor::normal, 14, QFont::Normal, colors().onSurface},
        {TextStyle::bodyLarge, TextColor::error, 16, QFont::Normal, colors().error},
        {TextStyle::titleMedium, TextColor::secondary, 16, QFont::Medium, colors().secondaryText},
        {TextStyle::headlineSmall, TextColor::primary, 24, QFont::Normal, colors().primaryText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixelSize);
        QWidget first;
        QWidget second;
        auto *label = new QLabel(QStringLiteral("Text"), &first);
        // The widgets are never shown, so polishing has to be forced; otherwise the style would be
        // set on a label that had not been polished yet.
        label->ensurePolished();
        // Styled after its first polish, then given a new parent, which polishes it again.
        setTextStyle(label, c.style, c.color);
        // Reparenting also hands ownership to second, which deletes the label at the end of the
        // round.
        label->setParent(&second);
        label->ensurePolished();
        const QFontInfo info(label->font());
        EXPECT_EQ(info.family(), QStringLiteral("Poppins"));
        EXPECT_EQ(info.pixelSize(), c.pixelSize);
        EXPECT_EQ(info.weight(), c.weight);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.shown);
    }
    // An explicit size wins over the style's own: bodyLarge is 16 pixels in the table above, yet
    // 14 is asked for and must be what comes out.
    EXPECT_EQ(QFontInfo(font(TextStyle::bodyLarge, 14)).pixelSize(), 14);
}

TEST_F(ThemeTest, ButtonVariantChangesTheLookOfAButtonAlreadyPolished)
{
    QWidget window;
    // The sizes fit exactly: 140 less two margins of 10 is 120, and 40 less two of 6 is 28, the
    // button's fixed size. The button therefore sits at (10, 6) with window background around it.
    window.setFixedSize(140, 40);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(10, 6, 10, 6);
    auto *button = new QPushButton(&window);
    button->setFixedSize(120, 28);
    layout->addWidget(button);
    window.ensurePolished();

    struct Sample
    {
        QColor inside;
        QColor edge;
    };
    // Grabbing renders the window without showing it, and each call renders afresh, so a sample
    // reflects the variant set just before. The offsets fit a 120 by 28 button: (60, 14) is its
    // centre and (0, 14) the middle of its left edge. The button has no text, so the centre holds
    // plain fill.
    const auto sample = [&] {
        const QImage image = window.grab().toImage();
        const QPoint origin = button->mapTo(&window, QPoint(0, 0));
        return Sample{image.pixelColor(origin + QPoint(60, 14)),
                      image.pixelColor(origin + QPoint(0, 14))};
    };
    const QColor background = colors().background;

    const Sample raised = sample();
    EXPECT_TRUE(near(raised.inside, colors().primary)) << raised.inside.name().toStdString();

    // The same button, already polished: the look must follow the property.
    setButtonVariant(button, ButtonVariant::outlined);
    const Sample outlined = sample();
    EXPECT_TRUE(near(outlined.inside, background)) << outlined.inside.name().toStdString();
    // The larger tolerance makes this negated check stricter: the border must differ from the
    // background by more than 8 in at least one channel, so a barely visible one fails.
    EXPECT_FALSE(near(outlined.edge, background, 8)) << outlined.edge.name().toStdString();

    setButtonVariant(button, ButtonVariant::text);
    const Sample text = sample();
    EXPECT_TRUE(near(text.inside, background)) << text.inside.name().toStdString();
    EXPECT_TRUE(near(text.edge, background)) << text.edge.name().toStdString();

    // Returning to the first look shows that the earlier variants leave nothing behind.
    setButtonVariant(button, ButtonVariant::raised);
    EXPECT_TRUE(near(sample().inside, colors().primary));
    // All variants are one size, so swapping one never moves a row of buttons.
    EXPECT_EQ(button->sizeHint(), [&] {
        setButtonVariant(button, ButtonVariant::outlined);
        return button->sizeHint();
    }());
}

} // namespace
} // namespace tavrel::theme
