/*
 * Restores, raises and activates a window, and does so whenever a later process hands over
 * arguments that include a show file path.
 */
#include "app/window_activation.h"

#include "app/startup/open_file_runner.h"
#include "app/startup/single_instance.h"

#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace tavrel {

void bringWindowForward(QWidget &window, const QString &activationToken)
{
    // Qt's Wayland plugin activates with the token it finds here, then clears it.
    if (!activationToken.isEmpty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    const Qt::WindowStates states = window.windowState();
    // Only the minimised bit is cleared, so a window that was maximised before it was minimised
    // comes back maximised.
    if (states & Qt::WindowMinimized)
        window.setWindowState((states & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

void bringForwardOnHandOver(SingleInstance &instance, QWidget &window)
{
    // The window is the connection's context object, so Qt drops the connection when it is
    // destroyed and the captured reference is not used afterwards.
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window,
                     [&window](const QStringList &arguments, const QString &activationToken) {
                         if (std::ranges::any_of(arguments, isShowFilePath))
                             bringWindowForward(window, activationToken);
                     });
}

} // namespace tavrel
