/*
 * Turns the store's state into the view model of the show setup screen and builds the screen's
 * pages on request. Each build fills in the data first, then callbacks for artists, tracks,
 * presets, fonts and subtitles, which send actions back through the connector. Callbacks that need
 * the selection read it from the store when they run, so they do not depend on the state the model
 * was built from. The connector is captured by reference and has to outlive the view models, while
 * the focus context is copied into the callbacks that use it.
 */
#include "app/containers/show_setup_container.h"

#include "app/effects/media/font_actions.h"
#include "app/effects/media/headshot_actions.h"
#include "app/effects/setup/actor_actions.h"
#include "app/effects/setup/divider_actions.h"
#include "app/effects/setup/preset_actions.h"
#include "app/effects/setup/subtitle_field_actions.h"
#include "app/effects/setup/track_actions.h"
#include "app/effects/slides/slide_orientation_actions.h"
#include "app/screens/ShowSetup/artists_setup_page.h"
#include "app/screens/ShowSetup/cast_change_setup_page.h"
#include "app/screens/ShowSetup/fonts_manager.h"
#include "app/screens/ShowSetup/show_configuration_page.h"
#include "app/screens/ShowSetup/show_setup_base.h"
#include "app/screens/ShowSetup/tracks_setup_page.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/selectors/cast_change_selectors.h"
#include "app/store/selectors/setup_selectors.h"
#include "app/store/show/show_actions.h"
#include "core/models/get_uid.h"
#include "core/storage/storage.h"

#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace tavrel {

namespace {

// Works on the actor index and the track index alike, since it needs no more than an asDivider()
// that gives null for other entries. An empty index gives false.
template <class Entries> bool holdsDivider(const Entries &entries)
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const auto &entry) { return entry.asDivider() != nullptr; });
}

// Stops at the first slide that has an element. With three slides holding 0, 0 and 2 elements it
// is true at the third; with no slides, or with blank ones alone, it is false.
bool someSlideHasElements(const AppState &state)
{
    const SlideMap &slides = state.slidesState->slides;
    return std::any_of(slides.begin(), slides.end(),
                       [](const auto &slide) { return !slide.value->elements.empty(); });
}

// The selection as it is when a callback runs, not when the view model was built.
const ConfigEditorState &selection(const Connector<ShowSetupViewModel> &connector)
{
    // Callers take the id from this reference while they build the action, so it is read before
    // the dispatch can put a new state in the store.
    return *connector.store().state()->configEditorState;
}

// Combines the subtitle fields of the whole show with the values of one actor. The values belong
// to the actor selected at build time, whereas an edit goes to the actor selected when the edit
// arrives.
SubtitlesViewModel buildSubtitlesViewModel(const AppState &state,
                                           Connector<ShowSetupViewModel> &connector,
                                           const ViewContext &context)
{
    SubtitlesViewModel viewModel;
    viewModel.fieldValues =
        selectSubtitleFieldValues(state, state.configEditorState->selectedActorRef);
    // The entries are copied out in the map's own iteration order, which becomes the order of the
    // list on the page.
    for (const auto &field : state.showState->subtitlesFields)
        viewModel.fields.push_back(*field.value);
    // The id is made inside the lambda so that every press gets its own. Making it outside would
    // give two presses on the same view model the same field id.
    viewModel.onAddField = connector.dispatcher([] { return AddSubtitleField{getUid()}; });
    // The context is captured by value because the callback lives on in the view model after the
    // builder's local context is gone.
    viewModel.onDeleteField = [&connector, context](const std::string &fieldId) {
        connector.dispatch(removeSubtitleField(context, fieldId));
    };
    viewModel.onRenameField = [&connector, context](const std::string &fieldId) {
        connector.dispatch(renameSubtitleField(context, fieldId));
    };
    viewModel.onFieldValueChanged = [&connector](const std::string &fieldId,
                                                 const std::string &text) {
        connector.dispatch(
            UpdateSubtitleFieldValue{selection(connector).selectedActorRef, fieldId, text});
    };
    return viewModel;
}

// What the screen shows: the selection, the show's lists and the slides' orientation.
void addShowSetupData(ShowSetupViewModel &viewModel, const AppState &state)
{
    // Kept as a shared pointer because the map pointers below are built from it. Each of them
    // points at one map inside the show but shares ownership of the whole show state, so the maps
    // stay valid while a view model holds them, even after the store has moved on to a newer
    // state.
    const ShowStatePtr &show = state.showState;
    viewModel.selectedActorRef = state.configEditorState->selectedActorRef;
    viewModel.selectedTrackRef = state.configEditorState->selectedTrackRef;
    viewModel.selectedPresetId = state.configEditorState->selectedPresetId;
    // Shared with the state: the maps are never copied for a view model.
    viewModel.actors = std::shared_ptr<const OrderedMap<ActorRef, ActorModel>>(show, &show->actors);
    viewModel.actorViewModels = ActorIndexBase::toViewModels(show->actors, show->actorIndex);
    viewModel.tracks = std::shared_ptr<const OrderedMap<TrackRef, TrackModel>>(show, &show->tracks);
    viewModel.trackViewModels = selectTrackViewModels(state);
    for (const auto &entry : show->trackRefsByName)
        viewModel.existingInternalTitles.insert(entry.key);
    // The list holds copies of the presets in map order, while the map set next is shared with the
    // state for lookup by id.
    for (const auto &preset : show->presets)
        viewModel.presetList.push_back(*preset.value);
    viewModel.presets = std::shared_ptr<const PresetMap>(show, &show->presets);
    viewModel.fonts = state.fontsState->fonts;
    viewModel.requiredFonts = state.fileState->manifest.requiredFonts;
    viewModel.nestedPresets = selectNestedPresets(state);
    viewModel.showSetupPage = state.navState->showSetupPage;
    viewModel.slideOrientation = show->slideOrientation;
    // Tells the view whether to ask before changing the orientation. The callbacks do not check it
    // themselves.
    viewModel.slideSizeChangeRequiresConfirmation = someSlideHasElements(state);
}

// The artists page: the list, the selected artist and its dividers.
void addShowSetupActorActions(ShowSetupViewModel &viewModel, const ShowState &show,
                              Connector<ShowSetupViewModel> &connector, const ViewContext &context)
{
    viewModel.onAddNewActor = [&connector, context] { connector.dispatch(addNewActor(context)); };
    viewModel.onActorNameChanged = [&connector](const std::string &name) {
        connector.dispatch(UpdateActorName{selection(connector).selectedActorRef, name});
    };
    // Unlike a name change, this passes no actor: the action receives the file alone.
    viewModel.onActorHeadshotChanged = [&connector](const std::filesystem::path &file) {
        connector.dispatch(updateActorHeadshot(file));
    };
    // The actor comes from the caller and not from the selection, so an artist that is not
    // selected can be removed too.
    viewModel.onRemoveActor = [&connector, context](const ActorRef &actor) {
        connector.dispatch(removeActor(context, actor));
    };
    viewModel.onDuplicateActor = [&connector](const ActorRef &actor) {
        connector.dispatch(duplicateActor(actor));
    };
    viewModel.onActorSelected = [&connector](const ActorRef &actor) {
        connector.dispatch(SelectActor{actor});
    };
    viewModel.onAddActorsFromFolder = connector.dispatcher([] { return addActorsFromDirectory(); });
    viewModel.onClearHeadshot = connector.dispatcher([] { return clearHeadshot(); });
    viewModel.onReorderActor = [&connector](std::int64_t oldIndex, std::int64_t newIndex) {
        connector.dispatch(ReorderActor{oldIndex, newIndex});
    };
    // Left unset while the show has no actors, since the divider is placed by reference to the
    // selected one. The test is made at build time, so adding the first actor makes the callback
    // appear with the next view model.
    if (!show.actors.empty()) {
        viewModel.onInsertActorDivider = [&connector, context] {
            connector.dispatch(insertActorDivider(context, selection(connector).selectedActorRef));
        };
    }
    // A divider has no reference of its own in this call; its title and its index are passed
    // together to identify it.
    viewModel.onEditActorDivider = [&connector, context](const std::string &title,
                                                         std::int64_t index) {
        connector.dispatch(editActorDivider(context, title, index));
    };
    viewModel.onDeleteActorDivider = [&connector, context](const std::string &title,
                                                           std::int64_t index) {
        connector.dispatch(deleteActorDivider(context, title, index));
    };
    // Having actors is not enough here. With five actors and no divider the callback stays unset,
    // and with one divider it is set.
    if (holdsDivider(show.actorIndex)) {
        viewModel.onReorderActorDividers = [&connector, context] {
            connector.dispatch(reorderActorDividers(context));
        };
    }
}

// The tracks page: the list, the selected track and its dividers.
void addShowSetupTrackActions(ShowSetupViewModel &viewModel, const ShowState &show,
                              Connector<ShowSetupViewModel> &connector, const ViewContext &context)
{
    viewModel.onAddNewTrack = [&connector, context] { connector.dispatch(addNewTrack(context)); };
    viewModel.onRemoveTrack = [&connector, context](const TrackRef &track) {
        connector.dispatch(removeTrack(context, track));
    };
    // The new reference is made at the moment of the call, so duplicating twice gives two distinct
    // tracks. The insert index is worked out from the state of that moment too, which accounts for
    // selections and reorderings made since the view model was built.
    viewModel.onDuplicateTrack = [&connector](const TrackRef &track) {
        const auto now = connector.store().state();
        connector.dispatch(DuplicateTrack{track, TrackRef{getUid()}, selectTrackInsertIndex(*now)});
    };
    viewModel.onTrackTitleChanged = [&connector](const std::string &title) {
        connector.dispatch(UpdateTrackTitle{selection(connector).selectedTrackRef, title});
    };
    viewModel.onTrackInternalTitleChanged = [&connector](const std::string &internalTitle) {
        connector.dispatch(
            UpdateTrackInternalTitle{selection(connector).selectedTrackRef, internalTitle});
    };
    viewModel.onTrackSelected = [&connector](const TrackRef &track) {
        connector.dispatch(SelectTrack{track});
    };
    // Reordering asks for a divider in the index, while inserting one below asks for at least one
    // track. The two tests are independent, so one callback can be set without the other.
    if (holdsDivider(show.trackIndex)) {
        viewModel.onReorderTrackDividers = [&connector, context] {
            connector.dispatch(reorderTrackDividers(context));
        };
    }
    if (!show.tracks.empty()) {
        viewModel.onInsertTrackDivider = [&connector, context] {
            connector.dispatch(insertTrackDivider(context, selection(connector).selectedTrackRef));
        };
    }
    viewModel.onReorderTrack = [&connector](std::int64_t oldIndex, std::int64_t newIndex) {
        connector.dispatch(ReorderTrack{oldIndex, newIndex});
    };
    viewModel.onEditTrackDivider = [&connector, context](const std::string &title,
                                                         std::int64_t index) {
        connector.dispatch(editTrackDivider(context, title, index));
    };
    viewModel.onDeleteTrackDivider = [&connector, context](const std::string &title,
                                                           std::int64_t index) {
        connector.dispatch(deleteTrackDivider(context, title, index));
    };
}

// The presets page: the list, the selected preset and its assignments.
void addShowSetupPresetActions(ShowSetupViewModel &viewModel,
                               Connector<ShowSetupViewModel> &connector, const ViewContext &context)
{
    viewModel.onAddNewPreset = [&connector, context] { connector.dispatch(addNewPreset(context)); };
    viewModel.onRemovePreset = [&connector, context](const std::string &presetId) {
        connector.dispatch(removePreset(context, presetId));
    };
    // The source is the preset the caller names, and the copy's id is created per call, before the
    // action is dispatched.
    viewModel.onDuplicatePreset = [&connector](const std::string &presetId) {
        connector.dispatch(DuplicatePreset{presetId, getUid()});
    };
    // The preset is looked up when the callback runs. If the model was built with preset A
    // selected and B is selected by then, the name goes to B.
    viewModel.onPresetNameChanged = [&connector](const std::string &name) {
        connector.dispatch(UpdatePresetName{selection(connector).selectedPresetId, name});
    };
    viewModel.onPresetDetailsChanged = [&connector](const std::string &details) {
        connector.dispatch(UpdatePresetDetails{selection(connector).selectedPresetId, details});
    };
    viewModel.onPresetSelected = [&connector](const std::string &presetId) {
        connector.dispatch(SelectPreset{presetId});
    };
    // Carries the complete list of nested presets as models, not a single added or removed entry.
    viewModel.onNestedPresetsChanged = [&connector](const std::vector<PresetModel> &presets) {
        connector.dispatch(SetNestedPresets{presets});
    };
    viewModel.onPresetColorTagChanged = [&connector](int colorTagIndex) {
        connector.dispatch(
            UpdatePresetColorTag{selection(connector).selectedPresetId, colorTagIndex});
    };
    // An assignment is addressed by three parts: the preset selected now, the track and the actor.
    // The page supplies the last two.
    viewModel.onAssignmentChanged = [&connector](const TrackRef &track, const ActorRef &actor) {
        connector.dispatch(UpdateAssignment{selection(connector).selectedPresetId, track, actor});
    };
}

// The fonts page, the slides' orientation and the page shown.
void addShowSetupFontAndOrientationActions(ShowSetupViewModel &viewModel,
                                           Connector<ShowSetupViewModel> &connector,
                                           const ViewContext &context)
{
    viewModel.onAddCustomFont = [&connector, context] {
        connector.dispatch(addCustomFont(context));
    };
    // The whole set of fonts goes into one dispatch, so removing three fonts is one action and not
    // three.
    viewModel.onRemoveCustomFonts = [&connector, context](const std::set<std::string> &uids) {
        connector.dispatch(removeCustomFont(context, uids));
    };
    viewModel.onSlideOrientationChanged = [&connector, context](SlideOrientation orientation) {
        connector.dispatch(updateSlideOrientation(context, orientation));
    };
    // Sends the same action as the plain change above. Whether a question comes first is settled
    // by the view from slideSizeChangeRequiresConfirmation, so a change to the action has to be
    // made in both callbacks.
    viewModel.onSlideOrientationConfirmed = [&connector, context](SlideOrientation orientation) {
        connector.dispatch(updateSlideOrientation(context, orientation));
    };
    viewModel.onShowSetupPageChanged = [&connector](ShowSetupPage page) {
        connector.dispatch(SetShowSetupPage{page});
    };
}

} // namespace

// Fills one view model through helpers that write separate fields, so their order does not matter.
// Both the show and the selection come from the same state argument, which keeps the lists and the
// selected ids consistent with each other.
ShowSetupViewModel buildShowSetupViewModel(const AppState &state,
                                           Connector<ShowSetupViewModel> &connector,
                                           std::function<void()> returnFocus)
{
    // The function is moved into the context, so returnFocus must not be used after this. The
    // helpers receive the context by reference and copy it into their callbacks.
    const ViewContext context{std::move(returnFocus)};
    ShowSetupViewModel viewModel;
    addShowSetupData(viewModel, state);
    addShowSetupActorActions(viewModel, *state.showState, connector, context);
    addShowSetupTrackActions(viewModel, *state.showState, connector, context);
    addShowSetupPresetActions(viewModel, connector, context);
    addShowSetupFontAndOrientationActions(viewModel, connector, context);
    viewModel.subtitlesViewModel = buildSubtitlesViewModel(state, connector, context);
    return viewModel;
}

namespace {

// Asks the store for its storage on each call instead of keeping the pointer. Without storage the
// answer is nullopt, so the page can be shown with no headshot file.
std::optional<std::filesystem::path> headshotFileOf(Store &store, const ImageRef &ref)
{
    if (const Storage *storage = store.services().storage)
        return storage->getHeadshotFile(ref);
    return std::nullopt;
}

// Follows the same rule as the headshot lookup, but asks storage for the smaller image's file.
std::optional<std::filesystem::path> thumbnailFileOf(Store &store, const ImageRef &ref)
{
    if (const Storage *storage = store.services().storage)
        return storage->getThumbnailFile(ref);
    return std::nullopt;
}

// File panels are mandatory here, unlike storage: a missing service throws instead of giving an
// empty result. The check runs when the artists page is created, so the other pages can be built
// without panels.
FilePanels &filePanelsOf(Store &store)
{
    FilePanels *panels = store.services().filePanels;
    if (!panels)
        throw std::logic_error("The show setup screen needs the window's file panels.");
    return *panels;
}

} // namespace

ShowSetupContainer::ShowSetupContainer(Store &store, QWidget *parent)
    : QWidget(parent),
      m_frame(new ShowSetupBase(
          [&store](ShowSetupPage page, std::function<void()> onFocusReturned) -> SetupPage * {
              // Makes a new page on each call and returns it without a parent, leaving the frame
              // to place it. The configuration page is the one that takes no focus callback; it
              // receives a fonts manager instead.
              switch (page) {
              case ShowSetupPage::artists:
                  return new ArtistsSetupPage(
                      std::move(onFocusReturned),
                      [&store](const ImageRef &ref) { return headshotFileOf(store, ref); },
                      [&store](const ImageRef &ref) { return thumbnailFileOf(store, ref); },
                      filePanelsOf(store));
              case ShowSetupPage::tracks:
                  return new TracksSetupPage(std::move(onFocusReturned));
              case ShowSetupPage::presets:
                  return new CastChangeSetupPage(std::move(onFocusReturned));
              case ShowSetupPage::configuration:
                  return new ShowConfigurationPage(new FontsManager);
              }
              // Reached only by a value outside the four cases above.
              return nullptr;
          },
          this)),
      m_connector(
          store, "ShowSetupContainer",
          [this](const AppState &state) {
              // The focus returner is fetched from the frame for each build. This relies on
              // m_frame being declared before m_connector, so that it is already constructed when
              // the connector's callbacks use it.
              return buildShowSetupViewModel(state, m_connector, m_frame->focusReturner());
          },
          [this](const ShowSetupViewModel &viewModel) { m_frame->apply(viewModel); })
{
    setObjectName(QStringLiteral("showSetupContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Comes last, when the frame is in the layout and both members the callbacks touch are
    // complete.
    m_connector.refresh();
}

ShowSetupContainer::~ShowSetupContainer() = default;

} // namespace tavrel
