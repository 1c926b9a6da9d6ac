#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavrel {

class MethodChannel;

inline constexpr const char *kOpenFileChannelName = "com.mordane.tavrel/openfile";

// The program's end of the files opened from the desktop: keeps the launch arguments, answers
// the runner's pushes on the open-file channel by calling the installed handler, and asks the
// runner for the file that launched the application.
class ActivationManager final
{
public:
    using Handler = std::function<void(const std::string &path)>;

    // Registers the program's handler on the channel. The channel outlives the manager.
    ActivationManager(QStringList arguments, MethodChannel &channel);
    ~ActivationManager();
    ActivationManager(const ActivationManager &) = delete;
    ActivationManager &operator=(const ActivationManager &) = delete;

    // Creates the single instance (replacing an earlier one) and gives it.
    static ActivationManager &initialize(QStringList arguments, MethodChannel &channel);
    // Throws std::logic_error before initialize.
    static ActivationManager &instance();
    static bool isInitialized();
    // Drops the single instance (the end of the process, and tests).
    static void shutdown();

    const QStringList &arguments() const { return m_arguments; }

    // Replaces the handler for files opened while running.
    void setHandler(Handler handler);
    // Gives the path to the handler; dropped when none is installed.
    void handleRuntimeActivation(const std::string &path);

    // The path of the file that launched the application, asked of the runner; "" when there
    // is none, the runner does not answer within the time-out, or the channel fails.
    QFuture<QString>
    getActivationFilePath(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

private:
    QStringList m_arguments;
    MethodChannel &m_channel;
    Handler m_handler;
};

} // namespace tavrel
