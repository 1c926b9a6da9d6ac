#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

class MethodChannel;

// The executable's half of the open-file channel: holds the show file that launched the
// application until the program asks for it, then pushes every further file to the program.
class OpenFileRunner final
{
public:
    // Answers every call on the channel with the buffered path. The channel outlives the runner.
    explicit OpenFileRunner(MethodChannel &channel);
    ~OpenFileRunner();
    OpenFileRunner(const OpenFileRunner &) = delete;
    OpenFileRunner &operator=(const OpenFileRunner &) = delete;

    // A path without ".tavrel" (compared case-sensitively) is refused. Before the program has
    // asked, it replaces the buffered path; afterwards it is pushed to the program at once.
    bool openFile(const QString &path);

    // One launch's arguments (of this process or one forwarded by a second): the last one
    // containing ".tavrel" is opened. False when none is.
    bool openLaunchArguments(const QStringList &arguments);

    const QString &filenameBuffer() const { return m_filenameBuffer; }
    bool passedInitialFilePath() const { return m_passedInitialFilePath; }

private:
    MethodChannel &m_channel;
    QString m_filenameBuffer;
    bool m_passedInitialFilePath = false;
};

// True when the path names a show file as the desktop hands it over.
bool isShowFilePath(const QString &path);

} // namespace tavrel
