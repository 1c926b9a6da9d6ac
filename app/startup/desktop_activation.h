#pragma once

#include "app/startup/method_channel.h"
#include "app/startup/open_file_runner.h"

#include <QMetaObject>
#include <QStringList>

namespace tavrel {

class ActivationManager;
class SingleInstance;

// The open-file channel with both its ends for the life of the program: the runner fed by this
// process's launch arguments and by those later processes forward, and the activation manager
// as the single instance.
class DesktopActivation final
{
public:
    // instance may be null (no later processes are heard).
    DesktopActivation(const QStringList &launchArguments, SingleInstance *instance);
    ~DesktopActivation();
    DesktopActivation(const DesktopActivation &) = delete;
    DesktopActivation &operator=(const DesktopActivation &) = delete;

    ActivationManager &manager() const { return *m_manager; }
    OpenFileRunner &runner() { return m_runner; }

private:
    MethodChannel m_channel;
    OpenFileRunner m_runner;
    ActivationManager *m_manager = nullptr;
    QMetaObject::Connection m_forwarded;
};

} // namespace tavrel
