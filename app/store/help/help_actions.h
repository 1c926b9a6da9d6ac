#pragma once

#include "app/services/view_context.h"
#include "app/store/async/async_action.h"

#include <string>

namespace tavrel {

class UrlLauncher;

// The folder of the system's temporary directory that the guides are copied into.
inline constexpr const char *kDocsFolderName = "tavrel_docs";

// Opens a PDF asset of the program in the system's viewer: copies it into kDocsFolderName of
// the temporary directory (replacing an older copy) and hands the copy's file URL to the
// launcher, without looking at the launcher's answer. A step that fails is logged on "GENERAL"
// and ends it; the user sees nothing.
void launchExternalDoc(UrlLauncher *launcher, const std::string &assetPath);

// The help dialog with the reference guides; ends when the dialog has closed.
AsyncAction viewExternalDocs(ViewContext context = {});

} // namespace tavrel
