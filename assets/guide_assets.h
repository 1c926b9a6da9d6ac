#pragma once

#include <QString>

#include <string>

namespace tavrel {

// The reference guides among the program's assets, by asset path.
inline constexpr const char *kOrvantReferenceGuideAsset = "assets/docs/orvant_reference_guide.pdf";
inline constexpr const char *kLumenoReferenceGuideAsset = "assets/docs/lumeno_reference_guide.pdf";

// The Qt resource that holds an asset: ":/" followed by its path.
QString assetResource(const std::string &assetPath);

} // namespace tavrel
