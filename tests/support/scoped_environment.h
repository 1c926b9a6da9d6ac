#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tavrel::testing {

// Sets or unsets one environment variable for its lifetime, then restores what was there.
class ScopedEnvironment final
{
public:
    // A null value unsets the variable; an empty one sets it empty.
    ScopedEnvironment(const char *name, const char *value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QByteArray(value));
        else
            qunsetenv(name);
    }
    ScopedEnvironment(const char *name, const QByteArray &value)
        : ScopedEnvironment(name, value.isNull() ? nullptr : value.constData())
    {}
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace tavrel::testing
