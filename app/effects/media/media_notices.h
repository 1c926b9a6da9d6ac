#pragma once

#include <string>

namespace tavrel {

class ImageProcessingError;
class Store;

inline constexpr const char *kImageDecodingErrorMessage =
    "Image was unable to be decoded. Please ensure it is a valid image file.";
inline constexpr const char *kUnknownErrorMessage = "An unknown error occured. Please try again.";

// A sound picture too large to decode, with its size in the file.
std::string imageTooLargeMessage(int width, int height);

// The error notice for a picture that does not decode: imageTooLargeMessage when the error names
// its size, else kImageDecodingErrorMessage.
void showImageDecodingErrorSnackbar(Store &store, const ImageProcessingError &error);
// The error notice for a storage failure while importing a picture.
void showUnknownErrorSnackbar(Store &store);

} // namespace tavrel
