#include "app/effects/media/media_notices.h"

#include "app/services/notices.h"
#include "app/store/store.h"

namespace tavrel {

void showImageDecodingErrorSnackbar(Store &store)
{
    showErrorSnackbar(store.services().notices, kImageDecodingErrorMessage);
}

void showUnknownErrorSnackbar(Store &store)
{
    showErrorSnackbar(store.services().notices, kUnknownErrorMessage);
}

} // namespace tavrel
