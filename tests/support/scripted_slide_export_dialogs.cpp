/*
 * Stands in for the slide export dialogs without showing a window. The options dialog stores its
 * arguments as a call record, then computes the reply from that record, through a queued function
 * or exportAsOpened, and returns it in a finished future. The progress dialog hands out a handle
 * that writes to a record shared with progressDialogs, so a test can still read it after the
 * handle is gone.
 */
#include "support/scripted_slide_export_dialogs.h"

#include <QPromise>

#include <utility>

namespace tavrel::testing {

namespace {

class ScriptedProgress final : public SlideExportProgress
{
public:
    explicit ScriptedProgress(std::shared_ptr<ProgressDialogRecord> record)
        : m_record(std::move(record))
    {}
    void showSlide(const std::string &name) override
    {
        // Names arriving after close() are dropped.
        if (m_record->open)
            m_record->slideNames.push_back(name);
    }
    void close() override
    {
        // Counts repeated calls too: closing twice leaves closeCalls at 2.
        ++m_record->closeCalls;
        m_record->open = false;
    }
    bool isOpen() const override { return m_record->open; }

private:
    std::shared_ptr<ProgressDialogRecord> m_record;
};

} // namespace

SlideExportPreDialogResult ScriptedSlideExportDialogs::exportAsOpened(const PreDialogCall &call)
{
    SlideExportPreDialogResult result;
    result.overwriteExisting = call.lastSettings.overwriteExisting;
    result.compressionRatio = call.lastSettings.compressionRatio;
    result.interpolationType = call.lastSettings.interpolationType;
    // Keeps the order of the slides: with a, b, c and b disabled, slideIds becomes a, c.
    for (const SlideModel &slide : call.slides)
        if (!call.lastSettings.disabledSlideIds.contains(slide.uid))
            result.slideIds.push_back(slide.uid);
    result.disabledSlideIds = call.lastSettings.disabledSlideIds;
    result.clearExisting = call.lastSettings.clearExisting;
    return result;
}

void ScriptedSlideExportDialogs::queueCancel()
{
    queueAnswer([](const PreDialogCall &) { return std::nullopt; });
}

void ScriptedSlideExportDialogs::queueExport(std::function<void(SlideExportPreDialogResult &)> edit)
{
    // The edit runs when the dialog is shown, not when queued, so it sees that call's options. It
    // must not be an empty function, since calling one throws.
    queueAnswer([edit = std::move(edit)](const PreDialogCall &call) {
        SlideExportPreDialogResult result = exportAsOpened(call);
        edit(result);
        return std::optional(result);
    });
}

QFuture<std::optional<SlideExportPreDialogResult>>
ScriptedSlideExportDialogs::showSlideExportPreDialog(std::string destinationPath,
                                                     LastOrvantExportSettingsModel lastSettings,
                                                     std::vector<SlideModel> slides)
{
    preDialogCalls.push_back(
        {std::move(destinationPath), std::move(lastSettings), std::move(slides)});
    std::optional<SlideExportPreDialogResult> result;
    if (m_answers.empty()) {
        result = exportAsOpened(preDialogCalls.back());
    } else {
        // The arguments were moved into the record, so the answer reads them from there. It is
        // popped only after it returns, because front() is a reference into the queue.
        result = m_answers.front()(preDialogCalls.back());
        m_answers.pop_front();
    }
    QPromise<std::optional<SlideExportPreDialogResult>> promise;
    QFuture<std::optional<SlideExportPreDialogResult>> future = promise.future();
    promise.start();
    promise.addResult(std::move(result));
    promise.finish();
    return future;
}

std::unique_ptr<SlideExportProgress>
ScriptedSlideExportDialogs::openSlideExportDialog(std::string slideName)
{
    auto record = std::make_shared<ProgressDialogRecord>();
    record->slideNames.push_back(std::move(slideName));
    progressDialogs.push_back(record);
    return std::make_unique<ScriptedProgress>(record);
}

} // namespace tavrel::testing
