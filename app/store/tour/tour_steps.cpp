/*
 * Turns a step index into a whole application state: the screens the step shows, with its card
 * stored in the tour slice. getTourState copies the given state, and buildStep looks the index up
 * in kTourSteps and calls the record's three functions on the copy. The marks function makes the
 * indicators, the advance function may set a predicate that moves the tour on, and the arrange
 * function switches the screens. Slices are shared between the old and the new state, so the
 * helpers here put a changed copy in a slice's place and do not edit it. The predicates are run
 * later against other states, so they capture ids by value and hold no reference to the state they
 * were built from.
 */
#include "app/store/tour/tour_steps.h"

#include "core/models/copy_with.h"
#include "core/theme/geometry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

// The cards' texts, word for word.
// step 0
constexpr const char *kText0 =
    "Welcome to Tavrel Orvant! Hit next to start the guided tour. You can hit Dismiss "
    "at any point to make your own way.";
// step 1
constexpr const char *kText1 =
    "This is the Show File Manager, here you can start a new file, open existing files "
    "or save your current file. You can also export your slides to images.";
// step 2
constexpr const char *kText2 =
    "Over on the far left is the Navigation Rail. From here you can make your way around "
    "Tavrel Orvant.";
// step 3
constexpr const char *kText3 =
    "We are now in the Show Setup screen. Here we manage our Artists, Tracks, Cast "
    "Changes  show specific settings.\n \nThis is the Artists Setup Page, here we manage "
    "our Artists, this include the performing cast as well as the orchestra, conductors "
    "etc.";
// step 4
constexpr const char *kText4 =
    "This is the Tracks Setup Page, here we manage our Tracks, Tracks can be likened "
    "to \"Roles\", like Lead roles, Ensemble roles, orchestra roles etc";
// step 5
constexpr const char *kText5 =
    "And here is the Cast Change page where we create cast changes by assigning Artists "
    "to Tracks.\n\nEach of your cast changes can be saved to a preset, these presets "
    "can even be combined together on the fly\nto make handling complex cast changes "
    "easy!\n\nThe contents of the slideshow will be automatically updated to reflect "
    "the cast changes you create here.";
// step 6
constexpr const char *kText6 =
    "This is the Show Configuration page. Here we can import custom fonts, and set "
    "if our slideshow is landscape or portrait orientation.\n\nImported fonts are packaged "
    "with the showfile, this ensures that no matter what device is displaying your "
    "show it will have access to all of the fonts it requires.\n\nNow lets move on "
    "to the Slide Editor!";
// step 7
constexpr const char *kText7 =
    "Welcome to the Slide Editor! This is where we build our actual slideshow.\n\nTake "
    "a moment to get yourself familiar with the layout here. ";
constexpr const char *kInstruction7 =
    "Once you are ready to continue, select the first slide from the slide drawer on "
    "the left.";
// Put on the step only together with its predicate, so a show without slides gets no hint.
constexpr const char *kBlockedHint7 = "Select the first Slide to continue.";
// step 8
constexpr const char *kText8 =
    "The properties pane has changed to reflect the selected slide.\nHere you can give "
    "the Slide an optional name, set the Hold time (for use with Tavrel Lumeno),  set "
    "a background color or image, duplicate or delete the slide.";
constexpr const char *kInstruction8 = "Click on a text element on the slide to continue";
// step 9
constexpr const char *kText9 =
    "The properties pane has now changed to reflect the text properties. Here you can "
    "adjust the geometric properties and the font style.\n\n To edit the text, double "
    "click on it.";
constexpr const char *kInstruction9 = "When you're ready to continue, select the second slide.";
// step 10
constexpr const char *kText10 =
    "Catniss and Maximillion are Trio elements. They are each assigned to the Polly "
    "and Elijah tracks. Before Tavrel draws them to the screen, it first refers to "
    "your selected Cast Change to fetch the correct Photo and names.\n\n We can change "
    "which cast change we are looking at by using the preset selector in the top right "
    "corner.";
// The preset's name is only card text: the step's predicate compares the id of the second preset
// in the show, whatever that preset is called.
constexpr const char *kInstruction10 = "Select the \"Max Off\" cast change Preset to continue.";
// step 11
constexpr const char *kText11 =
    "Voila! Maximillion has been replaced by Sherlock Bones.\n\nSherlock Bones and "
    "Catniss on this slide are made up of three elements each, a Headshot, an Artist "
    "name and a Track name. These elements have been grouped together into what we "
    "call a Trio.";
// step 12
constexpr const char *kText12 =
    "Trio's, under the hood are just plain old groups they can be edited just like "
    "other groups or ungrouped if you wish.\n\nDouble click on one of the Trios to "
    "show the editing overlay, here you can change the Track assignment, or press \"Edit "
    "Group\" to edit the elements individually. Give it a try yourself, or try adding "
    "a new Trio with the highlighted tool\n\nClick next when you are ready to continue.";
// step 13
constexpr const char *kText13 =
    "Here we have an ensemble slide with our 'Meowers' ensemble. It's common for ensemble "
    "members to be set to 'Track Cut' and therefore have their elements not appear "
    "on the slide. When this is the case, Tavrel needs to know how it should layout "
    "the remaining artists on the slide.\n\nThis is where Auto Layout Containers come "
    "in.\nClick next to continue.";
// step 14
constexpr const char *kText14 =
    "Use the Preset selector to display the 'Noodle Off' cast change.\nNotice that "
    "with Noodle removed, the other elements automatically adjust their position.\nTo "
    "add elements to an Auto Layout Container, simply Right click them and select 'Add "
    "to Auto Layout Container'\n\nClick next when you're ready to continue.";
// step 15
constexpr const char *kText15 =
    "To add elements to an Auto Layout Container, right click them and select 'Add "
    "to Auto Layout Container'. Container items can be edited by double clicking the "
    "container, then pressing 'Edit Items'\n\nIndividual items can be reordered by "
    "draging and dropping them, evicted from the container by right clicking and selecting "
    "'Evict Item' or directly edited by double clicking on them.";
// step 16
constexpr const char *kText16 =
    "When your slides are ready to present to your audience you can either: \n - Export "
    "them to image files for use with your own Media Playback system.\n - Upload your "
    "show file to a device running Tavrel Lumeno, the integrated Media Playback system "
    "built just for Tavrel.\n\nPress next to continue";
// step 17
constexpr const char *kText17 =
    "If you wish to use your own Playback system, you can export your slides to image "
    "files simply by pressing the export slides button in the top right hand corner "
    "and following the prompts.\n\nPress next to discover Tavrel Lumeno";
// step 18
constexpr const char *kText18 =
    "Tavrel Lumeno is the fully integrated Media Playback system designed specifically "
    "for Tavrel.\nLumeno runs on Windows and MacOS and enables direct output to any "
    "TV/Monitor and/or can be streamed over a local network connection to any Web Browser "
    "enabled Smart TV's.\n\nClick on the Manage Lumenos tab to continue.";
// step 19
constexpr const char *kText19 =
    "By pressing 'Find Lumenos' Orvant will begin searching the local network for devices "
    "running Tavrel Lumeno.\n\nIf these devices are found you can upload/download show "
    "files to them or access the 'Vossel' management interface to adjust your Cast "
    "changes live.";
// step 20
constexpr const char *kText20 =
    "This concludes our brief tour.\n\nFor more in depth information about Orvant, "
    "Press the Help button in the top right corner.\n\nTo discover more about Tavrel "
    "Lumeno, press the 'Find out more' button.";

// A label card at a point.
TourIndicator label(std::string text, double left, double top)
{
    // Right, bottom, width and height stay absent, so the card is placed from the window's top
    // left corner and sized by the layout.
    TourIndicator indicator;
    indicator.label = std::move(text);
    indicator.left = left;
    indicator.top = top;
    return indicator;
}

// The common start of the box helpers below: the label stays empty and no edge is set, so each
// caller must add the position and size it needs.
TourIndicator highlight()
{
    TourIndicator indicator;
    indicator.highlight = true;
    return indicator;
}

// The properties drawer: right of the canvas, between the editor's tool bar and its bottom bar.
TourIndicator propertiesPaneBox()
{
    // Top and bottom are both given and height is left out, so the box follows the window's height
    // while its width stays that of the drawer.
    TourIndicator box = highlight();
    box.right = 0;
    box.top = geometry::kAppBarHeight + geometry::kEditorToolbarHeight;
    box.bottom = geometry::kBottomBarHeight;
    box.width = geometry::kPropertiesDrawerWidth;
    return box;
}

// The right end of the editor's tool bar, where the preset selector sits.
TourIndicator presetSelectorBox()
{
    // Placed from the right edge with left absent, so the box keeps to the selector at any window
    // width.
    TourIndicator box = highlight();
    box.right = 0;
    box.top = geometry::kAppBarHeight;
    box.width = geometry::kPresetSelectorBoxWidth;
    box.height = geometry::kEditorToolbarHeight;
    return box;
}

// The Trio button of the editor's tool bar with a margin on all sides: the corner moves out by one
// margin and each side grows by two. With a margin of 4, for example, a button of 40 gets a box of
// 48 that starts 4 to the left of it and 4 above.
TourIndicator trioToolBox()
{
    TourIndicator box = highlight();
    // The tool's own offset is counted from the navigation rail's right side, so the rail's width
    // is added to get a distance from the window's edge.
    box.left =
        geometry::kNavigationRailWidth + geometry::kEditorTrioToolLeft - geometry::kTourBoxMargin;
    box.top = geometry::kAppBarHeight + geometry::kEditorToolbarMargin - geometry::kTourBoxMargin;
    box.width = geometry::kEditorToolButtonSize + 2 * geometry::kTourBoxMargin;
    box.height = geometry::kEditorToolButtonSize + 2 * geometry::kTourBoxMargin;
    return box;
}

// An action button of the app bar, counted from the right edge (the last one is 0).
TourIndicator appBarActionBox(int fromRight)
{
    TourIndicator box = highlight();
    // 0 puts the box against the window's edge and 1 leaves room for one button to its right.
    // Callers pass fixed positions, so a change in the order of the app bar's buttons must be
    // followed there.
    box.right = fromRight * geometry::kAppBarActionWidth;
    box.top = 0;
    box.width = geometry::kAppBarActionWidth;
    box.height = geometry::kAppBarHeight;
    return box;
}

// An entry of the navigation rail, counted from 0 at the top. Each entry lies one entry height
// plus one spacing below the one before, so index 4 is four such strides below the first.
TourIndicator railEntryBox(int index)
{
    TourIndicator box = highlight();
    box.left = 0;
    box.top = geometry::kAppBarHeight + geometry::kRailTopPadding +
              index * (geometry::kRailEntryHeight + geometry::kRailEntrySpacing);
    box.width = geometry::kNavigationRailWidth;
    box.height = geometry::kRailEntryHeight;
    return box;
}

// Counted from 0, so this is the fifth entry, in line with the fifth label in railLabels. It must
// follow any change in the rail's order.
constexpr int kDevicesRailIndex = 4;

// One label beside each rail entry, 75 pixels apart from 75 down to 375. The window size goes
// unused, but the parameter is needed to match the type of the marks pointer in TourStepRecord.
std::vector<TourIndicator> railLabels(QSizeF)
{
    return {
        label("Show File Manager", 75, 75),
        label("Show Setup", 75, 150),
        label("Slide Editor", 75, 225),
        label("Application Settings", 75, 300),
        label("Manage Tavrel Lumeno devices", 75, 375),
    };
}

// The one marks function that uses the window size: the canvas label scales with it, so a window
// of 1000 by 800 puts it at left 450 and top 400.
std::vector<TourIndicator> editorLabels(QSizeF windowSize)
{
    std::vector<TourIndicator> labels{
        label("Slide Canvas", 0.45 * windowSize.width(), 0.5 * windowSize.height()),
        label("Toolbar", 370, 25),
    };
    // label() can only place a card from the left and top. This card and the two for the pane and
    // the view controls belong to the right side, so they are filled in by hand and keep their
    // distance from that edge when the window is resized.
    TourIndicator presets;
    presets.label = "Preset Selector";
    presets.right = 185;
    presets.top = 35;
    labels.push_back(std::move(presets));
    labels.push_back(label("Slide Drawer", 120, 400));
    TourIndicator pane;
    pane.label = "Properties Pane";
    pane.right = 40;
    pane.top = 260;
    labels.push_back(std::move(pane));
    TourIndicator view;
    view.label = "View Controls";
    view.right = 110;
    view.bottom = 30;
    labels.push_back(std::move(view));
    return labels;
}

// The id of the slide at `position` in the show's order of insertion; the last slide when the
// show has fewer, "" when it has none.
std::string slideIdAt(const AppState &state, std::size_t position)
{
    // The empty check must come first, since size() - 1 would wrap around for a show without
    // slides. Otherwise the position is clamped: asking for position 2 in a show of two slides
    // gives min(2, 1) = 1, the second slide.
    const SlideMap &slides = state.slidesState->slides;
    if (slides.empty())
        return {};
    return slides.keyAt(std::min(position, slides.size() - 1));
}

// Like slideIdAt but without the fallback to the last slide: position 1 in a show of one slide
// gives no id. The predicates use this one, because waiting for a substitute slide would be
// waiting for the wrong thing.
std::optional<std::string> exactSlideIdAt(const AppState &state, std::size_t position)
{
    const SlideMap &slides = state.slidesState->slides;
    if (position >= slides.size())
        return std::nullopt;
    return slides.keyAt(position);
}

// The editor slice with only the selected slide replaced. The rest, selected elements included, is
// carried over from the state the step starts from.
SlideEditorStatePtr keptEditor(const AppState &state, std::string slideId)
{
    return copyWith(state.editorState,
                    [&](SlideEditorState &editor) { editor.selectedSlideId = std::move(slideId); });
}

// A default-built editor slice that takes over only the zoom, so the user's view scale survives
// while the element selection and other editor settings start anew.
SlideEditorStatePtr freshEditor(const AppState &state, std::string slideId)
{
    auto editor = std::make_shared<SlideEditorState>();
    editor->selectedSlideId = std::move(slideId);
    editor->zoomPercent = state.editorState->zoomPercent;
    return editor;
}

// The show setup page inside the navigation slice is left as it was, so going to another route
// does not forget it.
void setRoute(AppState &state, PrimaryRoute route)
{
    state.navState =
        copyWith(state.navState, [&](NavigationState &nav) { nav.primaryRoute = route; });
}

// Sets route and page in a single copy, since changing the page alone would not bring the setup
// screen up.
void setSetupPage(AppState &state, ShowSetupPage page)
{
    state.navState = copyWith(state.navState, [&](NavigationState &nav) {
        nav.primaryRoute = PrimaryRoute::setup;
        nav.showSetupPage = page;
    });
}

// Applies an edit to a copy of the setup selection slice and puts the copy into `state`. The
// callers' lambdas capture locals by reference, so the edit must not be kept beyond the call.
template <class Edit> void editSetupSelection(AppState &state, Edit &&edit)
{
    state.configEditorState = copyWith(state.configEditorState, std::forward<Edit>(edit));
}

// These labels, like those of the other setup pages below, sit at fixed pixel distances from the
// window's top left corner and must be moved by hand when a page's layout changes.
std::vector<TourIndicator> artistsPageLabels(QSizeF)
{
    return {
        label("Show Setup Tab Navigation", 130, 30),
        label("Artist List", 500, 175),
        label("Manage Artist Separators", 750, 140),
        label("Manage Headshot", 850, 470),
    };
}

std::vector<TourIndicator> tracksPageLabels(QSizeF)
{
    return {
        label("Track List", 500, 150),
        label("Manage Track Separators", 755, 115),
        label("Manage Track titles", 1000, 255),
    };
}

std::vector<TourIndicator> presetsPageLabels(QSizeF)
{
    return {
        label("Preset List", 508, 120),
        label("Manage Preset name, description and tag", 1000, 220),
        label("Combine Presets together", 1180, 430),
        label("Assign Artists to Tracks", 1180, 505),
    };
}

std::vector<TourIndicator> configurationPageLabels(QSizeF)
{
    return {
        label("Imported fonts appear here", 530, 300),
        label("Slideshow Orientation", 760, 500),
    };
}

// The default for records that name no marks. It lets buildStep call the pointer without checking
// for null.
std::vector<TourIndicator> noMarks(QSizeF)
{
    return {};
}

// Wraps a single box in a list, so that the table can name it through the same function type as
// the label lists. The other box marks below do the same.
std::vector<TourIndicator> propertiesPaneMarks(QSizeF)
{
    return {propertiesPaneBox()};
}

std::vector<TourIndicator> presetSelectorMarks(QSizeF)
{
    return {presetSelectorBox()};
}

std::vector<TourIndicator> trioToolMarks(QSizeF)
{
    return {trioToolBox()};
}

// 1 is the second button from the right; the Help button, at 0, takes the outermost place.
std::vector<TourIndicator> exportButtonMarks(QSizeF)
{
    return {appBarActionBox(1)};
}

std::vector<TourIndicator> devicesRailMarks(QSizeF)
{
    return {railEntryBox(kDevicesRailIndex)};
}

std::vector<TourIndicator> helpButtonMarks(QSizeF)
{
    return {appBarActionBox(0)};
}

// The default for records that name no screens, used by steps 0 and 2. Step 2 therefore draws its
// rail labels over whatever screen its starting state shows, which is the file manager when coming
// straight from step 1.
void keepScreens(AppState &) {}

void showFileManager(AppState &state)
{
    setRoute(state, PrimaryRoute::fileManager);
}

void showArtistsPage(AppState &state)
{
    setSetupPage(state, ShowSetupPage::artists);
    const ShowState &show = *state.showState;
    // The first artist is selected so that the page opens on an entry. A show without artists gets
    // a default-built reference, which also replaces a selection left from before.
    ActorRef first = show.actors.empty() ? ActorRef{} : show.actors.keyAt(0);
    editSetupSelection(state, [&](ConfigEditorState &setup) { setup.selectedActorRef = first; });
}

void showTracksPage(AppState &state)
{
    setSetupPage(state, ShowSetupPage::tracks);
    const ShowState &show = *state.showState;
    // Chosen as on the artists page: the first track, or a default-built reference when there are
    // none.
    TrackRef first = show.tracks.empty() ? TrackRef{} : show.tracks.keyAt(0);
    editSetupSelection(state, [&](ConfigEditorState &setup) { setup.selectedTrackRef = first; });
}

void showPresetsPage(AppState &state)
{
    setSetupPage(state, ShowSetupPage::presets);
    // Every show holds the built-in preset; an emptied map keeps the selection.
    const ShowState &show = *state.showState;
    if (!show.presets.empty()) {
        // Starting from the first preset also keeps the predicate of step 10, which is true for
        // the second one, false until the selection is changed. The steps between do not write the
        // preset selection.
        const std::string first = show.presets.keyAt(0);
        editSetupSelection(state,
                           [&](ConfigEditorState &setup) { setup.selectedPresetId = first; });
    }
}

// Changes the navigation slice alone; the artist, track and preset selected on the earlier pages
// stay selected.
void showConfigurationPage(AppState &state)
{
    setSetupPage(state, ShowSetupPage::configuration);
}

// Overwrites the selected slide and keeps the rest of the editor. If the first slide stayed
// selected here, the step's predicate would be true before the user had done anything.
void showEditorWithoutSlide(AppState &state)
{
    setRoute(state, PrimaryRoute::editor);
    state.editorState = keptEditor(state, "");
}

// Shared by steps 8 and 9. Because the editor is kept, the element the user clicks to leave step 8
// is still selected in step 9, whose card talks about that element's properties.
void showEditorOnFirstSlide(AppState &state)
{
    setRoute(state, PrimaryRoute::editor);
    state.editorState = keptEditor(state, slideIdAt(state, 0));
}

// Shared by steps 10 to 12. Each of them builds the editor slice again, so an element selection
// made in one step does not carry into the next, while the slides themselves are untouched. A show
// with a single slide shows that one.
void showFreshEditorOnSecondSlide(AppState &state)
{
    setRoute(state, PrimaryRoute::editor);
    state.editorState = freshEditor(state, slideIdAt(state, 1));
}

// Shared by steps 13 to 18, with the same rebuilding at each step. Shows with fewer than three
// slides get their last one.
void showFreshEditorOnThirdSlide(AppState &state)
{
    setRoute(state, PrimaryRoute::editor);
    state.editorState = freshEditor(state, slideIdAt(state, 2));
}

void showDevices(AppState &state)
{
    setRoute(state, PrimaryRoute::lumenos);
}

// The same screen as step 19 with the searching flag cleared, so a search started on that step
// does not appear as still running on the closing card. Only the flag in the state is written.
void showDevicesNotSearching(AppState &state)
{
    setRoute(state, PrimaryRoute::lumenos);
    state.connectedLumenosState = copyWith(state.connectedLumenosState,
                                           [](ConnectedLumenosState &d) { d.isSearching = false; });
}

// The default for records without a condition: advancePredicate stays empty, which is what marks a
// step that the user leaves with Next.
void moveOnWithNext(const AppState &, TourStep &) {}

// Without slides there is nothing to select: Next moves on.
void whenFirstSlideSelected(const AppState &state, TourStep &step)
{
    // The id is copied into the lambda, because the predicate lives on in the state and is asked
    // about later states. It keeps naming this slide even if the slides are reordered meanwhile.
    if (const auto first = exactSlideIdAt(state, 0)) {
        step.advancePredicate = [id = *first](const AppState &s) {
            return s.editorState->selectedSlideId == id;
        };
        step.blockedHint = kBlockedHint7;
    }
}

// Only a slide with elements has one to click.
void whenAnElementSelected(const AppState &state, TourStep &step)
{
    // The pointer is null when the show has no such slide, so it is tested before the elements are
    // read. In both cases, no slide or no elements, the predicate stays empty.
    const SlideModel *first = state.slidesState->slides.find(slideIdAt(state, 0));
    if (first && !first->elements.empty()) {
        // Any selected element will do; neither its kind nor its slide is looked at.
        step.advancePredicate = [](const AppState &s) {
            return !s.editorState->selectedElementIds.empty();
        };
    }
}

void whenSecondSlideSelected(const AppState &state, TourStep &step)
{
    // The exact lookup matters here. In a show of one slide, slideIdAt(state, 1) would give the
    // first slide, which this step itself selects, and the predicate would be true at once.
    if (const auto second = exactSlideIdAt(state, 1)) {
        step.advancePredicate = [id = *second](const AppState &s) {
            return s.editorState->selectedSlideId == id;
        };
    }
}

void whenSecondPresetSelected(const AppState &state, TourStep &step)
{
    const ShowState &show = *state.showState;
    // With fewer than two presets there is no other one to choose, so the step falls back to Next.
    // The id is captured by value, as in the slide predicates.
    if (show.presets.size() >= 2) {
        step.advancePredicate = [uid = show.presets.keyAt(1)](const AppState &s) {
            return s.configEditorState->selectedPresetId == uid;
        };
    }
}

// Needs nothing from the starting state. The step's own arrangement sets the editor route, so the
// predicate begins false and turns true however the user reaches the devices screen.
void whenDevicesShown(const AppState &, TourStep &step)
{
    step.advancePredicate = [](const AppState &s) {
        return s.navState->primaryRoute == PrimaryRoute::lumenos;
    };
}

// One step of the tour: its card, the marks drawn over the window, the screens it shows and
// what makes it move on by itself.
struct TourStepRecord
{
    // The fields' order matters: the designated initializers in the table must name them in this
    // order. Neither text nor instruction may be null, since buildStep assigns both to a
    // std::string.
    const char *text;
    OverlayLocation overlayLocation;
    const char *instruction = "";
    // Plain function pointers, unlike std::function, allow the table to be constexpr. The defaults
    // let an entry name only what its step adds.
    std::vector<TourIndicator> (*marks)(QSizeF windowSize) = noMarks;
    void (*arrange)(AppState &state) = keepScreens;
    // Reads the state the step starts from, which the show and the slides keep.
    void (*advance)(const AppState &state, TourStep &step) = moveOnWithNext;
};

using Overlay = OverlayLocation;

// The position in the array is the step index, so the order of entries is the order of the tour.
// An entry too many does not compile, but one too few does and leaves a last record whose text is
// null, so kLastTourStep and the entries must change together. Inserting a step also shifts the
// numbers used in the names of the texts.
constexpr std::array<TourStepRecord, kLastTourStep + 1> kTourSteps{{
    {.text = kText0, .overlayLocation = Overlay::bottomRight},
    {.text = kText1, .overlayLocation = Overlay::bottomRight, .arrange = showFileManager},
    {.text = kText2, .overlayLocation = Overlay::bottomRight, .marks = railLabels},
    {.text = kText3,
     .overlayLocation = Overlay::bottomLeft,
     .marks = artistsPageLabels,
     .arrange = showArtistsPage},
    {.text = kText4,
     .overlayLocation = Overlay::bottomRight,
     .marks = tracksPageLabels,
     .arrange = showTracksPage},
    {.text = kText5,
     .overlayLocation = Overlay::bottomLeft,
     .marks = presetsPageLabels,
     .arrange = showPresetsPage},
    {.text = kText6,
     .overlayLocation = Overlay::bottomRight,
     .marks = configurationPageLabels,
     .arrange = showConfigurationPage},
    {.text = kText7,
     .overlayLocation = Overlay::bottomLeft,
     .instruction = kInstruction7,
     .marks = editorLabels,
     .arrange = showEditorWithoutSlide,
     .advance = whenFirstSlideSelected},
    {.text = kText8,
     .overlayLocation = Overlay::bottomLeft,
     .instruction = kInstruction8,
     .marks = propertiesPaneMarks,
     .arrange = showEditorOnFirstSlide,
     .advance = whenAnElementSelected},
    {.text = kText9,
     .overlayLocation = Overlay::bottomLeft,
     .instruction = kInstruction9,
     .marks = propertiesPaneMarks,
     .arrange = showEditorOnFirstSlide,
     .advance = whenSecondSlideSelected},
    {.text = kText10,
     .overlayLocation = Overlay::bottomLeft,
     .instruction = kInstruction10,
     .marks = presetSelectorMarks,
     .arrange = showFreshEditorOnSecondSlide,
     .advance = whenSecondPresetSelected},
    {.text = kText11,
     .overlayLocation = Overlay::bottomLeft,
     .arrange = showFreshEditorOnSecondSlide},
    {.text = kText12,
     .overlayLocation = Overlay::bottomLeft,
     .marks = trioToolMarks,
     .arrange = showFreshEditorOnSecondSlide},
    {.text = kText13,
     .overlayLocation = Overlay::bottomLeft,
     .arrange = showFreshEditorOnThirdSlide},
    {.text = kText14,
     .overlayLocation = Overlay::bottomLeft,
     .marks = presetSelectorMarks,
     .arrange = showFreshEditorOnThirdSlide},
    {.text = kText15,
     .overlayLocation = Overlay::bottomLeft,
     .arrange = showFreshEditorOnThirdSlide},
    {.text = kText16,
     .overlayLocation = Overlay::bottomLeft,
     .arrange = showFreshEditorOnThirdSlide},
    {.text = kText17,
     .overlayLocation = Overlay::bottomLeft,
     .marks = exportButtonMarks,
     .arrange = showFreshEditorOnThirdSlide},
    {.text = kText18,
     .overlayLocation = Overlay::bottomRight,
     .marks = devicesRailMarks,
     .arrange = showFreshEditorOnThirdSlide,
     .advance = whenDevicesShown},
    {.text = kText19, .overlayLocation = Overlay::bottomRight, .arrange = showDevices},
    {.text = kText20,
     .overlayLocation = Overlay::bottomRight,
     .marks = helpButtonMarks,
     .arrange = showDevicesNotSearching},
}};

// Step `index`'s card; `state` (a copy of the state it starts from) is moved to what it shows.
TourStep buildStep(AppState &state, std::int64_t index, QSizeF windowSize)
{
    // The index must already be in range, as getTourState makes sure: operator[] does not check
    // it, and the cast would turn -1 into a huge position.
    const TourStepRecord &record = kTourSteps[static_cast<std::size_t>(index)];
    TourStep step;
    step.text = record.text;
    step.instruction = record.instruction;
    step.overlayLocation = record.overlayLocation;
    step.indicators = record.marks(windowSize);
    // On step 10 with two slides and two presets, this captures the second preset's id, and the
    // next call then sets the editor route and a fresh editor on the second slide.
    record.advance(state, step);
    // The arrange functions replace the navigation, editor, setup selection and device slices, but
    // not the show or the slides, so the ids captured just before still match the finished state.
    record.arrange(state);
    return step;
}

} // namespace

// The given state is not modified, so a caller may keep it, for instance to return to it with
// Back. An index outside the tour, such as -1 or 21, gives back the very same pointer, which tells
// the caller that nothing was built.
AppStatePtr getTourState(const AppStatePtr &state, std::int64_t index, QSizeF windowSize)
{
    if (index < kFirstTourStep || index > kLastTourStep)
        return state;
    // This copies the slice pointers, not the slices, so whatever the step does not replace stays
    // shared with the old state.
    auto next = std::make_shared<AppState>(*state);
    TourStep step = buildStep(*next, index, windowSize);
    // The card goes in last, once buildStep has finished with the state. isTouring is carried over
    // as it was: this function moves the tour to a step but does not start it.
    next->tourState = copyWith(next->tourState, [&](TourState &tour) {
        tour.currentStepIndex = index;
        tour.currentStep = std::move(step);
    });
    return next;
}

} // namespace tavrel
