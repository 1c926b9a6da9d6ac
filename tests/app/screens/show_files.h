#pragma once

#include "core/models/manifest_model.h"

#include <filesystem>
#include <string>

namespace tavrel::testing {

// Show files for the window tests, written by a storage service of their own.
struct ShowFileContents
{
    std::string showId = "test-show";
    int fileVersion = 0; // 0: the current version
    int slides = 2;
    // One artist with a headshot, on every slide.
    bool withHeadshot = true;
};

// The uid of the written show's headshot and of its slides ("slide-0", "slide-1", ...).
inline constexpr const char *kHeadshotUid = "headshot-1";
inline constexpr const char *kTextElementPrefix = "text-";

void writeShowFile(const std::filesystem::path &target, const ShowFileContents &contents = {});

// A zip archive of one entry that is no manifest.
void writeZipWithoutManifest(const std::filesystem::path &target);

} // namespace tavrel::testing
