/*
 * Drives the fonts table in a shown window: what its rows display, how its icons read on selected
 * rows, and how taps build the selection that delete hands on. The fixture keeps one view model,
 * whose callbacks count imports and record the sets of uids to remove. Calling show() refills that
 * view model's fonts and applies it to the manager, standing in for an update from the store. The
 * callbacks only record, so after a delete the test itself has to call show() with the fonts that
 * remain.
 */
#include "app/screens/ShowSetup/fonts_manager.h"
#include "app/screens/ShowSetup/setup_screens_test_support.h"
#include "core/theme/contrast.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"
#include "support/shown_tool_tip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QRawFont>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tavrel {
namespace {

// The reference gets ".ttf" whatever the encoding, so a row that reads "OpenType Font" must have
// taken that from the encoding and not from the extension.
FontModel font(const std::string &uid, const std::string &family, FontEncoding encoding)
{
    return FontModel{uid, family, FontRef{uid, ".ttf"}, encoding};
}

class FontsManagerTest : public ::testing::Test
{
protected:
    // Texts are measured in the program's own fonts.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    // The window's layout makes the manager a child of the window, which then deletes it. The
    // callbacks are set once here and stay in place, because show() replaces only the fonts of the
    // same view model.
    void SetUp() override
    {
        manager = window.add(new FontsManager);
        viewModel.onAddCustomFont = [this] { ++imports; };
        viewModel.onRemoveCustomFonts = [this](const std::set<std::string> &uids) {
            removals.push_back(uids);
        };
        window.show();
    }

    // Each font passed becomes a required one, and those whose uid is in loaded also go into
    // viewModel.fonts. With u1 and u2 given and {"u1"} loaded, both get a row but only u1 counts
    // as loaded. A loaded uid that matches no font has no effect.
    void show(std::vector<FontModel> fonts, const std::set<std::string> &loaded)
    {
        viewModel.requiredFonts = std::move(fonts);
        viewModel.fonts = {};
        // Walks the member, since the parameter has been moved from by now.
        for (const FontModel &each : viewModel.requiredFonts)
            if (loaded.contains(each.uid))
                viewModel.fonts.insert(each.uid, each);
        manager->apply(viewModel);
        testing::drainEvents();
    }

    QTableWidget *table() const { return manager->table(); }
    QPushButton *deleteButton() const { return window.find<QPushButton>("fontsManager.delete"); }

    // The ASSERT leaves only this helper, not the calling test. The item's rectangle is in
    // viewport coordinates, which start below the header, so the point is mapped from the
    // viewport; mapping it from the table would land too high.
    void tapRow(int row)
    {
        QTableWidgetItem *item = table()->item(row, 0);
        ASSERT_NE(item, nullptr);
        const QPoint at =
            table()->viewport()->mapTo(window.widget(), table()->visualItemRect(item).center());
        window.click(at);
    }

    // Asks the table, not manager->selection(), so a test can check that what is drawn and what
    // delete would hand on agree.
    bool rowShownSelected(int row) const { return table()->item(row, 0)->isSelected(); }

    testing::TestWindow window;
    FontsManager *manager = nullptr;
    ShowSetupViewModel viewModel;
    int imports = 0;
    // One set per call of the remove callback, so the size tells how often delete fired.
    std::vector<std::set<std::string>> removals;
};

TEST_F(FontsManagerTest, AShowWithoutFontsShowsAnEmptyTableAndNoDelete)
{
    show({}, {});
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(table()->columnCount(), 3);
    std::vector<QString> headings;
    for (int col = 0; col < 3; ++col)
        headings.push_back(table()->horizontalHeaderItem(col)->text());
    EXPECT_EQ(headings, (std::vector<QString>{"Name", "Format", "Loaded"}));
    EXPECT_FALSE(deleteButton()->isEnabled());
    QPushButton *import = window.find<QPushButton>("fontsManager.import");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "Import Font");
    window.click(import);
    EXPECT_EQ(imports, 1);
}

// The third row casts a number to an encoding that is neither ttf nor otf, to pin the "Unknown"
// fallback.
TEST_F(FontsManagerTest, EachRowShowsTheFamilyItsFormatAndWhetherItLoaded)
{
    struct Row
    {
        FontModel font;
        bool loaded;
        QString format;
        QString tooltip;
    };
    const std::vector<Row> rows{
        {font("u1", "Stage Sans", FontEncoding::ttf), true, "TrueType Font", "Loaded Succesfully"},
        {font("u2", "Programme", FontEncoding::otf), false, "OpenType Font", "Error Loading Font"},
        {font("u3", "Marquee", static_cast<FontEncoding>(7)), true, "Unknown",
         "Loaded Succesfully"},
        // Two long families that differ only at their ends.
        {font("u4", "Liberation Sans Narrow", FontEncoding::ttf), true, "TrueType Font",
         "Loaded Succesfully"},
        {font("u5", "Liberation Serif", FontEncoding::ttf), true, "TrueType Font",
         "Loaded Succesfully"},
        // A family name as a font file gives it, looking like markup.
        {font("u6", "<b>Marquee</b> Sans", FontEncoding::ttf), true, "TrueType Font",
         "Loaded Succesfully"},
    };
    std::vector<FontModel> fonts;
    std::set<std::string> loaded;
    for (const Row &row : rows) {
        fonts.push_back(row.font);
        if (row.loaded)
            loaded.insert(row.font.uid);
    }
    show(fonts, loaded);
    ASSERT_EQ(table()->rowCount(), int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        SCOPED_TRACE(rows[std::size_t(i)].font.familyName);
        QTableWidgetItem *name = table()->item(i, 0);
        EXPECT_EQ(name->text().toStdString(), rows[std::size_t(i)].font.familyName);
        // The whole name shows in its column, and in its tooltip.
        EXPECT_EQ(testing::shownToolTip(name->toolTip()).toStdString(), name->text().toStdString());
        // An item's font may leave attributes unset; resolving it against the table's font fills
        // them in, so the width is measured in the font the cell uses.
        const QFontMetrics metrics(name->font().resolve(table()->font()));
        EXPECT_GT(table()->columnWidth(0), metrics.horizontalAdvance(name->text()) + 8);
        EXPECT_EQ(table()->item(i, 1)->text(), rows[std::size_t(i)].format);
        EXPECT_EQ(table()->item(i, 2)->toolTip(), rows[std::size_t(i)].tooltip);
        EXPECT_FALSE(table()->item(i, 2)->icon().isNull());
    }
}

// An icon can be non-null even if its font lacks the glyph, so the null check on the icon column
// would not notice. A raw font is one physical font, so no fallback font can answer for it.
TEST_F(FontsManagerTest, TheLoadedIconIsAGlyphOfTheIconFont)
{
    for (const IconGlyph glyph : {icons::downloadDone, icons::error}) {
        const QRawFont raw = QRawFont::fromFont(QFont(iconFontFamily(glyph.font)));
        EXPECT_TRUE(raw.supportsCharacter(glyph.codePoint))
            << std::hex << std::uint32_t(glyph.codePoint);
    }
}

// Row 0 is loaded and row 1 is not, so both icons are measured.
TEST_F(FontsManagerTest, TheLoadedIconsOfSelectedRowsReadOnTheHighlight)
{
    show({font("u1", "Alpha", FontEncoding::ttf), font("u2", "Beta", FontEncoding::otf)}, {"u1"});
    tapRow(0);
    tapRow(1);
    ASSERT_TRUE(rowShownSelected(0) && rowShownSelected(1));
    const QImage image = table()->viewport()->grab().toImage();
    const QColor highlight = table()->palette().color(QPalette::Highlight);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QRect cell = table()->visualItemRect(table()->item(row, 2)).adjusted(2, 2, -2, -2);
        // The corner must be plain highlight, or the contrast below would be taken against a
        // colour that isn't behind the icon.
        ASSERT_EQ(image.pixelColor(cell.topLeft()).rgb(), highlight.rgb());
        // A colour against itself gives 1, the lowest ratio. The best pixel counts because
        // smoothed glyph edges blend into the highlight and would understate the icon's contrast.
        double strongest = 1.0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                strongest =
                    std::max(strongest, theme::contrastRatio(image.pixelColor(x, y), highlight));
        // A graphic the user must make out: 3:1.
        EXPECT_GE(strongest, theme::kControlContrast);
    }
}

TEST_F(FontsManagerTest, TapsToggleTheSelectionThatDeleteHandsOnAndThatForgetsDeletedFonts)
{
    const std::vector<FontModel> fonts{font("u1", "Alpha", FontEncoding::ttf),
                                       font("u2", "Beta", FontEncoding::otf),
                                       font("u3", "Gamma", FontEncoding::ttf)};
    show(fonts, {"u1", "u2", "u3"});

    tapRow(0);
    tapRow(2);
    EXPECT_EQ(manager->selection(), (std::set<std::string>{"u1", "u3"}));
    EXPECT_TRUE(rowShownSelected(0) && rowShownSelected(2));
    EXPECT_FALSE(rowShownSelected(1));
    EXPECT_TRUE(deleteButton()->isEnabled());

    // A rebuild from the store keeps it.
    show(fonts, {"u1"});
    // Only u1 counts as loaded this time, yet u3 stays selected: the selection goes by uid and not
    // by load state.
    EXPECT_EQ(manager->selection(), (std::set<std::string>{"u1", "u3"}));
    EXPECT_TRUE(rowShownSelected(2));

    tapRow(2);
    EXPECT_EQ(manager->selection(), std::set<std::string>{"u1"});
    EXPECT_FALSE(rowShownSelected(2));
    tapRow(1);
    window.click(deleteButton());
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0], (std::set<std::string>{"u1", "u2"}));

    // The deleted fonts leave the list and with it the selection.
    show({fonts[2]}, {"u3"});
    // Gamma now sits in row 0, where the selected Alpha was. A selection kept by row number would
    // wrongly pass to it.
    EXPECT_TRUE(manager->selection().empty());
    EXPECT_FALSE(deleteButton()->isEnabled());
    EXPECT_FALSE(rowShownSelected(0));
}

} // namespace
} // namespace tavrel
