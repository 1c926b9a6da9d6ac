/*
 * Prepares what is needed to write the open show to a file and finds what that file would lack.
 * Fonts and media are looked up in the storage: fonts without a file are dropped from the
 * manifest, while missing media are only listed. The write arguments are then gathered from the
 * state as copies, so the writing does not depend on later changes to it.
 */
#include "app/effects/file/show_file_writing.h"

#include "app/store/app_state.h"
#include "app/store/selectors/slide_order_selectors.h"
#include "core/logging/log_fallback.h"
#include "core/slide_export/slide_file_names.h"
#include "core/storage/storage.h"

#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace tavrel {

// Milliseconds take three digits, so 40 ms ends in ".040". No zone or offset is written and the
// time is not converted, so the caller's choice of local time or UTC decides what the text means.
std::string manifestTimestamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

namespace {

// A failed check counts as no file, so such a font is left out of the written show.
bool hasFontFile(const FontModel &font, const Storage &storage)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(storage.getFontFile(font.ref), ec);
}

std::vector<FontModel> fontsHeldByShow(const std::vector<FontModel> &fonts, const Storage &storage)
{
    std::vector<FontModel> held;
    held.reserve(fonts.size());
    for (const FontModel &font : fonts) {
        if (hasFontFile(font, storage))
            held.push_back(font);
        else
            logWarning("A font of the show has no file in the open show and is left out of the "
                       "written show file",
                       font.familyName);
    }
    return held;
}

} // namespace

// Uses the same test as fontsHeldByShow, so for the same manifest and files it names the families
// that a write leaves out.
std::vector<std::string> fontsWithoutFile(const ManifestModel &manifest, const Storage &storage)
{
    std::vector<std::string> families;
    for (const FontModel &font : manifest.requiredFonts) {
        if (!hasFontFile(font, storage))
            families.push_back(font.familyName);
    }
    return families;
}

namespace {

// An empty path means nothing is referenced, so nothing can be missing. A check that fails with an
// error is not reported as missing either, as the file may well be there.
bool isMissing(const std::optional<std::filesystem::path> &file)
{
    std::error_code ec;
    return file && !std::filesystem::exists(*file, ec) && !ec;
}

} // namespace

// Lists photos first, then each slide's background and pictures in deck order. There is one entry
// for each reference: a slide with two lost pictures appears twice under the same name.
std::vector<MissingMedium> mediaWithoutFile(const AppState &state, const Storage &storage)
{
    using Kind = MissingMedium::Kind;
    std::vector<MissingMedium> missing;
    const auto &actors = state.showState->actors;
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const ActorModel &actor = actors.valueAt(i);
        if (isMissing(storage.getHeadshotFile(actor.headshotRef)))
            missing.push_back({Kind::photo, actor.name});
    }
    for (const SlideModel *slide : selectSlidesInDeckOrder(state)) {
        if (isMissing(storage.getBackgroundFile(slide->backgroundRef)))
            missing.push_back({Kind::background, getSlideName(slide)});
        for (const ImageRef &ref : extractImageRefs(*slide)) {
            if (isMissing(storage.getImageFile(ref)))
                missing.push_back({Kind::picture, getSlideName(slide)});
        }
    }
    return missing;
}

WriteCurrentShowArguments showWriteArguments(const AppState &state, ManifestModel manifest,
                                             std::filesystem::path targetFile,
                                             const Storage &storage)
{
    // The fonts are filtered in this function's own copy of the manifest, before it is moved into
    // the arguments; the manifest in the state keeps its full list.
    manifest.requiredFonts = fontsHeldByShow(manifest.requiredFonts, storage);
    const ShowState &show = *state.showState;
    WriteCurrentShowArguments arguments;
    arguments.actorIndex = show.actorIndex;
    arguments.actors = show.actors;
    arguments.manifest = std::move(manifest);
    arguments.presets = show.presets;
    arguments.slideOrientation = show.slideOrientation;
    arguments.slides = state.slidesState->slides;
    arguments.subtitleFields = show.subtitlesFields;
    arguments.targetFile = std::move(targetFile);
    arguments.trackIndex = show.trackIndex;
    arguments.trackRefsByName = show.trackRefsByName;
    arguments.tracks = show.tracks;
    return arguments;
}

} // namespace tavrel
