#pragma once

#include "app/services/slide_export_dialogs.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {

struct PreDialogCall
{
    std::string destinationPath;
    LastOrvantExportSettingsModel lastSettings;
    std::vector<SlideModel> slides;
};

struct ProgressDialogRecord
{
    // The first slide's name, then each one shown.
    std::vector<std::string> slideNames;
    bool open = true;
    int closeCalls = 0;
};

// The options dialog answers with the next queued answer (nullopt: "Cancel"); with none queued it
// answers "Export" with the options as they opened, every slide included that the last settings
// do not exclude. The progress dialog records the names it shows until its handle closes it.
class ScriptedSlideExportDialogs final : public SlideExportDialogs
{
public:
    using Answer = std::function<std::optional<SlideExportPreDialogResult>(const PreDialogCall &)>;

    QFuture<std::optional<SlideExportPreDialogResult>>
    showSlideExportPreDialog(std::string destinationPath,
                             LastOrvantExportSettingsModel lastSettings,
                             std::vector<SlideModel> slides) override;
    std::unique_ptr<SlideExportProgress> openSlideExportDialog(std::string slideName) override;

    void queueAnswer(Answer answer) { m_answers.push_back(std::move(answer)); }
    void queueCancel();
    // "Export" with the opened options changed by edit.
    void queueExport(std::function<void(SlideExportPreDialogResult &)> edit);

    // "Export" with the dialog's options as they open.
    static SlideExportPreDialogResult exportAsOpened(const PreDialogCall &call);

    std::vector<PreDialogCall> preDialogCalls;
    std::vector<std::shared_ptr<ProgressDialogRecord>> progressDialogs;

private:
    std::deque<Answer> m_answers;
};

} // namespace tavrel::testing
