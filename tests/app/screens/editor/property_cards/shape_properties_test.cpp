/*
 * Applies view models to a shape card and reads back its two colour selectors and its line weight
 * field, then acts on them and checks the logged callbacks. The same card is applied several times
 * within a test, so a later state also has to replace what the earlier one left behind. Colours
 * are sent by calling the selectors' callbacks directly, while the weight goes through real typing
 * and focus changes.
 */
#include "app/controls/color/color_selector.h"
#include "app/controls/property_field.h"
#include "app/screens/editor/properties/shape_properties.h"

#include "property_cards_test_support.h"

#include <QLabel>
#include <QLineEdit>

namespace tavrel {
namespace {

class ShapePropertiesTest : public testing::CardTest
{
protected:
    void SetUp() override
    {
        card = new ShapeProperties;
        showCard(card);
    }

    // An empty optional stands for a value the shapes do not share. The callbacks log with
    // different prefixes, so a colour that reaches the wrong one shows up as a wrong line.
    ShapePropertiesViewModel params(std::optional<Argb> fill, std::optional<Argb> line,
                                    std::optional<double> weight)
    {
        ShapePropertiesViewModel p;
        p.fill = fill;
        p.lineColor = line;
        p.lineWeight = weight;
        p.onFillChanged = [this](Argb c) { calls.push_back("fill " + hex(c)); };
        p.onLineColorChanged = [this](Argb c) { calls.push_back("line " + hex(c)); };
        p.onLineWeightChanged = [this](const QString &t) {
            calls.push_back("weight " + t.toStdString());
        };
        return p;
    }

    // Does not pad: 0x80445566 gives "80445566", but a colour with a zero leading digit comes out
    // shorter than eight digits.
    static std::string hex(Argb color) { return QString::number(color, 16).toStdString(); }

    QLineEdit *weightInput() const { return card->lineWeightField()->input(); }

    ShapeProperties *card = nullptr;
};

TEST_F(ShapePropertiesTest, ShowsCommonValuesAndNeutralSwatchesWhereShapesDiffer)
{
    struct Row
    {
        std::optional<Argb> fill;
        std::optional<Argb> line;
        std::optional<double> weight;
        Argb shownFill;
        Argb shownLine;
        QString shownWeight;
    };
    // Without a common value the fill shows white, the line grey and the weight an empty text. The
    // 0x00000000 line colour and the 0.0 weight make sure that a zero is shown as a value and not
    // taken for a missing one.
    const Row rows[] = {
        {std::nullopt, std::nullopt, std::nullopt, 0xFFFFFFFF, 0xFF9E9E9E, QString()},
        {0x80FF0000, 0xFF00FF00, 1.0, 0x80FF0000, 0xFF00FF00, QStringLiteral("1.0")},
        {0xFF000000, std::nullopt, 2.5, 0xFF000000, 0xFF9E9E9E, QStringLiteral("2.5")},
        {std::nullopt, 0x00000000, 12.0, 0xFFFFFFFF, 0x00000000, QStringLiteral("12.0")},
        {0xFF123456, 0xFF654321, 0.1, 0xFF123456, 0xFF654321, QStringLiteral("0.1")},
        {0xFF123456, 0xFF654321, 0.0, 0xFF123456, 0xFF654321, QStringLiteral("0.0")},
    };
    // The rows build on each other: the third has to put the neutral grey over the green line
    // colour of the second.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shownWeight.toStdString());
        card->apply(params(row.fill, row.line, row.weight));
        EXPECT_EQ(card->fillSelector()->color(), row.shownFill);
        EXPECT_EQ(card->lineColorSelector()->color(), row.shownLine);
        EXPECT_EQ(weightInput()->text(), row.shownWeight);
    }
    EXPECT_TRUE(card->fillSelector()->enableAlpha());
    EXPECT_TRUE(card->lineColorSelector()->enableAlpha());
    EXPECT_EQ(card->lineWeightField()->width(), 64);
    auto *label = card->findChild<QLabel *>(QStringLiteral("propertyField.label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Line Weight"));
    EXPECT_EQ(testing::shown(card, QStringLiteral("shapeProperties.fill")), card->fillSelector());
    EXPECT_EQ(testing::shown(card, QStringLiteral("shapeProperties.lineColor")),
              card->lineColorSelector());
}

TEST_F(ShapePropertiesTest, ChosenColoursGoToTheirOwnCallbacks)
{
    card->apply(params(0xFFFFFFFF, 0xFF000000, 1.0));
    // Stops the test here if a callback is unset, since the lines below call both.
    ASSERT_TRUE(card->fillSelector()->onChanged());
    ASSERT_TRUE(card->lineColorSelector()->onChanged());
    card->fillSelector()->onChanged()(0xFF112233);
    card->lineColorSelector()->onChanged()(0x80445566);
    EXPECT_EQ(take(), (testing::Calls{"fill ff112233", "line 80445566"}));
}

TEST_F(ShapePropertiesTest, LineWeightTakesDigitsAndOnePointAndCommitsOnLeaving)
{
    card->apply(params(0xFFFFFFFF, 0xFF000000, 5.0));
    click(weightInput());
    ASSERT_EQ(QApplication::focusWidget(), weightInput());
    // The click alone may leave the cursor anywhere in the text; End makes sure that the 7 lands
    // after "5.0".
    QTest::keyClick(weightInput(), Qt::Key_End);
    // A digit after "5.0" stays behind the point; letters, a sign and a second point are kept
    // out.
    QTest::keyClicks(weightInput(), QStringLiteral("7x-."));
    EXPECT_EQ(weightInput()->text(), QStringLiteral("5.07"));
    EXPECT_TRUE(take().empty()) << "typing reports nothing";

    // Moving the focus to another field is what commits the text, and it is reported once.
    click(elsewhere);
    EXPECT_EQ(take(), (testing::Calls{"weight 5.07"}));

    // Over a mixed weight, "3" typed into the empty field is what goes to the shapes.
    card->apply(params(0xFFFFFFFF, 0xFF000000, std::nullopt));
    EXPECT_EQ(weightInput()->text(), QString());
    click(weightInput());
    // The "a" is kept out, and the text is reported as typed: "3", not "3.0" as apply would show
    // it.
    QTest::keyClicks(weightInput(), QStringLiteral("a3"));
    click(elsewhere);
    EXPECT_EQ(take(), (testing::Calls{"weight 3"}));
}

TEST_F(ShapePropertiesTest, ControlsWithoutCallbackAreDisabled)
{
    card->apply(params(0xFFFFFFFF, 0xFF000000, 1.0));
    EXPECT_TRUE(card->fillSelector()->isEnabled());
    EXPECT_TRUE(card->lineColorSelector()->isEnabled());
    EXPECT_TRUE(card->lineWeightField()->isEnabled());

    // Has a weight but no callbacks, so a value alone must not keep a control enabled. It goes to
    // the card that was just enabled, which shows that apply also switches controls off again.
    ShapePropertiesViewModel none;
    none.lineWeight = 1.0;
    card->apply(none);
    EXPECT_FALSE(card->fillSelector()->isEnabled());
    EXPECT_FALSE(card->lineColorSelector()->isEnabled());
    EXPECT_FALSE(card->lineWeightField()->isEnabled());
}

} // namespace
} // namespace tavrel
