// The element panel in the editor's drawer on the real window, store and reducers: what the
// fields show for the selection, what a pass-through and a typed value do to the slide, and one
// undo step per edit.
#include "app/screens/slide_editor_fixture.h"

#include "app/controls/property_field.h"
#include "app/effects/app_store.h"
#include "app/screens/editor/properties/element_properties.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/element_ref_set.h"
#include "app/store/replay_actions.h"
#include "app/store/slides/slides_actions.h"
#include "drawer_fixtures.h"
#include "support/widget_lookup.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <numbers>

namespace tavrel::testing {
namespace {

// Drives the drawer's fields with mouse and keyboard and reads the outcome from the store. Each
// test starts with an open editor and one slide, adds elements by dispatching actions, selects
// them through the view model's callback and waits for the panel. Fields commit when they lose the
// focus, so typeInto and passThrough both end with a click beside the slide. Undo counts are
// sampled after the elements are added and compared after the edit, which separates an edit from a
// mere visit to a field.
class ElementPropertiesEditorTest : public SlideEditorTest
{
protected:
    // The slide has to be there before a test body runs: addElements sends its actions to the
    // selected slide's id, and the slide properties test edits that slide.
    void SetUp() override
    {
        SlideEditorTest::SetUp();
        openEditor();
        addSlide();
    }

    // Dispatches one action per element, so a test that counts undo steps takes its starting count
    // after this call.
    void addElements(const std::vector<LayoutElementModel> &elements)
    {
        for (const LayoutElementModel &element : elements)
            dispatch(AddElement{editorState().selectedSlideId, element});
    }

    // Selects as the canvas would, through the view model, and waits until the store has the new
    // selection and the panel is on screen. A failed wait leaves this helper only, not the calling
    // test.
    void select(const std::vector<LayoutElementModel> &elements)
    {
        ElementRefSet refs;
        for (const LayoutElementModel &element : elements)
            refs.insert(element.uid);
        viewModel().onSelectionChanged(refs);
        ASSERT_TRUE(eventually([&] {
            return editorState().selectedElementIds.size() == refs.size() &&
                   shown(QStringLiteral("drawer.elementProperties")) != nullptr;
        }));
    }

    // The pointer is dereferenced unchecked, so the id must name a top-level element of the
    // selected slide. Fetch the element again after an edit to see its new values.
    const LayoutElementModel &element(const std::string &id) const
    {
        return *selectedSlide()->elements.ptr(ElementRef::fromSingle(id));
    }
    // For text elements only, as the content is dereferenced as a text without a check.
    double fontSizeOf(const std::string &id) const
    {
        return element(id).child.as<TextElementModel>()->style.fontSize;
    }

    // Finds the field among the shown widgets and casts it. A miss is recorded as a failure with
    // the name but does not stop the test, and null is returned.
    PropertyField *field(const char *name) const
    {
        auto *found = dynamic_cast<PropertyField *>(shown(QString::fromLatin1(name)));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Counts steps that can be undone; a single Undo lowers it by one.
    std::size_t undoSteps() const
    {
        return context().appStore().replay->history().undoStack().size();
    }

    // A press in the canvas area beside the slide: the canvas area takes the focus, the slide's
    // selection stays.
    void clickBesideTheSlide()
    {
        QWidget *area = editor()->canvasArea();
        // The gap above the slide, measured in the canvas area's own coordinates. With a gap of 40
        // the click lands at y = 20, clear of both the slide and the area's edge.
        const int slideTop = canvas()->mapTo(area, QPoint(0, 0)).y();
        ASSERT_GT(slideTop, 10) << "no room above the slide";
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, slideTop / 2));
        // The focus change and what follows from it are handled before the caller reads the store.
        drainEvents();
    }

    // Into the field, its text replaced by the typed one, and out again.
    void typeInto(PropertyField *target, const QString &typed)
    {
        QTest::mouseClick(target->input(), Qt::LeftButton, {}, QPoint(4, 10));
        ASSERT_TRUE(target->input()->hasFocus());
        // Selecting everything and deleting it works for an empty mixed field as well as a filled
        // one, so the typed text is exactly what gets committed.
        QTest::keyClick(target->input(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target->input(), Qt::Key_Delete);
        QTest::keyClicks(target->input(), typed);
        // No Enter is pressed. Losing the focus is what commits the text.
        clickBesideTheSlide();
    }

    // Follows the same path as typeInto without a key press, so anything dispatched here comes
    // from gaining or losing the focus.
    void passThrough(PropertyField *target)
    {
        QTest::mouseClick(target->input(), Qt::LeftButton, {}, QPoint(4, 10));
        ASSERT_TRUE(target->input()->hasFocus());
        clickBesideTheSlide();
    }
};

TEST_F(ElementPropertiesEditorTest, TheDrawerShowsTheElementPanelForASelection)
{
    const LayoutElementModel text = textOfSize("big", 48);
    addElements({text});
    auto *pages = shownAs<QStackedWidget>(QStringLiteral("editor.drawer.pages"));
    ASSERT_TRUE(pages);
    select({text});
    EXPECT_EQ(pages->currentWidget(), editor()->elementProperties());
    // Checks the data behind the panel too, not just which page is in front.
    EXPECT_EQ(editor()->elementProperties()->cards().selectedElements.size(), 1u);
    EXPECT_EQ(field("drawer.text.size")->text(), QStringLiteral("48"));
}

TEST_F(ElementPropertiesEditorTest, ATypedSizeSetsEveryTextInOneUndoStepAndAPassThroughNothing)
{
    const LayoutElementModel big = textOfSize("big", 48);
    const LayoutElementModel small = textOfSize("small", 24);
    addElements({big, small});
    select({big, small});
    PropertyField *size = field("drawer.text.size");
    // 48 and 24 have no common size, so the field is empty rather than showing one of them.
    EXPECT_EQ(size->text(), QString());

    const std::size_t stepsBefore = undoSteps();
    const SlidesStatePtr slidesBefore = state().slidesState;
    passThrough(size);
    EXPECT_EQ(undoSteps(), stepsBefore) << "a pass-through dispatches nothing";
    EXPECT_EQ(state().slidesState, slidesBefore);
    EXPECT_EQ(size->text(), QString());

    typeInto(size, QStringLiteral("36"));
    EXPECT_EQ(fontSizeOf("big"), 36.0);
    EXPECT_EQ(fontSizeOf("small"), 36.0);
    // Two elements changed, yet one Undo must bring both back.
    EXPECT_EQ(undoSteps(), stepsBefore + 1);
    EXPECT_EQ(size->text(), QStringLiteral("36"));
    // The focus may return a little after the edit, hence the wait.
    EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));

    dispatch(Undo{});
    EXPECT_EQ(fontSizeOf("big"), 48.0);
    EXPECT_EQ(fontSizeOf("small"), 24.0);
    // The sizes differ again after the undo, so the field has to drop its 36.
    EXPECT_EQ(size->text(), QString());
}

TEST_F(ElementPropertiesEditorTest, AnEditGoesToTheSelectionOfTheMomentItRuns)
{
    const LayoutElementModel big = textOfSize("big", 48);
    const LayoutElementModel small = textOfSize("small", 24);
    addElements({big, small});
    select({big});
    // A callback of the view model and one of the cards made while "big" was selected.
    const SlideEditorViewModel before = viewModel();
    // Copied out, because the panel's cards are rebuilt when the selection changes and the copy
    // has to stay callable.
    const auto onFontSize = editor()->elementProperties()->cards().textStyle.onFontSizeChanged;
    select({small});

    // Both old callbacks must look up the selection when called. Had they captured it when made,
    // "big" would change here and "small" would stay at 24.
    before.onSelectionPropertyChanged(DrawerEditTargets::selection, ElementProperty::fontSize,
                                      ElementPropertyValue::text("36"));
    EXPECT_EQ(fontSizeOf("small"), 36.0);
    EXPECT_EQ(fontSizeOf("big"), 48.0);
    onFontSize(QStringLiteral("30"));
    EXPECT_EQ(fontSizeOf("small"), 30.0);
    EXPECT_EQ(fontSizeOf("big"), 48.0);
}

TEST_F(ElementPropertiesEditorTest, MixedGeometryIsKeptOnAPassThrough)
{
    LayoutElementModel a = shapeFilled("a", 0xFF000000);
    LayoutElementModel b = shapeFilled("b", 0xFF000000);
    a.xPos = 100;
    a.yPos = 100;
    a.rotation = 0.25;
    b.xPos = 400;
    b.yPos = 300;
    b.width = 200;
    b.height = 150;
    b.rotation = 0.5;
    addElements({a, b});
    select({a, b});
    const std::size_t stepsBefore = undoSteps();
    // The two shapes differ in all five values, so each field starts out empty. Committing that
    // emptiness, or a placeholder, would overwrite both shapes.
    for (const char *name : {"drawer.geometry.width", "drawer.geometry.height", "drawer.geometry.x",
                             "drawer.geometry.y", "drawer.geometry.rotation"}) {
        SCOPED_TRACE(name);
        passThrough(field(name));
    }
    EXPECT_EQ(undoSteps(), stepsBefore);
    // Compares whole elements, so a change to some other property would be noticed as well.
    EXPECT_EQ(element("a"), a);
    EXPECT_EQ(element("b"), b);
}

TEST_F(ElementPropertiesEditorTest, RotationIsTypedInDegreesAndStoredInRadians)
{
    LayoutElementModel shape = shapeFilled("s", 0xFF000000);
    shape.xPos = 12.5;
    addElements({shape});
    select({shape});
    EXPECT_EQ(field("drawer.geometry.x")->text(), QStringLiteral("13"));
    PropertyField *rotation = field("drawer.geometry.rotation");
    EXPECT_EQ(rotation->text(), QStringLiteral("0"));
    typeInto(rotation, QStringLiteral("45"));
    // 45 degrees is pi / 4, about 0.785. The tolerance leaves room for rounding in the conversion.
    EXPECT_NEAR(element("s").rotation, std::numbers::pi / 4, 1e-12);
    EXPECT_EQ(rotation->text(), QStringLiteral("45"));
}

TEST_F(ElementPropertiesEditorTest, AFieldShowsWhatTheStoreKeptOfATypedValue)
{
    LayoutElementModel shape = shapeFilled("s", 0xFF000000);
    shape.xPos = 10;
    addElements({shape});
    select({shape});
    PropertyField *x = field("drawer.geometry.x");
    ASSERT_EQ(x->text(), QStringLiteral("10"));
    // Positions snap to the grid of 5: 12 stays at 10, 13 lands on 15.
    typeInto(x, QStringLiteral("12"));
    EXPECT_EQ(element("s").xPos, 10.0);
    // The stored 10 did not change, but the field must still replace the typed 12. Refreshing it
    // only when the store changes would leave the 12 standing.
    EXPECT_EQ(x->text(), QStringLiteral("10"));
    typeInto(x, QStringLiteral("13"));
    EXPECT_EQ(element("s").xPos, 15.0);
    EXPECT_EQ(x->text(), QStringLiteral("15"));
}

TEST_F(ElementPropertiesEditorTest, TheSelectedSlidesPropertiesAreEditedFromTheDrawer)
{
    auto *pages = shownAs<QStackedWidget>(QStringLiteral("editor.drawer.pages"));
    ASSERT_TRUE(pages);
    // Nothing is selected yet, so the drawer is on the slide's page.
    ASSERT_EQ(pages->currentWidget(), editor()->slidePropertiesSlot());
    const std::string slideId = editorState().selectedSlideId;

    typeInto(field("drawer.slide.name"), QStringLiteral("Finale"));
    typeInto(field("drawer.slide.holdTime"), QStringLiteral("7.5"));
    EXPECT_EQ(selectedSlide()->name, "Finale");
    EXPECT_EQ(selectedSlide()->holdTime, 7.5);
    EXPECT_EQ(field("drawer.slide.holdTime")->text(), QStringLiteral("7.5"));
    EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));

    click(QStringLiteral("drawer.slide.duplicate"));
    ASSERT_TRUE(eventually([&] { return state().slidesState->slides.size() == 2; }));
    // The copy becomes the selected slide, so selectedSlide() below reads the copy and not the
    // source.
    EXPECT_NE(editorState().selectedSlideId, slideId);
    EXPECT_EQ(selectedSlide()->name, "Finale copy");
}

TEST_F(ElementPropertiesEditorTest, PassingThroughAFieldThatShowsARoundedValueChangesNothing)
{
    LayoutElementModel text = textOfSize("big", 48);
    text.xPos = 12.5;
    text.rotation = 0.3;
    addElements({text});
    select({text});
    const SlidesStatePtr before = state().slidesState;
    const std::size_t steps = undoSteps();
    // The field shows 13 for 12.5. Committing that text would snap the position to 15, as a typed
    // 13 does.
    passThrough(field("drawer.geometry.x"));
    // 0.3 radians is about 17.19 degrees, so whole degrees converted back would not give 0.3
    // again.
    passThrough(field("drawer.geometry.rotation"));
    EXPECT_EQ(state().slidesState, before);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(element("big").xPos, 12.5);
    EXPECT_EQ(element("big").rotation, 0.3);
}

} // namespace
} // namespace tavrel::testing
