/*
 * Delivers a call in two queued turns of the channel's event loop: the first finds and runs the
 * opposite side's handler, the second settles the caller's future. The thread the channel lives in
 * must therefore run an event loop, or no call is ever answered.
 */
#include "app/startup/method_channel.h"

#include <QMetaObject>
#include <QPromise>

#include <exception>
#include <utility>

namespace tavrel {

MethodChannel::MethodChannel(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name))
{}

void MethodChannel::setMethodCallHandler(Side side, Handler handler)
{
    std::shared_ptr<Handler> installed =
        handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
    (side == Side::runner ? m_runnerHandler : m_programHandler) = std::move(installed);
}

QFuture<QVariant> MethodChannel::invokeMethod(Side from, const QString &method,
                                              const QVariant &argument)
{
    // Owned by the queued calls alone. If the channel is destroyed before they run, the promise
    // goes with them and the future ends cancelled.
    auto promise = std::make_shared<QPromise<QVariant>>();
    QFuture<QVariant> future = promise->future();
    promise->start();
    // The handler is looked up when the call arrives, as a message would find it.
    QMetaObject::invokeMethod(
        this,
        [this, from, method, argument, promise] {
            // The side names the caller, so the other side's handler is taken. This copy keeps it
            // alive even if it replaces or removes itself while running.
            const std::shared_ptr<Handler> handler =
                from == Side::runner ? m_programHandler : m_runnerHandler;
            std::exception_ptr error;
            QVariant answer;
            if (!handler) {
                error = std::make_exception_ptr(
                    MissingMethodHandlerError("No handler for " + method.toStdString() +
                                              " on channel " + m_name.toStdString()));
            } else {
                try {
                    answer = (*handler)(method, argument);
                } catch (...) {
                    // Kept for the future, since an exception must not escape into Qt's event
                    // loop.
                    error = std::current_exception();
                }
            }
            // The answer travels back on a turn of its own.
            QMetaObject::invokeMethod(
                this,
                [promise, answer, error] {
                    if (error)
                        promise->setException(error);
                    else
                        promise->addResult(answer);
                    promise->finish();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return future;
}

} // namespace tavrel
