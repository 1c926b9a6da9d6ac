#pragma once

namespace tavrel {

class Store;

inline constexpr const char *kImageDecodingErrorMessage =
    "Image was unable to be decoded. Please ensure it is a valid image file.";
inline constexpr const char *kUnknownErrorMessage = "An unknown error occured. Please try again.";

// The error notice for a picture that does not decode.
void showImageDecodingErrorSnackbar(Store &store);
// The error notice for a storage failure while importing a picture.
void showUnknownErrorSnackbar(Store &store);

} // namespace tavrel
