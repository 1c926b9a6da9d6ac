#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <string>

namespace tavrel {

// What the settings screen shows and can do; an empty callback shows its control disabled.
struct SettingsScreenViewModel
{
    // The running version; "" until known.
    std::string version;
    // The update check that reports every outcome.
    std::function<void()> onCheckForUpdates;
    // The help dialog with the reference guides.
    std::function<void()> onHelp;
    std::function<void()> onShowChangeNotes;
    // A Markdown resource of the program in a full-window document with that title.
    std::function<void(const QString &title, const QString &resource)> onShowMarkdown;
    std::function<void()> onViewLicenses;
    std::function<void()> onSaveDiagnosticLogs;
    // Web pages and mail links, for the system's browser or mail handler.
    std::function<void(const QUrl &url)> onOpenUrl;
};

} // namespace tavrel
