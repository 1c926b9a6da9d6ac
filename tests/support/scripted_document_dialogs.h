#pragma once

#include "app/services/document_dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {

// The help dialog taps the next queued guide (its asset path) at once, or is dismissed when none
// is queued; the documents close at once. calls records "help", "markdown:<title>" or
// "licenses" per dialog shown.
class ScriptedDocumentDialogs final : public DocumentDialogs
{
public:
    QFuture<void>
    showHelpDialog(std::function<void(const std::string &assetPath)> openGuide) override;
    QFuture<void> showMarkdownDialog(QString title,
                                     std::function<QFuture<QString>()> loader) override;
    QFuture<void> showLicensesPage() override;

    void queueGuideTap(std::string assetPath) { m_taps.push_back(std::move(assetPath)); }

    std::vector<std::string> calls;

private:
    std::deque<std::string> m_taps;
};

} // namespace tavrel::testing
