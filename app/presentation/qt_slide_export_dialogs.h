#pragma once

#include "app/services/slide_export_dialogs.h"

#include <QPointer>
#include <QUrl>

#include <functional>

namespace tavrel {

class DialogHost;

// The slide export dialogs as cards of the window's dialog host; neither is closed by a press
// beside it or Escape.
class QtSlideExportDialogs final : public SlideExportDialogs
{
public:
    // nullptr: no window mounted.
    void setHost(DialogHost *host);
    // What the options dialog's "Find out more" link does; empty disables it.
    void setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl);

    QFuture<std::optional<SlideExportPreDialogResult>>
    showSlideExportPreDialog(std::string destinationPath,
                             LastOrvantExportSettingsModel lastSettings,
                             std::vector<SlideModel> slides) override;
    std::unique_ptr<SlideExportProgress> openSlideExportDialog(std::string slideName) override;

private:
    QPointer<DialogHost> m_host;
    std::function<void(const QUrl &)> m_onOpenUrl;
};

} // namespace tavrel
