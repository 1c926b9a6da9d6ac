#include "app/effects/file/show_file_writing.h"

#include "app/store/app_state.h"
#include "core/logging/log_fallback.h"
#include "core/storage/storage.h"

#include <system_error>
#include <utility>
#include <vector>

namespace tavrel {

std::string manifestTimestamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

namespace {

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

std::vector<std::string> fontsWithoutFile(const ManifestModel &manifest, const Storage &storage)
{
    std::vector<std::string> families;
    for (const FontModel &font : manifest.requiredFonts) {
        if (!hasFontFile(font, storage))
            families.push_back(font.familyName);
    }
    return families;
}

WriteCurrentShowArguments showWriteArguments(const AppState &state, ManifestModel manifest,
                                             std::filesystem::path targetFile,
                                             const Storage &storage)
{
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
