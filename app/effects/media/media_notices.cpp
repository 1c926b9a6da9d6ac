/*
 * Turns a failed picture import into a text for the user and shows it as an error snackbar through
 * the store's notices service.
 */
#include "app/effects/media/media_notices.h"

#include "app/services/notices.h"
#include "app/store/store.h"
#include "core/image_compressor/image_processing_error.h"

namespace tavrel {

std::string imageTooLargeMessage(int width, int height)
{
    return "Image is too large to be decoded (" + std::to_string(width) + " x " +
           std::to_string(height) + " pixels). Please choose a smaller image.";
}

void showImageDecodingErrorSnackbar(Store &store, const ImageProcessingError &error)
{
    // Serves as both test and value: an error carrying 30000 and 20000 yields "(30000 x 20000
    // pixels)" in the text, one without a size the general message.
    const auto &oversized = error.oversized();
    showErrorSnackbar(store.services().notices,
                      oversized ? imageTooLargeMessage(oversized->width, oversized->height)
                                : std::string(kImageDecodingErrorMessage));
}

void showUnknownErrorSnackbar(Store &store)
{
    showErrorSnackbar(store.services().notices, kUnknownErrorMessage);
}

} // namespace tavrel
