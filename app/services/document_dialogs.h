#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <string>

namespace tavrel {

// The documents the settings screen and the help button open over the window. Each future
// finishes once its dialog has closed, at once when no window is mounted.
class DocumentDialogs
{
public:
    virtual ~DocumentDialogs() = default;

    // The two reference guides in a small dialog at the window's top right corner. Tapping one
    // calls openGuide with the guide's asset path and then closes the dialog; a press outside
    // closes it as well.
    virtual QFuture<void>
    showHelpDialog(std::function<void(const std::string &assetPath)> openGuide) = 0;

    // A full-window Markdown document under an app bar with the title and a back button. The
    // loader delivers the text; a failed future shows "An Unknown error occurred" instead.
    virtual QFuture<void> showMarkdownDialog(QString title,
                                             std::function<QFuture<QString>()> loader) = 0;

    // The licences of the components the program is built from, with its legal line.
    virtual QFuture<void> showLicensesPage() = 0;
};

} // namespace tavrel
