#pragma once

#include <string>

namespace tavrel {

// The fixed limits of imported pictures.
struct CompressionConfig
{
    int headshotMaxHeight = 1080;
    int headshotQuality = 75;
    std::string headshotExtension = ".jpg";
    int imageMaxHeight = 1080;
    int imageMaxWidth = 1920;
    int imageQuality = 75;
    int backgroundMaxHeight = 4320;
    int backgroundMaxWidth = 7680;
    int backgroundQuality = 75;
    std::string backgroundExtension = ".jpg";

    // A new record with the fixed values, every time.
    static CompressionConfig instance() { return CompressionConfig{}; }
};

// Headshot thumbnails for the artist lists are this wide.
inline constexpr int kThumbnailWidth = 64;

} // namespace tavrel
