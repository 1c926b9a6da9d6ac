/*
 * Turns update manifests from JSON into UpdateManifestModel and back, and derives the package's
 * file name, download URL and version from them. fromJson parses text and leaves the field checks
 * to fromMap, while toJson serialises what toMap builds. getDownloadUrl goes through
 * packageFileName, so a path refused there yields no URL either. LocalUpdatePackageModel::fromPath
 * runs the other way, from a package on disk to its version and the manifest beside it.
 */
#include "app/updates/update_manifest.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace tavrel {

namespace {

using Json = nlohmann::ordered_json;

// An absent or null field becomes an empty string, so callers cannot tell the three apart; any
// other type throws.
std::string stringField(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw UpdateManifestError(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

} // namespace

UpdateManifestModel UpdateManifestModel::fromJson(std::string_view text)
{
    Json map;
    try {
        // Parser exceptions are translated here, so callers have a single error type to catch for
        // bad text and bad fields alike.
        map = Json::parse(text);
    } catch (const Json::exception &error) {
        throw UpdateManifestError(error.what());
    }
    if (!map.is_object())
        throw UpdateManifestError("The update manifest is not a JSON object");
    return fromMap(map);
}

UpdateManifestModel UpdateManifestModel::fromMap(const Json &map)
{
    // Checked again for callers that bring their own map: find on an array just returns end(),
    // which would be reported as a missing release date.
    if (!map.is_object())
        throw UpdateManifestError("The update manifest is not a JSON object");
    UpdateManifestModel manifest;
    manifest.platform = stringField(map, "platform");
    manifest.version = stringField(map, "version");
    const auto date = map.find("releaseDate");
    // The one required field: unlike the string fields, null or absence throws here.
    if (date == map.end() || !date->is_string())
        throw UpdateManifestError("\"releaseDate\" is missing");
    manifest.releaseDate =
        QDateTime::fromString(QString::fromStdString(date->get<std::string>()), Qt::ISODateWithMs);
    if (!manifest.releaseDate.isValid())
        throw UpdateManifestError("\"releaseDate\" is not an ISO 8601 date: " +
                                  date->get<std::string>());
    manifest.checksum = stringField(map, "checksum");
    manifest.downloadPath = stringField(map, "downloadPath");
    // Absent or null keeps the default of 0. A number written as 12.0 is a float to the parser and
    // is refused.
    const auto size = map.find("downloadSize");
    if (size != map.end() && !size->is_null()) {
        if (!size->is_number_integer())
            throw UpdateManifestError("\"downloadSize\" is not an integer");
        manifest.downloadSize = size->get<std::int64_t>();
    }
    return manifest;
}

Json UpdateManifestModel::toMap() const
{
    // Ordered JSON keeps insertion order, so the fields are written in the sequence below.
    Json map = Json::object();
    map["platform"] = platform;
    map["version"] = version;
    // The same format fromMap reads, so milliseconds survive a round trip.
    map["releaseDate"] = releaseDate.toString(Qt::ISODateWithMs).toStdString();
    map["checksum"] = checksum;
    map["downloadPath"] = downloadPath;
    map["downloadSize"] = downloadSize;
    return map;
}

std::string UpdateManifestModel::toJson() const
{
    return toMap().dump();
}

std::optional<std::string> UpdateManifestModel::packageFileName() const
{
    // Split before decoding: an encoded slash belongs to the segment and is refused below.
    const QUrl url(QString::fromStdString(downloadPath));
    const QString name = QUrl::fromPercentEncoding(
        url.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1).toUtf8());
    // Both separators are refused on every platform. A path ending in a slash gives an empty name
    // and is refused too.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return std::nullopt;
    return name.toStdString();
}

QUrl UpdateManifestModel::getDownloadUrl(const std::string &serverAddress) const
{
    const std::optional<std::string> name = packageFileName();
    if (!name)
        return {};
    // Only the file name of downloadPath is used, its folders are dropped. The name was decoded,
    // so it is encoded again: "app 1.zip" becomes "app%201.zip".
    return QUrl(QString::fromStdString(serverAddress) + QLatin1Char('/') +
                QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(*name))));
}

LocalUpdatePackageModel LocalUpdatePackageModel::fromPath(const std::filesystem::path &packagePath)
{
    static const std::regex group(R"(_(\d+))");
    const std::string baseName = packagePath.stem().string();
    std::vector<std::string> digits;
    // The groups may stand anywhere in the name: "app_2_14_0" gives 2, 14 and 0, while
    // "app_2_14_0_64" gives four groups and is refused.
    for (auto it = std::sregex_iterator(baseName.begin(), baseName.end(), group);
         it != std::sregex_iterator(); ++it)
        digits.push_back((*it)[1].str());
    const std::string nameError = "Invalid file naming scheme. File name does not match the "
                                  "prescribed versioning schema. " +
                                  baseName;
    if (digits.size() != 3)
        throw PackageNameError(nameError);
    std::optional<SemanticVersion> version;
    try {
        // The trip through a number drops leading zeros, so "_01_2_3" is parsed as "1.2.3". Digits
        // too large for 64 bits leave version empty and end in the same name error.
        version = SemanticVersion::parse(std::to_string(std::stoull(digits[0])) + "." +
                                         std::to_string(std::stoull(digits[1])) + "." +
                                         std::to_string(std::stoull(digits[2])));
    } catch (const std::out_of_range &) {
    }
    if (!version)
        throw PackageNameError(nameError);
    // The manifest path is only derived, not checked for existence: "app_1_2_3.zip" pairs with
    // "app_1_2_3.json" in the same folder.
    LocalUpdatePackageModel package;
    package.path = packagePath;
    package.version = *version;
    package.manifestFilePath = packagePath.parent_path() / (baseName + ".json");
    return package;
}

} // namespace tavrel
