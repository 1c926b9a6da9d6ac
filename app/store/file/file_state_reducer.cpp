/*
 * Computes the next file slice for the four actions that affect the open show's manifest or path.
 * A static table picks the handler by action name; the handler assembles a candidate manifest and
 * path, and withFile decides whether they call for a new record. Manifests and fonts that arrive
 * with an action go through the family-name sort first, so the stored font list stays in that
 * order.
 */
#include "app/store/file/file_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/file/file_actions.h"
#include "app/store/fonts/fonts_actions.h"
#include "app/store/reducer_table.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <numeric>
#include <vector>

namespace tavrel {

std::vector<FontModel> sortedByFamilyName(const std::vector<FontModel> &fonts)
{
    // By UTF-16 code units, as QString compares, so capitals come before small letters.
    std::vector<QString> keys;
    keys.reserve(fonts.size());
    for (const FontModel &font : fonts)
        keys.push_back(QString::fromStdString(font.familyName));
    // Indices are sorted instead of fonts, so each name is converted once and keys[i] still
    // belongs to fonts[i]. Families "beta", "Alpha", "Beta" give order 1, 2, 0, hence Alpha, Beta,
    // beta.
    std::vector<std::size_t> order(fonts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return QString::compare(keys[a], keys[b], Qt::CaseSensitive) < 0;
    });
    std::vector<FontModel> sorted;
    sorted.reserve(fonts.size());
    for (std::size_t i : order)
        sorted.push_back(fonts[i]);
    return sorted;
}

namespace {

// Compares by value before allocating, so a reset of an already initial slice returns the same
// pointer. Otherwise the change is made on a copy, because other holders may share the current
// record.
FileStatePtr withFile(const FileStatePtr &state, ManifestModel manifest, std::string filePath)
{
    if (manifest == state->manifest && filePath == state->currentFilePath)
        return state;
    auto next = std::make_shared<FileState>(*state);
    next->manifest = std::move(manifest);
    next->currentFilePath = std::move(filePath);
    return next;
}

// Works on its own copy of the manifest, leaving the one inside the action as it was.
ManifestModel withSortedFonts(ManifestModel manifest)
{
    manifest.requiredFonts = sortedByFamilyName(manifest.requiredFonts);
    return manifest;
}

FileStatePtr fileReset(const FileStatePtr &state, const CreateNewShowFile &)
{
    const FileState initial;
    return withFile(state, initial.manifest, initial.currentFilePath);
}

FileStatePtr fileUpdateDetails(const FileStatePtr &state, const UpdateCurrentFileDetails &a)
{
    return withFile(state, withSortedFonts(a.manifest), a.filePath);
}

// A manifest update keeps the current path; only UpdateCurrentFileDetails brings a new one.
FileStatePtr fileUpdateManifest(const FileStatePtr &state, const UpdateCurrentManifest &a)
{
    return withFile(state, withSortedFonts(a.manifest), state->currentFilePath);
}

FileStatePtr fileAddFont(const FileStatePtr &state, const AddFont &a)
{
    // Appended even when a font of that uid is listed already.
    ManifestModel manifest = state->manifest;
    manifest.requiredFonts.push_back(a.font);
    return withFile(state, withSortedFonts(std::move(manifest)), state->currentFilePath);
}

using FileHandlers = ReducerTable<FileStatePtr>;

const FileHandlers &fileHandlers()
{
    static const FileHandlers table{
        FileHandlers::on<CreateNewShowFile, fileReset>(),
        FileHandlers::on<UpdateCurrentFileDetails, fileUpdateDetails>(),
        FileHandlers::on<UpdateCurrentManifest, fileUpdateManifest>(),
        FileHandlers::on<AddFont, fileAddFont>(),
    };
    return table;
}

} // namespace

FileStatePtr fileStateReducer(const FileStatePtr &state, const Action &action)
{
    return fileHandlers().reduce(state, action);
}

} // namespace tavrel
