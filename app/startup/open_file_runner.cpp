/*
 * Works in two phases: until the program's first call, an accepted path is only buffered; from
 * then on each one is pushed over the channel. The switch is made by the handler that answers that
 * call and is never reversed.
 */
#include "app/startup/open_file_runner.h"

#include "app/startup/method_channel.h"

namespace tavrel {

namespace {

const QString kShowFileMarker = QStringLiteral(".tavrel");

} // namespace

bool isShowFilePath(const QString &path)
{
    return path.contains(kShowFileMarker, Qt::CaseSensitive);
}

OpenFileRunner::OpenFileRunner(MethodChannel &channel) : m_channel(channel)
{
    m_channel.setMethodCallHandler(MethodChannel::Side::runner,
                                   [this](const QString &, const QVariant &) {
                                       // With nothing buffered the answer is an empty text. The
                                       // buffer is not cleared, so a repeated call gets the same
                                       // path.
                                       const QVariant answer(m_filenameBuffer);
                                       m_passedInitialFilePath = true;
                                       return answer;
                                   });
}

OpenFileRunner::~OpenFileRunner()
{
    m_channel.setMethodCallHandler(MethodChannel::Side::runner, {});
}

bool OpenFileRunner::openFile(const QString &path)
{
    if (!isShowFilePath(path))
        return false;
    if (!m_passedInitialFilePath) {
        m_filenameBuffer = path;
        return true;
    }
    // Nobody waits for the answer.
    m_channel.invokeMethod(MethodChannel::Side::runner, m_channel.name(), path);
    return true;
}

bool OpenFileRunner::openLaunchArguments(const QStringList &arguments)
{
    // Searched from the end: "a.tavrel b.tavrel -x" opens b.tavrel and leaves a.tavrel unopened.
    for (auto it = arguments.crbegin(); it != arguments.crend(); ++it) {
        if (isShowFilePath(*it))
            return openFile(*it);
    }
    return false;
}

} // namespace tavrel
