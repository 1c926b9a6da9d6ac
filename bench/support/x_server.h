#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tavrel::bench {

// An Xvfb server of one screen with the openbox window manager on it, for children that paint
// on a real X display; display() is empty when Xvfb is not installed or did not start.
class XServer
{
public:
    explicit XServer(const QString &screen = QStringLiteral("3840x2160x24"))
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        // -displayfd picks a free display and prints its number once the server listens.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"), screen,
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        QElapsedTimer waited;
        waited.start();
        QByteArray number;
        while (!number.contains('\n') && waited.elapsed() < 10000) {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return;
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), m_display);
            m_windowManager.setProcessEnvironment(environment);
            m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            m_windowManager.waitForStarted(10000);
            // Settles before the first program maps a window.
            m_windowManager.waitForFinished(500);
        }
    }

    ~XServer()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

} // namespace tavrel::bench
