/*
 * Gathers what is needed to write the open show to a file, and formats manifest timestamps. The
 * slides come from the slides slice and the other show content from the show slice, while the
 * manifest and target path are supplied by the caller. Fonts without a file in storage are dropped
 * from the manifest on the way.
 */
#include "app/store/file/show_file_writing.h"

#include "app/store/app_state.h"
#include "core/logging/log_fallback.h"
#include "core/storage/storage.h"

#include <system_error>
#include <utility>
#include <vector>

namespace tavrel {

// Milliseconds are padded to three digits, so 7 ms ends in ".007". No zone or offset is written,
// and an invalid time gives an empty string.
std::string manifestTimestamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

namespace {

std::vector<FontModel> fontsHeldByShow(const std::vector<FontModel> &fonts, const Storage &storage)
{
    std::vector<FontModel> held;
    held.reserve(fonts.size());
    for (const FontModel &font : fonts) {
        // With an error code the file check returns false on failure instead of throwing, so that
        // font is skipped and the loop continues.
        std::error_code ec;
        if (std::filesystem::is_regular_file(storage.getFontFile(font.ref), ec))
            held.push_back(font);
        else
            logWarning("A font of the show has no file in the open show and is left out of the "
                       "written show file",
                       font.familyName);
    }
    return held;
}

} // namespace

WriteCurrentShowArguments showWriteArguments(const AppState &state, ManifestModel manifest,
                                             std::filesystem::path targetFile,
                                             const Storage &storage)
{
    // Must run before the manifest is moved into the arguments below.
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
