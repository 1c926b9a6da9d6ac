// The drawer's cards as built from the editor's view model, without widgets: which cards apply,
// the common values they show, which elements their edits go to, and when the drawer shows the
// slide's properties instead.
#include "app/screens/editor/properties/drawer_cards.h"

#include "drawer_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tavrel::testing {
namespace {

// Feeds view models from editorShowing to buildDrawerCards and checks the plain data and callbacks
// that come back. The table test compares card flags and common values, then resolves both edit
// targets to element paths through editPaths. The callback tests run the cards' closures directly:
// an edit reports its targets, property and value to the view model and then calls the focus
// function given to buildDrawerCards. Because a closure may be destroyed while it runs, one test
// counts the holders of a shared token to show that the focus function outlives the cards.
struct Edit
{
    DrawerEditTargets targets;
    ElementProperty property;
    ElementPropertyValue value;
};

std::vector<std::string> refPaths(const std::vector<ElementRef> &refs)
{
    std::vector<std::string> paths;
    for (const ElementRef &ref : refs)
        paths.push_back(ref.path());
    return paths;
}

// Turns symbolic targets into concrete paths using the same four inputs an edit has: the selected
// slide, the selection, the open element and the targets. The order of the result matters, since
// the tests compare it with a fixed list.
std::vector<std::string> editPaths(const SlideEditorViewModel &viewModel, DrawerEditTargets targets)
{
    return refPaths(drawerEditRefs(viewModel.slides.find(viewModel.selectedSlideId),
                                   viewModel.selectedElementIds, viewModel.openElementId, targets));
}

LayoutElementModel sized(LayoutElementModel element, double width)
{
    element.width = width;
    return element;
}

TEST(DrawerCards, TheSelectionChoosesTheCardsTheirValuesAndTheEditedElements)
{
    using Paths = std::vector<std::string>;
    struct Case
    {
        const char *name;
        // Elements with a root ref are put on the slide as well as selected. An item such as "c/x"
        // is only selected, so it has to exist inside the open container to be found.
        std::vector<LayoutElementModel> selection;
        std::optional<LayoutElementModel> open;
        // The cards shown besides the geometry card.
        struct
        {
            bool container, text, shape, track;
        } shown;
        // The common width and font size; only the size can be typed inside a container.
        struct
        {
            std::optional<double> width, fontSize;
            bool insideContainer;
        } values;
        // Paths for an ordinary property edit. A group stays one target here: with x and y inside
        // g, the selection resolves to "g" alone.
        Paths selectionRefs;
        // Paths for an edit made by the container card. Groups are flattened, so the same g gives
        // "g/x" and "g/y", and an open container is appended after its selected items.
        Paths withContainerRefs;
    };
    // Holds the x that the item case selects. With an open container lacking it, "c/x" would name
    // nothing and be dropped like "gone/s".
    const LayoutElementModel filled = containerOf("c", {textOfSize("x", 24)});
    const Case cases[] = {
        {"a text with a shape",
         {textOfSize("t", 48), shapeFilled("s", 0xFF00FF00)},
         std::nullopt,
         {false, true, true, false},
         {100.0, 48.0, false},
         {"t", "s"},
         {"t", "s"}},
        {"a group of texts: values from its children, edits through the group",
         {groupOf("g", {textOfSize("x", 30), textOfSize("y", 30)})},
         std::nullopt,
         {false, true, false, false},
         {100.0, 30.0, false},
         {"g"},
         {"g/x", "g/y"}},
        {"mixed sizes give none",
         {sized(textOfSize("a", 48), 100), sized(textOfSize("b", 24), 200)},
         std::nullopt,
         {false, true, false, false},
         {std::nullopt, std::nullopt, false},
         {"a", "b"},
         {"a", "b"}},
        {"an item of an open container: the container card edits the container too",
         {itemOf("c", textOfSize("x", 24))},
         filled,
         {true, true, false, false},
         {100.0, 24.0, true},
         {"c/x"},
         {"c/x", "c"}},
        {"an open container with nothing selected",
         {},
         filled,
         {true, false, false, false},
         {std::nullopt, std::nullopt, true},
         {},
         {"c"}},
        {"a selected ref that names nothing is dropped",
         {textOfSize("t", 48), itemOf("gone", shapeFilled("s", 0))},
         std::nullopt,
         {false, true, false, false},
         {100.0, 48.0, false},
         {"t"},
         {"t"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No element is stored for "gone/s", because editorShowing inserts root elements only. The
        // ref still enters the selection, which is how the last case gets a dangling one.
        const SlideEditorViewModel viewModel = editorShowing(c.selection, c.open);
        const DrawerCards cards = buildDrawerCards(viewModel, {});
        EXPECT_EQ(cards.showsContainer, c.shown.container);
        EXPECT_EQ(cards.showsTextStyle, c.shown.text);
        EXPECT_EQ(cards.showsShape, c.shown.shape);
        EXPECT_EQ(cards.showsTrack, c.shown.track);
        EXPECT_EQ(cards.geometry.width, c.values.width);
        EXPECT_EQ(cards.textStyle.fontSize, c.values.fontSize);
        EXPECT_EQ(cards.geometry.isEditingAContainer, c.values.insideContainer);
        // Holds for the whole table, since each case has either a selection or an open container.
        EXPECT_TRUE(cards.showsElementPanel);
        EXPECT_EQ(editPaths(viewModel, DrawerEditTargets::selection), c.selectionRefs);
        EXPECT_EQ(editPaths(viewModel, DrawerEditTargets::selectionWithContainers),
                  c.withContainerRefs);
    }
}

TEST(DrawerCards, EditsGoToTheViewModelsCallbackWithTheirTargetsAndGiveTheFocusBack)
{
    // The container sits inside the selected group, so the selection is "g" while the container
    // card has to find "g/c".
    SlideEditorViewModel viewModel = editorShowing({groupOf("g", {containerOf("c")})});
    std::vector<Edit> edits;
    viewModel.onSelectionPropertyChanged = [&edits](DrawerEditTargets targets,
                                                    ElementProperty property,
                                                    const ElementPropertyValue &value) {
        edits.push_back({targets, property, value});
    };
    std::vector<std::string> opened;
    viewModel.onOpenElement = [&opened](const ElementRef &ref) { opened.push_back(ref.path()); };
    int focusReturns = 0;
    const DrawerCards cards = buildDrawerCards(viewModel, [&focusReturns] { ++focusReturns; });

    cards.geometry.onFieldChanged(ElementProperty::xPos, QStringLiteral("40"));
    // The middle flag has no common value. It is sent as false, because the stored style value has
    // no way to say "mixed".
    cards.textStyle.onFontStyleChanged(true, std::nullopt, false);
    cards.container.onWrapChanged(false);
    // Fatal, because the lines below index the vector.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].targets, DrawerEditTargets::selection);
    EXPECT_EQ(edits[0].property, ElementProperty::xPos);
    EXPECT_EQ(edits[0].value, ElementPropertyValue::text("40"));
    EXPECT_EQ(edits[1].targets, DrawerEditTargets::selection);
    EXPECT_EQ(edits[1].value, (ElementPropertyValue{FontStylePropertyValue{true, false, false}}));
    // A container edit keeps its own target kind, so that an open container can be reached even
    // when just its items are selected.
    EXPECT_EQ(edits[2].targets, DrawerEditTargets::selectionWithContainers);
    EXPECT_EQ(edits[2].property, ElementProperty::containerAllowWrap);
    EXPECT_EQ(focusReturns, 3);

    // Opening the container's items keeps the focus where the open element puts it.
    cards.container.onEditItems();
    EXPECT_EQ(opened, std::vector<std::string>{"g/c"});
    EXPECT_EQ(focusReturns, 3);
}

TEST(DrawerCards, AnEditThatReplacesTheCardsWhileItRunsFinishesOnLiveCallbacks)
{
    // The connector applies the editor while the edit is dispatched: the cards whose closure
    // is running are replaced before it gives the focus back.
    std::optional<DrawerCards> cards;
    SlideEditorViewModel viewModel = editorShowing({textOfSize("t", 48)});
    viewModel.onSelectionPropertyChanged = [&cards](DrawerEditTargets, ElementProperty,
                                                    const ElementPropertyValue &) {
        // Destroys the std::function that is being executed together with its captures. Anything
        // the closure still needs after this call must have been copied to its own stack first.
        cards.reset();
    };
    viewModel.onArrange = [&cards](ElementArrangeAction) { cards.reset(); };
    // Each live copy of the focus function holds one copy of this token, so use_count tells how
    // many such copies exist at a given moment.
    const auto token = std::make_shared<int>(0);
    long holders = 0;
    // Makes a fresh focus function for each round. This lambda keeps a token copy too, so the
    // count is two when no focus function is alive.
    const auto returnFocus = [token, &holders] {
        return std::function<void()>([token, &holders] { holders = token.use_count(); });
    };

    // One edit goes through onSelectionPropertyChanged and the other through onArrange. Each path
    // has to protect its captures on its own.
    const std::function<void(DrawerCards &)> edits[] = {
        [](DrawerCards &shown) { shown.textStyle.onFontSizeChanged(QStringLiteral("36")); },
        [](DrawerCards &shown) { shown.geometry.onArrange(ElementArrangeAction::bringToFront); },
    };
    for (const auto &edit : edits) {
        cards = buildDrawerCards(viewModel, returnFocus());
        // Zero marks "never called": the comparison below then fails, as the count after the run
        // is at least two.
        holders = 0;
        edit(*cards);
        // With the cards gone, the copy the running edit kept is one holder more.
        ASSERT_FALSE(cards);
        // The token and returnFocus account for two holders after the run, so three are expected
        // during it. Two would mean that the closure's own copy went away with the cards.
        EXPECT_EQ(holders, token.use_count() + 1)
            << "the focus was given back from a callback already gone";
    }
}

TEST(DrawerCards, TheSlidesPropertiesShowWhenTheElementPanelHasNothingToShow)
{
    struct Case
    {
        const char *name;
        SlideEditorViewModel viewModel;
        bool elementPanel;
    };
    SlideEditorViewModel slideShown = editorShowing({textOfSize("t", 48)});
    // The selection is still there; the display setting alone has to win over it.
    slideShown.drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
    SlideEditorViewModel adding = editorShowing({});
    // There is neither a selection nor an open element here, so this id is the single reason for
    // the element panel to show.
    adding.containerizingId = ElementRef::fromSingle("c");
    SlideEditorViewModel noSlide = editorShowing({textOfSize("t", 48)});
    // The slide and the selected ref stay in the view model; without a selected slide id they must
    // not count.
    noSlide.selectedSlideId.clear();
    const Case cases[] = {
        {"a selection", editorShowing({textOfSize("t", 48)}), true},
        {"the drawer set to the slide", slideShown, false},
        {"nothing selected", editorShowing({}), false},
        {"an open container", editorShowing({}, containerOf("c")), true},
        {"adding items to a container", adding, true},
        {"no slide selected", noSlide, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildDrawerCards(c.viewModel, {}).showsElementPanel, c.elementPanel);
    }
}

} // namespace
} // namespace tavrel::testing
