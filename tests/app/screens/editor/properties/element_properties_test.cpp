// The element panel and its geometry and text style cards on the editor's view model: which
// cards a selection shows, the values they show for it, and what each edit reports.
#include "app/screens/editor/properties/element_properties.h"

#include "app/controls/color/color_selector.h"
#include "app/controls/expanding_panel.h"
#include "app/controls/property_field.h"
#include "app/controls/property_group_card.h"
#include "app/screens/editor/properties/container_properties.h"
#include "app/screens/editor/properties/geometry_properties.h"
#include "app/screens/editor/properties/shape_properties.h"
#include "app/screens/editor/properties/text_style_properties.h"
#include "app/screens/editor/properties/track_properties.h"

#include "app/controls/controls_test_support.h"
#include "core/theme/geometry.h"
#include "drawer_fixtures.h"
#include "support/widget_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <numbers>

namespace tavrel::testing {
namespace {

// Applies cards built from a view model to a real ElementProperties panel, then works its controls
// and checks what they report. There is no store: show() installs callbacks that append to vectors
// in the fixture, and an edit's refs are resolved from the view model at the moment it runs. Since
// nothing is stored, controls keep showing the values they were given until the next show(). The
// records pile up across show() calls, so tests clear them or look at the last entry.
struct Change
{
    std::vector<std::string> refs;
    ElementProperty property;
    ElementPropertyValue value;
};

// Hosts one panel and a spare button in a shown window. The panel is reused for each show() in a
// test, so state left over from an earlier view model would come to light.
class ElementPropertiesTest : public ShownWindow
{
protected:
    // The panel takes the stretch and the button stays at the bottom. Both are children of the
    // window, which owns them.
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        panel = new ElementProperties(&window);
        column->addWidget(panel, 1);
        // Somewhere else to click, so a field loses the focus as it does in the editor.
        elsewhere = new QPushButton(QStringLiteral("elsewhere"), &window);
        column->addWidget(elsewhere);
        ShownWindow::SetUp();
        window.resize(260, 1000);
    }

    // Replaces the whole view model, so the callbacks have to be installed again before the cards
    // are built from it. Fonts are taken from the fixture's field, which a test fills before
    // calling this.
    void show(std::vector<LayoutElementModel> selection,
              std::optional<LayoutElementModel> editedContainer = std::nullopt)
    {
        viewModel = editorShowing(selection, editedContainer);
        viewModel.requiredFonts = fonts;
        // Resolved as the editor's connector does when the edit runs.
        viewModel.onSelectionPropertyChanged = [this](DrawerEditTargets targets,
                                                      ElementProperty property,
                                                      const ElementPropertyValue &value) {
            // Starts with no refs; the loop below adds the paths the targets stand for. Reading
            // the member view model here, not a copy, keeps the refs in step with the latest
            // show().
            Change change{{}, property, value};
            for (const ElementRef &ref :
                 drawerEditRefs(viewModel.slides.find(viewModel.selectedSlideId),
                                viewModel.selectedElementIds, viewModel.openElementId, targets))
                change.refs.push_back(ref.path());
            changes.push_back(change);
        };
        // Records the action and ignores the refs, so tests of the place buttons check the moves
        // alone.
        viewModel.onHardMove = [this](ElementHardMoveAction action,
                                      const std::vector<ElementRef> &) {
            hardMoves.push_back(action);
        };
        viewModel.onEnterContainerizing = [this](const ElementRef &ref) {
            containerizing.push_back(ref.path());
        };
        viewModel.onOpenElement = [this](const ElementRef &ref) { opened.push_back(ref.path()); };
        panel->apply(buildDrawerCards(viewModel, {}));
        // Lets pending layout and visibility changes happen before a test looks at the widgets.
        QCoreApplication::processEvents();
    }

    // Searches the panel's children whether they are shown or hidden, which the tests for hidden
    // fields rely on. A miss is reported by name without stopping the test, and null is returned.
    template <class W = QWidget> W *find(const char *name) const
    {
        W *widget = panel->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    PropertyField *field(const char *name) const { return find<PropertyField>(name); }
    QAbstractButton *button(const char *name) const { return find<QAbstractButton>(name); }

    // Into the field and out again, typing the text when one is given (after what it shows).
    void edit(PropertyField *target, const QString &typed = {})
    {
        click(target->input());
        // Moves the cursor to the end, so typed text is added to what the field shows: "2" typed
        // into "30" makes "302". In an empty mixed field the typed text stands alone.
        press(Qt::Key_End);
        if (!typed.isEmpty())
            type(typed);
        // The button takes the focus, and leaving the field is what commits it.
        click(elsewhere);
    }

    // Looks at the state first, because a click on the header toggles the panel and would close an
    // open one.
    void openShadowPanel() const
    {
        auto *shadow = find<ExpandingPanel>("drawer.text.shadowPanel");
        if (!shadow->isExpanded())
            shadow->header()->click();
    }

    ElementProperties *panel = nullptr;
    QPushButton *elsewhere = nullptr;
    // A member and not a local, since the callbacks read it when an edit runs, after show() has
    // returned.
    SlideEditorViewModel viewModel;
    // Fonts handed to the view model as requiredFonts by the next show(). Changing this alone does
    // not touch the panel.
    std::vector<FontModel> fonts;
    // Edits in the order they were reported. show() does not empty it.
    std::vector<Change> changes;
    std::vector<ElementHardMoveAction> hardMoves;
    std::vector<std::string> containerizing;
    std::vector<std::string> opened;
};

TEST_F(ElementPropertiesTest, TheSelectionsKindsChooseTheCards)
{
    struct Case
    {
        const char *name;
        std::vector<LayoutElementModel> selection;
        std::optional<LayoutElementModel> editedContainer;
        // Expected visibility of the four optional cards. The cases run on one panel in turn, so a
        // card shown for one case also has to disappear for the next.
        bool container, text, shape, track;
    };
    const Case cases[] = {
        {"nothing", {}, std::nullopt, false, false, false, false},
        {"a text", {textOfSize("t", 48)}, std::nullopt, false, true, false, false},
        {"a text and a shape",
         {textOfSize("t", 48), shapeFilled("s", 0xFF00FF00)},
         std::nullopt,
         false,
         true,
         true,
         false},
        {"an artist name", {artistName("a", "romeo")}, std::nullopt, false, true, false, true},
        {"a headshot", {headshot("h", "romeo")}, std::nullopt, false, false, false, true},
        {"a container", {containerOf("c")}, std::nullopt, true, false, false, false},
        {"a group of a group of a text",
         {groupOf("g", {groupOf("h", {textOfSize("x", 24)})})},
         std::nullopt,
         false,
         true,
         false,
         false},
        {"an item of the open container",
         {itemOf("c", textOfSize("x", 24))},
         containerOf("c", {textOfSize("x", 24)}),
         true,
         true,
         false,
         false},
        {"nothing while a container is open", {}, containerOf("c"), true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.selection, c.editedContainer);
        // The geometry card stays even with nothing selected; its fields are then empty.
        EXPECT_TRUE(panel->geometryCard()->isVisible());
        EXPECT_EQ(panel->containerCard()->isVisible(), c.container);
        EXPECT_EQ(panel->textCard()->isVisible(), c.text);
        EXPECT_EQ(panel->shapeCard()->isVisible(), c.shape);
        EXPECT_EQ(panel->trackCard()->isVisible(), c.track);
    }
}

// In a drawer too low for its cards, the scroll bar stands beside them: every control of every
// open panel ends left of it, nothing lies under it.
TEST_F(ElementPropertiesTest, TheScrollBarCoversNoControlOfTheCards)
{
    // Without margins the panel gets the full width of the drawer, so the measured widths are
    // those of the real one.
    window.layout()->setContentsMargins(0, 0, 0, 0);
    // Leaves the whole height to the panel.
    elsewhere->hide();
    // Too low for the cards once their sections are open, which forces the vertical scroll bar to
    // appear.
    window.setFixedSize(geometry::kPropertiesDrawerWidth, 420);
    show({element("a", TextElementModel{}, 0, 0, 100, 100)});
    for (const char *name : {"drawer.geometry.placePanel", "drawer.geometry.alignPanel",
                             "drawer.geometry.arrangePanel", "drawer.text.shadowPanel"}) {
        auto *part = find<ExpandingPanel>(name);
        ASSERT_TRUE(part);
        // Clicked only when closed, since a second click would fold the section again.
        if (!part->isExpanded())
            part->header()->click();
    }
    drainEvents();
    auto *scroll = find<QScrollArea>("drawer.elementProperties.scroll");
    ASSERT_TRUE(scroll);
    // Without a visible bar the checks below would pass and show nothing.
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    QWidget *viewport = scroll->viewport();
    // Content wider than the viewport would put its right edge under or beyond the bar.
    EXPECT_LE(scroll->widget()->width(), viewport->width());
    int checked = 0;
    for (QWidget *control : scroll->widget()->findChildren<QWidget *>()) {
        // Buttons, line edits and combo boxes are what a user can work. Labels and plain
        // containers are left out.
        const bool isControl = qobject_cast<QAbstractButton *>(control) ||
                               qobject_cast<QLineEdit *>(control) ||
                               qobject_cast<QComboBox *>(control);
        // Visibility is judged relative to the scrolled content, so controls scrolled out of view
        // still count while those in hidden cards do not.
        if (!isControl || !control->isVisibleTo(scroll->widget()))
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect inViewport(control->mapTo(viewport, QPoint(0, 0)), control->size());
        // QRect::right() is the last column inside the rectangle, left + width - 1. In a viewport
        // 240 wide, 239 is therefore still allowed.
        EXPECT_LE(inViewport.right(), viewport->width() - 1);
        ++checked;
    }
    // Guards against a loop that skipped nearly everything and so checked nothing.
    EXPECT_GT(checked, 10);
}

TEST_F(ElementPropertiesTest, AnEmptySelectionShowsEmptyGeometryAndNoRotation)
{
    show({});
    for (const char *name : {"drawer.geometry.width", "drawer.geometry.height", "drawer.geometry.x",
                             "drawer.geometry.y", "drawer.geometry.rotation"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(field(name)->text(), QString());
    }
    // The zero is a placeholder, not text, so it cannot be committed as a value.
    EXPECT_EQ(field("drawer.geometry.rotation")->input()->placeholderText(), QStringLiteral("0"));
    edit(field("drawer.geometry.x"));
    // With nothing selected, a visit to a field has nothing to report.
    EXPECT_TRUE(changes.empty());
}

TEST_F(ElementPropertiesTest, GeometryShowsWholeNumbersAndDegrees)
{
    LayoutElementModel shape = shapeFilled("s", 0xFF000000);
    shape.xPos = 12.5;
    // Half values round away from zero: 12.5 shows as 13 and -2.5 as -3, not -2.
    shape.yPos = -2.5;
    shape.width = 199.6;
    shape.rotation = std::numbers::pi / 2;
    show({shape});
    EXPECT_EQ(field("drawer.geometry.x")->text(), QStringLiteral("13"));
    EXPECT_EQ(field("drawer.geometry.y")->text(), QStringLiteral("-3"));
    EXPECT_EQ(field("drawer.geometry.width")->text(), QStringLiteral("200"));
    EXPECT_EQ(field("drawer.geometry.rotation")->text(), QStringLiteral("90"));

    // Two elements 100 and 200 wide: an empty width field; 150 goes to both.
    LayoutElementModel wide = shapeFilled("w", 0xFF000000);
    wide.width = 200;
    show({shapeFilled("s", 0xFF000000), wide});
    EXPECT_EQ(field("drawer.geometry.width")->text(), QString());
    // The shapes differ in width alone, so the height they share is still shown.
    EXPECT_EQ(field("drawer.geometry.height")->text(), QStringLiteral("100"));
    edit(field("drawer.geometry.width"), QStringLiteral("150"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"s", "w"}));
    EXPECT_EQ(changes[0].property, ElementProperty::width);
    // The value is passed on as the typed text. Turning it into a number is left to whoever
    // handles the edit.
    EXPECT_EQ(changes[0].value, ElementPropertyValue::text("150"));
}

TEST_F(ElementPropertiesTest, MixedFieldsReportNothingOnAPassThrough)
{
    LayoutElementModel a = shapeFilled("a", 0xFF000000);
    LayoutElementModel b = shapeFilled("b", 0xFF000000);
    b.xPos = 50;
    b.yPos = 60;
    b.width = 300;
    b.height = 400;
    b.rotation = 0.5;
    // a keeps the fixture's position, size and rotation while b differs in all five, so no field
    // has a common value.
    show({a, b});
    for (const char *name : {"drawer.geometry.width", "drawer.geometry.height", "drawer.geometry.x",
                             "drawer.geometry.y", "drawer.geometry.rotation"}) {
        SCOPED_TRACE(name);
        edit(field(name));
        // Checked inside the loop, so a failure names the field that reported.
        EXPECT_TRUE(changes.empty());
    }
    // The mixed rotation shows 0 without committing it.
    EXPECT_EQ(field("drawer.geometry.rotation")->input()->placeholderText(), QStringLiteral("0"));
    edit(field("drawer.geometry.rotation"), QStringLiteral("45"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].property, ElementProperty::rotation);
    // The field holds no text behind its placeholder, so the value is "45" and not "045".
    EXPECT_EQ(changes[0].value, ElementPropertyValue::text("45"));
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ElementPropertiesTest, InsideAContainerOnlyTheSizeShows)
{
    // Being inside a container comes from the open element, so c is passed as the open container
    // and the selection names its item.
    show({itemOf("c", textOfSize("x", 24))}, containerOf("c", {textOfSize("x", 24)}));
    EXPECT_TRUE(field("drawer.geometry.width")->isVisible());
    EXPECT_TRUE(field("drawer.geometry.height")->isVisible());
    EXPECT_FALSE(field("drawer.geometry.x")->isVisible());
    EXPECT_FALSE(field("drawer.geometry.rotation")->isVisible());
    EXPECT_TRUE(find("drawer.geometry.containerNote")->isVisible());
    // The same panel goes back to a free element: the hidden fields must return and the note must
    // go.
    show({textOfSize("t", 24)});
    EXPECT_FALSE(find("drawer.geometry.containerNote")->isVisible());
    EXPECT_TRUE(field("drawer.geometry.x")->isVisible());
}

TEST_F(ElementPropertiesTest, PlaceButtonsMoveByHalvesUntilSwitchedToFull)
{
    show({shapeFilled("s", 0)});
    auto *place = find<ExpandingPanel>("drawer.geometry.placePanel");
    // The section starts closed, and its buttons have to be shown before they can be used.
    place->header()->click();
    ASSERT_TRUE(place->isExpanded());
    QAbstractButton *half = button("drawer.geometry.half");
    EXPECT_EQ(half->text(), QStringLiteral("Half"));
    for (const char *name :
         {"drawer.geometry.left", "drawer.geometry.center", "drawer.geometry.top",
          "drawer.geometry.right", "drawer.geometry.bottom"})
        button(name)->click();
    // The button is a switch whose text names the present mode, so it reads "Full" after this
    // click.
    half->click();
    EXPECT_EQ(half->text(), QStringLiteral("Full"));
    for (const char *name :
         {"drawer.geometry.left", "drawer.geometry.center", "drawer.geometry.top",
          "drawer.geometry.right", "drawer.geometry.bottom"})
        button(name)->click();
    using A = ElementHardMoveAction;
    // Both rounds are recorded in one list. The centre button sends the same action in either
    // mode, while the four sides change from half to full.
    EXPECT_EQ(hardMoves,
              (std::vector<A>{A::halfLeft, A::center, A::halfTop, A::halfRight, A::halfBottom,
                              A::fullLeft, A::center, A::fullTop, A::fullRight, A::fullBottom}));
    // Opened again, the section starts with half moves.
    place->header()->click();
    // The first click closes the section and this one opens it again. The mode was "Full" before,
    // so "Half" shows that opening resets it.
    place->header()->click();
    EXPECT_EQ(half->text(), QStringLiteral("Half"));
}

TEST_F(ElementPropertiesTest, TextsOfDifferentSizesShowAnEmptySizeFieldAndTypedSizeGoesToAll)
{
    LayoutElementModel big = textOfSize("big", 48);
    LayoutElementModel small = textOfSize("small", 24);
    show({big, small});
    PropertyField *size = field("drawer.text.size");
    EXPECT_EQ(size->text(), QString());
    // Leaves without typing: the empty field must not be sent as a size.
    edit(size);
    EXPECT_TRUE(changes.empty()) << "a pass-through";
    // The field accepts digits but no decimal point, so the keys 3, point and 6 leave "36".
    edit(size, QStringLiteral("3.6"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"big", "small"}));
    EXPECT_EQ(changes[0].property, ElementProperty::fontSize);
    EXPECT_EQ(changes[0].value, ElementPropertyValue::text("36")) << "the point is dropped";

    show({textOfSize("t", 47.5)});
    // The size is shown as a whole number, 47.5 rounding up to 48, although the element keeps its
    // fraction.
    EXPECT_EQ(field("drawer.text.size")->text(), QStringLiteral("48"));
}

TEST_F(ElementPropertiesTest, StyleTogglesSendAllThreeFlags)
{
    struct Case
    {
        const char *name;
        // The starting flags of the two texts, listed by property: both bold values first, then
        // both italics values.
        std::optional<bool> boldA, boldB, italicsA, italicsB;
        // The whole style that a click on bold sends. One edit carries three flags, so the two
        // that were not clicked have to be filled in as well.
        FontStylePropertyValue sent;
    };
    // A mixed flag counts as off. Clicking mixed bold therefore turns it on for both, and mixed
    // italics goes along as false, which also clears it on the text that had it.
    const Case cases[] = {
        {"bold mixed, italics on for both", true, false, true, true, {true, true, false}},
        {"italics mixed turns into false", false, false, true, false, {true, false, false}},
        {"bold on for both turns off", true, true, false, false, {false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutElementModel a = textOfSize("a", 48);
        LayoutElementModel b = textOfSize("b", 48);
        // Works on a copy of the content, which is put back into the element once its flags are
        // set.
        TextElementModel ta = *a.child.as<TextElementModel>();
        TextElementModel tb = *b.child.as<TextElementModel>();
        ta.style.bold = *c.boldA;
        tb.style.bold = *c.boldB;
        ta.style.italics = *c.italicsA;
        tb.style.italics = *c.italicsB;
        a.child = ta;
        b.child = tb;
        show({a, b});
        QAbstractButton *bold = button("drawer.text.bold");
        // Checked only when both texts are bold, so a mixed style looks the same as off.
        EXPECT_EQ(bold->isChecked(), *c.boldA && *c.boldB);
        EXPECT_EQ(button("drawer.text.italics")->isChecked(), *c.italicsA && *c.italicsB);
        // The edit of the previous case is still in the list.
        changes.clear();
        click(bold);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].property, ElementProperty::fontStyle);
        EXPECT_EQ(changes[0].value, ElementPropertyValue{c.sent});
        EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"a", "b"}));
        // Nothing was stored here: the toggle still shows the style it was given.
        EXPECT_EQ(bold->isChecked(), *c.boldA && *c.boldB);
    }
}

TEST_F(ElementPropertiesTest, AlignmentTogglesShowOnlyTheirOwnAlignment)
{
    LayoutElementModel text = textOfSize("t", 48);
    TextElementModel content = *text.child.as<TextElementModel>();
    // A start alignment has no toggle of its own. It is not shown as left, so all four stay
    // unchecked.
    content.style.alignment = TextAlign::start;
    text.child = content;
    show({text});
    const char *names[] = {"drawer.text.align.left", "drawer.text.align.center",
                           "drawer.text.align.right", "drawer.text.align.justify"};
    for (const char *name : names)
        EXPECT_FALSE(button(name)->isChecked()) << name;
    click(button("drawer.text.align.justify"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].property, ElementProperty::textAlignment);
    EXPECT_EQ(changes[0].value, ElementPropertyValue{TextAlign::justify});

    content.style.alignment = TextAlign::right;
    text.child = content;
    show({text});
    // The expectation is worked out from the name: true for the one ending in "right", false for
    // the other three.
    for (const char *name : names)
        EXPECT_EQ(button(name)->isChecked(), QByteArray(name).endsWith("right")) << name;
}

TEST_F(ElementPropertiesTest, FontDropdownOffersTheShowsFontsThenTheBuiltInOnes)
{
    LayoutElementModel a = textOfSize("a", 48);
    LayoutElementModel b = textOfSize("b", 48);
    TextElementModel tb = *b.child.as<TextElementModel>();
    tb.style.fontFamily = "Cinzel";
    b.child = tb;
    show({a, b});
    auto *font = find<QComboBox>("drawer.text.font");
    // The entries run from 0 to 30, with Arial after the alphabetical ones and not sorted in among
    // them.
    ASSERT_EQ(font->count(), 31);
    EXPECT_EQ(font->itemText(0), QStringLiteral("Abril Fatface"));
    EXPECT_EQ(font->itemText(29), QStringLiteral("Vollkorn"));
    EXPECT_EQ(font->itemText(30), QStringLiteral("Arial"));
    // Index -1 is how a combo box shows no entry at all, the counterpart of an empty field.
    EXPECT_EQ(font->currentIndex(), -1) << "the families differ";

    FontModel lora;
    lora.familyName = "Lora";
    // Has to be set before show(), which copies it into the view model.
    fonts = {lora};
    show({a});
    ASSERT_EQ(font->count(), 32);
    EXPECT_EQ(font->itemText(0), QStringLiteral("Lora"));
    // An exact search returns the first match, so the show's own entry at 0 is found before the
    // built-in one.
    EXPECT_EQ(font->findText(QStringLiteral("Lora"), Qt::MatchExactly), 0);
    // The built-in Lora stood at 19 and moves down one place behind the added entry. The count of
    // 32 also shows that the two were not merged.
    EXPECT_EQ(font->itemText(20), QStringLiteral("Lora")) << "listed twice, not merged";
    // The text names no font family of its own, so this is the default one.
    EXPECT_EQ(font->currentText(), QStringLiteral("Arial"));

    // Leaves the list empty for the count below.
    changes.clear();
    show({a, b});
    // What the dropdown reports when the user picks its first entry.
    emit font->activated(0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].property, ElementProperty::fontFamily);
    EXPECT_EQ(changes[0].value, ElementPropertyValue::text("Lora"));
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"a", "b"}));

    // The wheel over the closed box, on its way down the drawer, sets no font.
    changes.clear();
    const int before = font->currentIndex();
    const QPoint at = font->rect().center();
    // Both directions are tried, because at an end of the list a step one way has no effect even
    // in a box that does react to the wheel.
    for (const int delta : {-120, 120}) {
        QWheelEvent wheel(at, font->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered straight to the box and handled before the call returns, so the checks can
        // follow at once.
        QApplication::sendEvent(font, &wheel);
    }
    EXPECT_EQ(font->currentIndex(), before);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ElementPropertiesTest, EachFontEntryIsSetInTheFaceTheSlidesDrawItIn)
{
    show({textOfSize("a", 48)});
    auto *font = find<QComboBox>("drawer.text.font");
    ASSERT_EQ(font->count(), 31);
    for (int i = 0; i < font->count(); ++i) {
        const QString name = font->itemText(i);
        SCOPED_TRACE(name.toStdString());
        // The preview font is kept as item data. QFontInfo then tells which family was really
        // found, so a missing font would show up under the name of its substitute.
        const QFont preview = font->itemData(i, Qt::FontRole).value<QFont>();
        // Arial is drawn in Liberation Sans, which has its metrics.
        EXPECT_EQ(QFontInfo(preview).family(),
                  name == QStringLiteral("Arial") ? QStringLiteral("Liberation Sans") : name);
    }
}

TEST_F(ElementPropertiesTest, ShadowFieldsShowDecimalsAndTakeOneDecimalPoint)
{
    LayoutElementModel text = textOfSize("t", 48);
    TextElementModel content = *text.child.as<TextElementModel>();
    // Whole shadow values are shown with one decimal, 5.0 as "5.0", unlike the geometry fields,
    // which show whole numbers.
    content.style.shadowXOffset = 5.0;
    content.style.shadowYOffset = 2.5;
    content.style.shadowBlurRadius = 2.0;
    text.child = content;
    show({text});
    openShadowPanel();
    PropertyField *x = field("drawer.text.shadowX");
    EXPECT_EQ(x->text(), QStringLiteral("5.0"));
    EXPECT_EQ(field("drawer.text.shadowY")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(field("drawer.text.blurRadius")->text(), QStringLiteral("2.0"));

    // Typed after "5.0": the digits stay behind the point, and a second point is refused.
    click(x->input());
    press(Qt::Key_End);
    type(QStringLiteral("7"));
    // The typed 7 lands behind the existing "5.0", and both decimals are kept.
    EXPECT_EQ(x->text(), QStringLiteral("5.07"));
    type(QStringLiteral("."));
    EXPECT_EQ(x->text(), QStringLiteral("5.07"));
    click(elsewhere);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].property, ElementProperty::shadowXOffset);
    // The refused point leaves no trace in the value that is sent.
    EXPECT_EQ(changes[0].value, ElementPropertyValue::text("5.07"));

    // The field shows "2.0", so the point is refused and the 5 is appended, which gives "2.05" and
    // not "2.0.5".
    edit(field("drawer.text.blurRadius"), QStringLiteral(".5"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].property, ElementProperty::shadowBlurRadius);
    EXPECT_EQ(changes[1].value, ElementPropertyValue::text("2.05")) << "the second point refused";
}

TEST_F(ElementPropertiesTest, ShadowWithoutCommonValuesShowsZeroWithoutCommittingIt)
{
    LayoutElementModel a = textOfSize("a", 48);
    LayoutElementModel b = textOfSize("b", 48);
    TextElementModel tb = *b.child.as<TextElementModel>();
    // All three shadow values are changed on b alone, so none of them is common to both texts.
    tb.style.shadowXOffset = 2;
    tb.style.shadowYOffset = 3;
    tb.style.shadowBlurRadius = 4;
    b.child = tb;
    show({a, b});
    openShadowPanel();
    for (const char *name :
         {"drawer.text.shadowX", "drawer.text.shadowY", "drawer.text.blurRadius"}) {
        SCOPED_TRACE(name);
        PropertyField *shadow = field(name);
        EXPECT_EQ(shadow->text(), QString());
        EXPECT_EQ(shadow->input()->placeholderText(), QStringLiteral("0"));
        // A visit without typing. If the placeholder zero were committed, both shadows would lose
        // their values.
        edit(shadow);
    }
    // Checked once after the three visits; nothing else in this test makes an edit.
    EXPECT_TRUE(changes.empty());
}

TEST_F(ElementPropertiesTest, ColoursGoToTheSelectedElements)
{
    LayoutElementModel text = textOfSize("t", 48);
    // The shape has no text colour. It must not disturb the common value shown, yet it stays among
    // the refs of the edit.
    show({text, shapeFilled("s", 0xFF00FF00)});
    auto *color = find<ColorSelector>("drawer.text.color");
    auto *shadowColor = find<ColorSelector>("drawer.text.shadowColor");
    EXPECT_EQ(color->color(), 0xFF000000u);
    EXPECT_TRUE(color->enableAlpha());
    EXPECT_TRUE(shadowColor->enableAlpha());
    EXPECT_EQ(color->toolTip(), QStringLiteral("Choose text color"));
    EXPECT_EQ(shadowColor->toolTip(), QStringLiteral("Choose shadow color"));
    // Calls the selector's callback directly, which skips the picking of a colour and tests just
    // what the card does with the result.
    color->onChanged()(0x80112233);
    shadowColor->onChanged()(0xFF445566);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].property, ElementProperty::fontColor);
    EXPECT_EQ(changes[0].value, ElementPropertyValue::color(0x80112233));
    // The refs are the whole selection, not the texts alone. Which elements can take a font colour
    // is not decided here.
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"t", "s"}));
    EXPECT_EQ(changes[1].property, ElementProperty::shadowColor);
    EXPECT_EQ(changes[1].value, ElementPropertyValue::color(0xFF445566));
}

TEST_F(ElementPropertiesTest, AGroupsTextIsShownAndEditedThroughTheGroup)
{
    show({groupOf("g", {textOfSize("x", 30)})});
    EXPECT_TRUE(panel->textCard()->isVisible());
    EXPECT_EQ(field("drawer.text.size")->text(), QStringLiteral("30"));
    // Typed behind the shown 30, so the value becomes "302".
    edit(field("drawer.text.size"), QStringLiteral("2"));
    ASSERT_EQ(changes.size(), 1u);
    // The shown value comes from the child, but the edit names the group, because the selection
    // target does not flatten groups.
    EXPECT_EQ(changes[0].refs, std::vector<std::string>{"g"});
    EXPECT_EQ(changes[0].value, ElementPropertyValue::text("302"));

    // Values come from one level of children: a text two groups down shows none.
    show({groupOf("g", {groupOf("h", {textOfSize("x", 30)})})});
    // Which cards show is decided from texts at this depth too, while the values are not. The card
    // is therefore visible with an empty size.
    EXPECT_TRUE(panel->textCard()->isVisible());
    EXPECT_EQ(field("drawer.text.size")->text(), QString());
}

TEST_F(ElementPropertiesTest, ShapeCardGetsTheShapesCommonValues)
{
    LayoutElementModel thick = shapeFilled("b", 0xFF00FF00);
    ShapeElementModel content = *thick.child.as<ShapeElementModel>();
    // Sets b's line weight apart from a's. Fill and line colour stay the same for both.
    content.lineWeight = 4.0;
    thick.child = content;
    show({shapeFilled("a", 0xFF00FF00), thick, textOfSize("t", 48)});
    // Refers to the parameters of the latest apply(), whose callbacks are called here in place of
    // the card's controls.
    const ShapePropertiesViewModel &shape = panel->shapeProperties()->params();
    EXPECT_EQ(shape.fill, 0xFF00FF00u);
    EXPECT_EQ(shape.lineColor, 0xFF000000u);
    // No common weight is given as nullopt, so it cannot be mistaken for a real weight of zero.
    // The text in the selection plays no part in the common values.
    EXPECT_EQ(shape.lineWeight, std::nullopt);
    shape.onFillChanged(0xFFABCDEF);
    shape.onLineColorChanged(0xFF123456);
    shape.onLineWeightChanged(QStringLiteral("3"));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].property, ElementProperty::fillColor);
    EXPECT_EQ(changes[0].value, ElementPropertyValue::color(0xFFABCDEF));
    // The text "t" is among the refs although it has no fill, as the edit goes to the whole
    // selection.
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"a", "b", "t"}));
    EXPECT_EQ(changes[1].property, ElementProperty::lineColor);
    EXPECT_EQ(changes[2].property, ElementProperty::lineWeight);
    EXPECT_EQ(changes[2].value, ElementPropertyValue::text("3"));
}

TEST_F(ElementPropertiesTest, TrackCardGetsTheCommonRoleAndTheArtistNamesTextDisplay)
{
    // The headshot shares the role but has no subtitle field, so the value shown for it comes from
    // the artist name alone.
    show({headshot("h", "romeo"), artistName("a", "romeo", "field-1")});
    ASSERT_TRUE(panel->trackCard()->isVisible());
    const TrackPropertiesViewModel &track = panel->trackProperties()->params();
    EXPECT_EQ(track.trackRef, TrackRef{"romeo"});
    EXPECT_EQ(track.subtitleFieldId, std::string("field-1"));
    EXPECT_TRUE(track.showTextDisplay);
    track.onTrackChanged(TrackRef{"juliet"});
    track.onSubtitleFieldChanged("");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].property, ElementProperty::trackAssignment);
    EXPECT_EQ(changes[0].value, ElementPropertyValue{TrackRef{"juliet"}});
    // Both elements carry a role, and both get the new one in the order they were selected.
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"h", "a"}));
    EXPECT_EQ(changes[1].property, ElementProperty::subtitleFieldId);
    EXPECT_EQ(changes[1].value, ElementPropertyValue::text(""));

    show({headshot("h", "romeo"), roleName("r", "tybalt")});
    // Read afresh after the second show(). Romeo and tybalt differ, so no common role is left.
    EXPECT_EQ(panel->trackProperties()->params().trackRef, std::nullopt);
    // Neither a headshot nor a role name has the text display, so that part goes away when no
    // artist name is selected.
    EXPECT_FALSE(panel->trackProperties()->params().showTextDisplay);
}

TEST_F(ElementPropertiesTest, ContainerCardEditsTheContainersAmongTheFlattenedElements)
{
    LayoutElementModel wrapped = containerOf("c", {textOfSize("x", 24)});
    LayoutElementModel vertical = containerOf("d");
    ContainerElementModel content = *vertical.child.as<ContainerElementModel>();
    // Gives d another axis than c and leaves wrapping alike, so one value is mixed and the other
    // common.
    content.axis = Axis::vertical;
    vertical.child = content;

    show({wrapped, vertical});
    {
        // The block keeps this reference from being used past the next show(), which applies new
        // parameters.
        const ContainerPropertiesViewModel &container = panel->containerProperties()->params();
        // Items can be edited for a single container only, as just one can be open at a time.
        EXPECT_FALSE(container.canEditItems) << "two containers";
        EXPECT_EQ(container.axis, std::nullopt);
        EXPECT_EQ(container.wrapEnabled, true);
        container.onAddItems();
        container.onAxisChanged(Axis::horizontal);
        // Adding items works with several containers and takes the first of them.
        EXPECT_EQ(containerizing, std::vector<std::string>{"c"});
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].property, ElementProperty::containerAxis);
        // Changing the axis, by contrast, goes to both containers in one edit.
        EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"c", "d"}));
    }
    // A single container is not enough: it also needs an item to edit.
    show({vertical});
    EXPECT_FALSE(panel->containerProperties()->params().canEditItems) << "an empty container";
    // The container is a child of the selected group, so the card finds it only by flattening the
    // group.
    show({groupOf("g", {containerOf("c", {textOfSize("x", 24)})})});
    {
        const ContainerPropertiesViewModel &container = panel->containerProperties()->params();
        EXPECT_TRUE(container.canEditItems);
        container.onEditItems();
        EXPECT_EQ(opened, std::vector<std::string>{"g/c"});
        container.onWrapChanged(false);
        // The edit reaches "g/c" and not "g", unlike a text edit through a group. The last entry
        // is read because the axis change is still in the list.
        EXPECT_EQ(changes.back().refs, std::vector<std::string>{"g/c"});
        EXPECT_EQ(changes.back().value, ElementPropertyValue::flag(false));
    }
    // Editing the items: the selection holds an item; the card edits the open container.
    changes.clear();
    show({itemOf("c", textOfSize("x", 24))}, wrapped);
    panel->containerProperties()->params().onWrapChanged(false);
    ASSERT_EQ(changes.size(), 1u);
    // The selected item comes first and the open container after it. Without the second ref, the
    // wrap change would never reach the container.
    EXPECT_EQ(changes[0].refs, (std::vector<std::string>{"c/x", "c"}));
    // Nothing to add items to without a container.
    containerizing.clear();
    show({textOfSize("t", 24)});
    // The callback exists even without a container and does nothing when called, so callers need
    // not test for it.
    panel->containerProperties()->params().onAddItems();
    EXPECT_TRUE(containerizing.empty());
}

} // namespace
} // namespace tavrel::testing
