/*
 * Answers the document dialogs without any window: each call is recorded and returns a finished
 * future, and the help dialog first plays one queued tap.
 */
#include "support/scripted_document_dialogs.h"

namespace tavrel::testing {

QFuture<void>
ScriptedDocumentDialogs::showHelpDialog(std::function<void(const std::string &assetPath)> openGuide)
{
    calls.push_back("help");
    if (!m_taps.empty()) {
        const std::string asset = m_taps.front();
        // Removed before the callback runs, so an openGuide that shows the help again gets the
        // next tap.
        m_taps.pop_front();
        if (openGuide)
            openGuide(asset);
    }
    return QtFuture::makeReadyFuture();
}

QFuture<void> ScriptedDocumentDialogs::showMarkdownDialog(QString title,
                                                          std::function<QFuture<QString>()>)
{
    calls.push_back("markdown:" + title.toStdString());
    return QtFuture::makeReadyFuture();
}

QFuture<void> ScriptedDocumentDialogs::showLicensesPage()
{
    calls.push_back("licenses");
    return QtFuture::makeReadyFuture();
}

} // namespace tavrel::testing
