/*
 * Carries out the editor's tool choice, element creation and slide commands, along with the
 * picture imports behind them. The factories at the end wrap tasks that read the state when they
 * run; the slide edits copy a slide out of it, change the copy and dispatch that. The two imports
 * suspend for dialogs and image processing, and turn storage and decoding failures into notices.
 * applySlidePropertyUpdate changes only the slide value it is given and leaves the dispatch to its
 * caller.
 */
#include "app/effects/editor/tool_slide_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/media/media_notices.h"
#include "app/effects/required_services.h"
#include "app/effects/window/zoom_to_fit.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/services/slide_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store.h"
#include "app/utils/element_builders.h"
#include "app/utils/element_property_updates.h"
#include "core/async/future_awaiter.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/models/get_uid.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage_exception.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

// The tool and slide actions' own wording: no full stop, unlike the artist photo notices.
constexpr const char *kImportFailedMessage = "An unknown error occured. Please try again";

// Null for an empty or unknown id. The pointer leads into the current state, so it must not be
// used after a dispatch or a wait.
const SlideModel *slideOf(const Store &store, const std::string &slideId)
{
    if (slideId.empty())
        return nullptr;
    return store.state()->slidesState->slides.find(slideId);
}

bool hasSelectedSlide(const Store &store)
{
    const std::string &id = store.state()->editorState->selectedSlideId;
    // Both the empty id and "-1" mean that no slide is selected. Only the id is tested; the slide
    // itself is not looked up.
    return !id.empty() && id != "-1";
}

void selectPointer(Store &store)
{
    store.dispatch(
        SelectTool{SlideEditorTool::pointer, store.state()->editorState->selectedTrioTool});
}

// Lets the user pick a picture, stores it and adds an element for it. The element is dispatched
// only after the picture has been stored, so a failed import leaves no element that points at a
// missing file.
Task<void> importImage(Store &store)
{
    if (!hasSelectedSlide(store))
        co_return;
    std::optional<std::string> chosen;
    if (FilePanels *panels = store.services().filePanels) {
        QFuture<FileResult> panel = panels->showOpenFileDialog({kImageFileType}, "Select");
        const FileResult result = co_await awaited(std::move(panel));
        // The file is preferred and the path is the fallback. If both are empty, nothing counts as
        // chosen.
        if (result.result)
            chosen = result.file ? result.file : result.path;
    }
    // Reached when the panel was cancelled and also when there is no panel service; both return to
    // the pointer tool.
    if (!chosen) {
        selectPointer(store);
        co_return;
    }
    const StorageMedia &media = mediaFor(store, "The image tool");
    // The lambda holds media by reference and may run while this task is suspended, so the storage
    // has to stay in place until the import ends. The trailing step drops the stored path, since
    // the callback reports only completion.
    StoreImageFile storeImage = [&media](const ImageRef &ref, const fs::path &source) {
        return media.addImage(ref, source).then([](const fs::path &) {});
    };
    QFuture<ImageRef> adding = addImage(fs::path(*chosen), storeImage);
    Task<ImageRef> waiting =
        showGeneralWaitingDialog(store, std::move(adding), "Processing image...",
                                 store.services().minimumDurations.processingPhoto);
    ImageRef image;
    // Only these two kinds of failure become notices; another exception leaves the task.
    try {
        image = co_await std::move(waiting);
    } catch (const StorageException &) {
        showErrorSnackbar(store.services().notices, kImportFailedMessage);
        co_return;
    } catch (const ImageProcessingError &error) {
        showImageDecodingErrorSnackbar(store, error);
        co_return;
    }
    // The slide id is read after the waits, so the picture goes to the slide selected now and not
    // to the one selected when the panel opened.
    store.dispatch(AddElement{store.state()->editorState->selectedSlideId,
                              buildImageElement(image, getUid())});
}

Task<void> selectToolTask(Store &store, SlideEditorTool tool, TrioToolSelection trioSelection)
{
    // The image tool is not selected like the others: choosing it runs the import straight away,
    // without a SelectTool for it.
    if (tool != SlideEditorTool::image) {
        store.dispatch(SelectTool{tool, trioSelection});
        co_return;
    }
    Task<void> importing = importImage(store);
    co_await std::move(importing);
}

Task<void> addElementTask(Store &store, SlideEditorTool tool, TrioToolSelection trioSelection,
                          double x, double y)
{
    std::optional<LayoutElementModel> element =
        buildNewElement(tool, trioSelection, getUid(), x, y);
    // For a tool that yields no element, the pointer is chosen and the slide stays as it is.
    if (!element)
        selectPointer(store);
    else
        store.dispatch(AddElement{store.state()->editorState->selectedSlideId, *element});
    co_return;
}

Task<void> addNewSlideTask(Store &store)
{
    SlideModel slide;
    slide.uid = getUid();
    // The count before adding is the next free place: with three slides at 0, 1 and 2, the new one
    // gets 3.
    slide.index = static_cast<std::int64_t>(store.state()->slidesState->slides.size());
    slide.backgroundColor = 0xffffffff;
    slide.holdTime = 5;
    // Kept apart because the slide is moved into the first action, while the second still needs
    // its id. The slide has to be added before it can be selected.
    const std::string uid = slide.uid;
    store.dispatch(AddNewSlide{std::move(slide)});
    store.dispatch(SelectSlide{uid});
    co_return;
}

Task<void> duplicateSlideTask(Store &store)
{
    const SlideModel *source = slideOf(store, store.state()->editorState->selectedSlideId);
    if (!source)
        co_return;
    // The copy keeps the source's background reference, so both slides then name the same stored
    // picture.
    SlideModel copy = *source;
    copy.uid = getUid();
    copy.name = source->name + " copy";
    copy.index = static_cast<std::int64_t>(store.state()->slidesState->slides.size());
    // The value copy brought the source's elements along under their old refs. Without emptying
    // the map, the new slide would hold those as well as the fresh copies.
    copy.elements = ElementMap();
    copy.elements.reserve(source->elements.size());
    for (const auto &entry : source->elements) {
        // The same new ref serves as the map key and as the copy's own id, so the two agree.
        const ElementRef ref = ElementRef::fromSingle(getUid());
        copy.elements.insert(ref, entry.value->copy(ref));
    }
    store.dispatch(AddNewSlide{std::move(copy)});
}

Task<void> deleteSlideTask(Store &store, std::string slideId, ViewContext context)
{
    // Stays empty when there is no such slide, no dialog service, or the question was dismissed.
    // The slide is deleted only on an explicit true.
    std::optional<bool> answer;
    // The drawer's delete button shows with no slide selected too: there is nothing to ask about.
    SlideDialogs *dialogs = slideOf(store, slideId) ? store.services().slideDialogs : nullptr;
    if (dialogs) {
        QFuture<std::optional<bool>> closed = dialogs->showDeleteSlideDialog();
        answer = co_await awaited(std::move(closed));
    }
    // Runs whatever the answer was, even when no dialog was shown.
    context.giveFocusBack();
    if (answer == true)
        store.dispatch(DeleteSlide{std::move(slideId)});
}

// Gives back the slide with the new picture, or just as it came when the import fails, so the
// caller can use the result in either case.
Task<SlideModel> importBackground(Store &store, SlideModel slide, fs::path file)
{
    // The reference gets ".jpg" whatever the chosen file is called; the storage is handed only the
    // uid.
    const ImageRef ref{getUid(), ".jpg"};
    QFuture<fs::path> adding = mediaFor(store, "The slide background").addBackground(ref.uid, file);
    // The photo import's two seconds of the progress dialogs.
    Task<fs::path> waiting =
        showGeneralWaitingDialog(store, std::move(adding), "Processing Image...",
                                 store.services().minimumDurations.progress);
    try {
        co_await std::move(waiting);
    } catch (const StorageException &) {
        showErrorSnackbar(store.services().notices, kImportFailedMessage);
        co_return slide;
    } catch (const ImageProcessingError &error) {
        showImageDecodingErrorSnackbar(store, error);
        co_return slide;
    }
    slide.backgroundRef = ref;
    // Only the last extension is cut off: "sea.view.png" becomes "sea.view".
    slide.backgroundFileName = file.stem().string();
    // A picture of its own and the previous slide's background exclude each other. The
    // usePreviousBackground case of applySlidePropertyUpdate keeps the other half of this rule.
    slide.usePreviousBackground = false;
    co_return slide;
}

Task<void> updateSlidePropertyTask(Store &store, std::string slideId, SlideProperty property,
                                   ElementPropertyValue value)
{
    const SlideModel *slide = slideOf(store, slideId);
    if (!slide)
        co_return;
    // A copy of the slide goes in, so the pointer is not needed after the wait, when the state may
    // have been replaced.
    Task<SlideModel> applying = applySlidePropertyUpdate(store, *slide, property, std::move(value));
    SlideModel updated = co_await std::move(applying);
    store.dispatch(UpdateSlide{std::move(updated)});
}

Task<void> clearBackgroundImageTask(Store &store, std::string slideId)
{
    const SlideModel *slide = slideOf(store, slideId);
    if (!slide)
        co_return;
    // Only the picture's reference and name are cleared; usePreviousBackground keeps its value.
    SlideModel cleared = *slide;
    cleared.backgroundRef = ImageRef{};
    cleared.backgroundFileName.clear();
    store.dispatch(UpdateSlide{std::move(cleared)});
}

Task<void> fitToWindowTask(Store &store)
{
    setZoomPercent(store, store.state()->windowState->size);
    co_return;
}

} // namespace

// Applies one property and returns the slide. A value of the wrong type for the property, or one
// that fails its check, gives the slide back unchanged, and updateSlidePropertyTask dispatches it
// all the same.
Task<SlideModel> applySlidePropertyUpdate(Store &store, SlideModel slide, SlideProperty property,
                                          ElementPropertyValue value)
{
    switch (property) {
    case SlideProperty::name:
        if (const auto *text = value.as<std::string>())
            slide.name = *text;
        break;
    case SlideProperty::holdTime:
        if (const auto *text = value.as<std::string>()) {
            // A player cannot hold a slide for a negative time; -0 would show as "-0.0".
            const std::optional<double> seconds = parseDecimalNumber(*text);
            // Text that is no number keeps the old time. A parsed -2 is refused, while -0 passes,
            // because -0.0 >= 0 holds, and is then stored as 0.0.
            if (seconds && *seconds >= 0)
                slide.holdTime = *seconds == 0 ? 0.0 : *seconds;
        }
        break;
    case SlideProperty::backgroundColor:
        if (const auto *color = value.as<ColorPropertyValue>())
            slide.backgroundColor = color->argb;
        break;
    case SlideProperty::backgroundFile:
        if (const auto *file = value.as<FilePropertyValue>()) {
            // The slide is moved away here, so this branch has to return the import's result
            // itself; falling through to the last co_return would hand back an emptied slide.
            Task<SlideModel> importing = importBackground(store, std::move(slide), file->path);
            co_return co_await std::move(importing);
        }
        break;
    case SlideProperty::usePreviousBackground:
        if (const auto *on = value.as<bool>()) {
            // The stored picture stays: undo brings the slide's reference back, and a
            // duplicated slide may show the same file.
            if (*on && !slide.backgroundRef.uid.empty()) {
                slide.backgroundRef = ImageRef{};
                slide.backgroundFileName.clear();
            }
            // Switching off changes this flag alone; a picture cleared by an earlier switch-on is
            // not brought back here.
            slide.usePreviousBackground = *on;
        }
        break;
    }
    co_return slide;
}

AsyncAction selectTool(SlideEditorTool tool, TrioToolSelection trioSelection)
{
    return AsyncAction{"selectTool", [tool, trioSelection](Store &store) {
                           return selectToolTask(store, tool, trioSelection);
                       }};
}

AsyncAction addElement(SlideEditorTool tool, TrioToolSelection trioSelection, double x, double y)
{
    return AsyncAction{"addElement", [tool, trioSelection, x, y](Store &store) {
                           return addElementTask(store, tool, trioSelection, x, y);
                       }};
}

AsyncAction addNewSlide()
{
    return AsyncAction{"addNewSlide", [](Store &store) { return addNewSlideTask(store); }};
}

AsyncAction duplicateSlide()
{
    return AsyncAction{"duplicateSlide", [](Store &store) { return duplicateSlideTask(store); }};
}

AsyncAction deleteSlide(std::string slideId, ViewContext context)
{
    return AsyncAction{"deleteSlide",
                       [slideId = std::move(slideId), context = std::move(context)](Store &store) {
                           // The id and the context are copied into the task's own parameters, so
                           // they last while the question is open.
                           return deleteSlideTask(store, slideId, context);
                       }};
}

AsyncAction updateSlideProperty(std::string slideId, SlideProperty property,
                                ElementPropertyValue value)
{
    return AsyncAction{"updateSlideProperty", [slideId = std::move(slideId), property,
                                               value = std::move(value)](Store &store) {
                           return updateSlidePropertyTask(store, slideId, property, value);
                       }};
}

AsyncAction clearBackgroundImage(std::string slideId)
{
    return AsyncAction{"clearBackgroundImage", [slideId = std::move(slideId)](Store &store) {
                           return clearBackgroundImageTask(store, slideId);
                       }};
}

AsyncAction fitSlideViewportToWindowSize()
{
    return AsyncAction{"fitSlideViewportToWindowSize",
                       [](Store &store) { return fitToWindowTask(store); }};
}

} // namespace tavrel
