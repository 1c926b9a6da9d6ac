/*
 * Ties the channel, the runner and the manager together, so that files from this launch and from
 * later processes take the same route through the runner.
 */
#include "app/startup/desktop_activation.h"

#include "app/startup/activation_manager.h"
#include "app/startup/single_instance.h"

namespace tavrel {

DesktopActivation::DesktopActivation(const QStringList &launchArguments, SingleInstance *instance)
    : m_channel(QString::fromLatin1(kOpenFileChannelName)), m_runner(m_channel)
{
    // Nothing has asked for the launch file yet, so this path is buffered instead of pushed.
    m_runner.openLaunchArguments(launchArguments);
    if (instance) {
        m_forwarded = QObject::connect(instance, &SingleInstance::argumentsReceived, &m_channel,
                                       [this](const QStringList &arguments, const QString &) {
                                           m_runner.openLaunchArguments(arguments);
                                       });
    }
    m_manager = &ActivationManager::initialize(launchArguments, m_channel);
}

DesktopActivation::~DesktopActivation()
{
    QObject::disconnect(m_forwarded);
    // Must happen here in the body: the manager's destructor still uses m_channel, which is
    // destroyed afterwards.
    ActivationManager::shutdown();
}

} // namespace tavrel
