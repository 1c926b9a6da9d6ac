#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tavrel {

// A call that found no handler at the other end.
class MissingMethodHandlerError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A named channel between the runner and the program inside one process. Each end installs a
// handler for the calls of the other end; calls and their answers are delivered on later turns
// of the event loop, never inside the caller, as they would be across a real engine boundary.
class MethodChannel final : public QObject
{
    Q_OBJECT

public:
    enum class Side { runner, program };
    // The answer to one call: a value, or nothing when the call needs none.
    using Handler = std::function<QVariant(const QString &method, const QVariant &argument)>;

    explicit MethodChannel(QString name, QObject *parent = nullptr);

    const QString &name() const { return m_name; }

    // Replaces the side's handler; an empty one removes it.
    void setMethodCallHandler(Side side, Handler handler);

    // Calls the other side's handler with the method and argument. The future fails with
    // MissingMethodHandlerError when that side has none, or with the handler's exception.
    QFuture<QVariant> invokeMethod(Side from, const QString &method, const QVariant &argument = {});

private:
    QString m_name;
    std::shared_ptr<Handler> m_runnerHandler;
    std::shared_ptr<Handler> m_programHandler;
};

} // namespace tavrel
