#pragma once

#include <optional>
#include <string>

namespace tavrel {

// A photo of a batch import that was not stored.
struct HeadshotProcessingError
{
    std::string uid;        // the uid its headshot was to get
    std::string sourcePath; // the photo's path

    friend bool operator==(const HeadshotProcessingError &,
                           const HeadshotProcessingError &) = default;
};

// One event of a batch import of headshots.
struct HeadshotProgress
{
    int done = 0;                                 // photos handled so far, counting the failed ones
    int total = 0;                                // photos in the batch
    std::optional<HeadshotProcessingError> error; // none when this photo was stored

    friend bool operator==(const HeadshotProgress &, const HeadshotProgress &) = default;
};

} // namespace tavrel
