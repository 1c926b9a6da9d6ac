/*
 * Builds a folder tree under one temporary root and an environment that points the usual per-user
 * variables at it. The tree lasts as long as the object, so a process started with environment()
 * must end before the sandbox is destroyed.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace tavrel::testing {

// Per-user folders of the processes a test starts, apart from the user's.
class ProcessSandbox
{
public:
    ProcessSandbox()
    {
        for (const char *name : {"runtime", "tmp", "home", "state", "data", "config", "cache"})
            QDir().mkpath(m_root.path() + "/" + name);
        // mkpath leaves the mode to the umask, while the XDG rules ask for a runtime folder open
        // to its owner alone (0700).
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString root() const { return m_root.path(); }
    QString runtime() const { return m_root.path() + "/runtime"; }
    QProcessEnvironment environment() const
    {
        // Starting from the system's variables keeps PATH and DISPLAY for the child.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime());
        environment.insert("TMPDIR", m_root.path() + "/tmp");
        environment.insert("HOME", m_root.path() + "/home");
        environment.insert("XDG_STATE_HOME", m_root.path() + "/state");
        environment.insert("XDG_DATA_HOME", m_root.path() + "/data");
        environment.insert("XDG_CONFIG_HOME", m_root.path() + "/config");
        environment.insert("XDG_CACHE_HOME", m_root.path() + "/cache");
        return environment;
    }

private:
    QTemporaryDir m_root;
};

} // namespace tavrel::testing
