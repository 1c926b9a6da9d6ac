/*
 * Saves and restores the slide export settings as a JSON object or as its text. The text functions
 * wrap the map functions, so both forms share the same keys and rules.
 */
#include "core/models/last_orvant_export_settings_model.h"

#include "core/enum-converters/enum_converters.h"
#include "core/models/record_json.h"

namespace tavrel {

Json LastOrvantExportSettingsModel::toMap() const
{
    Json map = Json::object();
    map["exportDirectory"] = exportDirectory;
    map["compressionRatio"] = compressionRatio;
    map["overwriteExisting"] = overwriteExisting;
    map["interpolationType"] = convertImageInterpolationType(interpolationType);
    // Starting from an array makes an empty set come out as [] and not as null.
    Json ids = Json::array();
    for (const std::string &id : disabledSlideIds)
        ids.push_back(id);
    map["disabledSlideIds"] = std::move(ids);
    map["clearExisting"] = clearExisting;
    return map;
}

std::string LastOrvantExportSettingsModel::toJson() const
{
    return json::dump(toMap());
}

LastOrvantExportSettingsModel LastOrvantExportSettingsModel::fromMap(const Json &map)
{
    json::requireObject(map, "the export settings");
    // The defaults of this record do not survive: the fields are overwritten below even when their
    // keys are missing, so an absent compressionRatio gives 0, not 90.
    LastOrvantExportSettingsModel settings;
    settings.exportDirectory = json::readText(map, "exportDirectory", "");
    settings.compressionRatio = recordjson::readTruncatedInt(map, "compressionRatio", 0);
    settings.overwriteExisting = json::readBool(map, "overwriteExisting", false);
    settings.interpolationType =
        parseImageInterpolationType(json::requireText(map, "interpolationType"));
    // A missing or null list leaves the set empty, while a value that is not an array throws.
    if (const Json *ids = json::optArray(map, "disabledSlideIds")) {
        for (const Json &id : *ids) {
            // Elements that are not text are skipped without failing the whole read: ["a", 3]
            // yields just "a".
            if (id.is_string())
                settings.disabledSlideIds.insert(id.get<std::string>());
        }
    }
    settings.clearExisting = json::readBool(map, "clearExisting", false);
    return settings;
}

LastOrvantExportSettingsModel LastOrvantExportSettingsModel::fromJson(std::string_view text)
{
    const Json document = json::parseDocument(text);
    json::requireObject(document, "the export settings");
    return fromMap(document);
}

} // namespace tavrel
