/*
 * Opens the export options and the export progress on the dialog host, pushing the cards directly
 * instead of through showDialogCard. The options card answers once through a shared promise and is
 * then closed by its own callback. The progress card is steered by the caller through the handle
 * it gets back.
 */
#include "app/presentation/qt_slide_export_dialogs.h"

#include "app/presentation/slide_export_dialog_cards.h"
#include "app/services/dialog_host.h"
#include "app/services/outcome_promise.h"
#include "app/services/services_log.h"

#include <utility>

namespace tavrel {

namespace {

// Joins the panel, for its text, with the open dialog, for closing and the open state. The dialog
// handle is used unchecked and must not be null.
class ProgressHandle final : public SlideExportProgress
{
public:
    ProgressHandle(QPointer<SlideExportProgressPanel> panel, std::unique_ptr<OpenDialog> dialog)
        : m_panel(std::move(panel)), m_dialog(std::move(dialog))
    {}

    void showSlide(const std::string &name) override
    {
        // The panel can be deleted while the caller still holds this handle; a later slide name is
        // then dropped.
        if (m_panel)
            m_panel->showSlide(name);
    }
    void close() override { m_dialog->close(); }
    bool isOpen() const override { return m_dialog->isOpen(); }

private:
    QPointer<SlideExportProgressPanel> m_panel;
    std::unique_ptr<OpenDialog> m_dialog;
};

} // namespace

void QtSlideExportDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

void QtSlideExportDialogs::setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl)
{
    m_onOpenUrl = std::move(onOpenUrl);
}

QFuture<std::optional<SlideExportPreDialogResult>>
QtSlideExportDialogs::showSlideExportPreDialog(std::string destinationPath,
                                               LastOrvantExportSettingsModel lastSettings,
                                               std::vector<SlideModel> slides)
{
    using Result = std::optional<SlideExportPreDialogResult>;
    // Without a host no card could ever answer, so the future returned is already finished.
    if (!m_host)
        return finishedFuture<Result>();
    auto outcome = std::make_shared<OutcomePromise<Result>>();
    // The callback must exist before the card, but the dialog handle exists only after push().
    // This shared slot links them: empty at first, filled once the card is pushed.
    auto handle = std::make_shared<std::unique_ptr<OpenDialog>>();
    auto *card =
        new SlideExportPreDialog(std::move(destinationPath), lastSettings, std::move(slides),
                                 m_onOpenUrl, [outcome, handle](Result result) {
                                     runGuarded("Closing the export options failed", [&] {
                                         // The answer is passed on before the card closes. The
                                         // slot is tested because it is still empty until push()
                                         // has returned.
                                         outcome->finish(std::move(result));
                                         if (*handle)
                                             (*handle)->close();
                                     });
                                 });
    *handle = m_host->push(card);
    return outcome->future();
}

std::unique_ptr<SlideExportProgress>
QtSlideExportDialogs::openSlideExportDialog(std::string slideName)
{
    // A null return means there is no progress card, so the caller must test it before use.
    if (!m_host)
        return nullptr;
    auto *panel = new SlideExportProgressPanel(slideName);
    QPointer<SlideExportProgressPanel> guard(panel);
    return std::make_unique<ProgressHandle>(guard, m_host->push(panel));
}

} // namespace tavrel
