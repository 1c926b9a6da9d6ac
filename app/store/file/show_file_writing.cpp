#include "app/store/file/show_file_writing.h"

#include "app/store/app_state.h"

#include <utility>

namespace tavrel {

std::string manifestTimestamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

WriteCurrentShowArguments showWriteArguments(const AppState &state, ManifestModel manifest,
                                             std::filesystem::path targetFile)
{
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
