/*
 * Writes a manifest to JSON and reads it back, passing each required font to FontModel. Apart from
 * the file version, a missing field does not stop the read, and a validation key that differs from
 * the expected one is kept rather than refused.
 */
#include "core/models/manifest_model.h"

#include "core/models/record_json.h"

namespace tavrel {

Json ManifestModel::toMap() const
{
    Json map = Json::object();
    // A manifest whose own key differs, such as a default-built one with "", therefore does not
    // compare equal after being written and read back.
    map["validationKey"] = kManifestValidationKey;
    map["showId"] = showId;
    map["fileName"] = fileName;
    map["created"] = created;
    map["modified"] = modified;
    map["createdByVersion"] = createdByVersion;
    map["fileVersion"] = fileVersion;
    // Written even without fonts, as an empty array.
    Json fonts = Json::array();
    for (const FontModel &font : requiredFonts)
        fonts.push_back(font.toMap());
    map["requiredFonts"] = std::move(fonts);
    map["isDemoShow"] = isDemoShow;
    return map;
}

ManifestModel ManifestModel::fromMap(const Json &map)
{
    json::requireObject(map, "the manifest");
    ManifestModel manifest;
    manifest.validationKey = json::readText(map, "validationKey", "");
    manifest.showId = json::readText(map, "showId", "");
    manifest.fileName = json::readText(map, "fileName", "");
    manifest.created = json::readText(map, "created", "");
    manifest.modified = json::readText(map, "modified", "");
    manifest.createdByVersion = json::readText(map, "createdByVersion", "");
    // The struct's default of 1 never stands in for a version missing from the input.
    manifest.fileVersion = json::requireInt(map, "fileVersion");
    if (const Json *fonts = json::optArray(map, "requiredFonts")) {
        manifest.requiredFonts.reserve(fonts->size());
        for (std::size_t i = 0; i < fonts->size(); ++i) {
            // Entries count from 0, so the second font is reported as entry 1.
            manifest.requiredFonts.push_back(recordjson::withContext(
                [i] { return "In \"requiredFonts\" entry " + std::to_string(i); },
                [&] { return FontModel::fromMap((*fonts)[i]); }));
        }
    }
    manifest.isDemoShow = json::readBool(map, "isDemoShow", false);
    return manifest;
}

} // namespace tavrel
