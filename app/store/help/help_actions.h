#pragma once

#include "app/services/view_context.h"
#include "app/store/async/async_action.h"

#include <QString>

#include <string>

namespace tavrel {

class UrlLauncher;

// The folder of the system's temporary directory that the guides are copied into.
inline constexpr const char *kDocsFolderName = "tavrel_docs";

// What became of a guide: the copy written (empty when it could not be) and whether the
// desktop took it.
struct ExternalDocLaunch
{
    QString copy;
    bool opened = false;
};

// Opens a PDF asset of the program in the system's viewer: copies it into kDocsFolderName of
// the temporary directory (replacing an older copy) and hands the copy's file URL to the
// launcher. A step that fails is logged on "GENERAL" and ends it.
ExternalDocLaunch launchExternalDoc(UrlLauncher *launcher, const std::string &assetPath);

// The help dialog with the reference guides; ends when the dialog has closed, after telling the
// user where a guide was written that no viewer opened, or that it could not be written.
AsyncAction viewExternalDocs(ViewContext context = {});

} // namespace tavrel
