#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"

#include <QString>
#include <QUrl>

#include <string>

namespace tavrel {

class UrlLauncher;

// The folder that the guides are copied into.
inline constexpr const char *kDocsFolderName = "tavrel_docs";

// kDocsFolderName in the user's runtime folder, or in the program's cache folder when there is
// none: never in the shared temporary folder, where another user could have made it first.
// Empty when neither is known.
QString docsFolderPath();

// What became of a guide: the copy written (empty when it could not be) and whether the
// desktop took it.
struct ExternalDocLaunch
{
    QString copy;
    bool opened = false;
};

// Opens a PDF asset of the program in the system's viewer: copies it into docsFolderPath()
// (made 0700; replacing an older copy) and hands the copy's file URL to the launcher. A step that
// fails, or a folder there that is not the user's own, is logged on "GENERAL" and ends it.
ExternalDocLaunch launchExternalDoc(UrlLauncher *launcher, const std::string &assetPath);

// Hands url to the desktop; when no application takes it (no browser, no mail program), an alert
// in the form of the guide's says so and gives the address.
AsyncAction openExternalUrl(QUrl url);

// The help dialog with the reference guides; ends when the dialog has closed, after telling the
// user where a guide was written that no viewer opened, or that it could not be written.
AsyncAction viewExternalDocs(ViewContext context = {});

} // namespace tavrel
