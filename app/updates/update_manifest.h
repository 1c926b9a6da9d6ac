#pragma once

#include "app/updates/semantic_version.h"

#include <QDateTime>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrel {

// A manifest that is no JSON object or whose fields have the wrong types.
class UpdateManifestError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One release for one platform, as the update server publishes it and as it is kept beside a
// downloaded package.
struct UpdateManifestModel
{
    std::string platform;
    std::string version;
    QDateTime releaseDate;
    std::string checksum;
    std::string downloadPath;
    std::int64_t downloadSize = 0;

    // Throws UpdateManifestError.
    static UpdateManifestModel fromJson(std::string_view text);
    static UpdateManifestModel fromMap(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;

    // The last path segment of downloadPath, decoded; none when that is no plain file name
    // (empty, "." or "..", or holding a path separator once decoded), so a manifest can never
    // place a file outside the update directory.
    std::optional<std::string> packageFileName() const;
    // serverAddress + "/" + the package's file name; an invalid URL without a file name.
    QUrl getDownloadUrl(const std::string &serverAddress) const;

    friend bool operator==(const UpdateManifestModel &, const UpdateManifestModel &) = default;
};

// The base name without extension carries no version as "_<major>_<minor>_<patch>".
class PackageNameError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A package file in the update directory; its version comes from its name.
struct LocalUpdatePackageModel
{
    std::filesystem::path path;
    SemanticVersion version;
    std::filesystem::path manifestFilePath;

    // Throws PackageNameError when the name does not carry exactly three "_<digits>" groups.
    static LocalUpdatePackageModel fromPath(const std::filesystem::path &packagePath);
};

} // namespace tavrel
