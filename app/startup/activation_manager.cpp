/*
 * Joins the program to the open-file channel through one manager per process. Constructing it
 * installs a channel handler that passes each pushed text to the callback set with setHandler,
 * while getActivationFilePath calls the other way and turns an answer, an error or silence into a
 * plain path. Call initialize before instance, and shutdown while the channel still lives, because
 * the destructor uses the channel.
 */
#include "app/startup/activation_manager.h"

#include "app/startup/method_channel.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace tavrel {

namespace {

std::unique_ptr<ActivationManager> &singleInstance()
{
    static std::unique_ptr<ActivationManager> instance;
    return instance;
}

} // namespace

ActivationManager::ActivationManager(QStringList arguments, MethodChannel &channel)
    : m_arguments(std::move(arguments)), m_channel(channel)
{
    // Only a text is a path; any other call is answered and ignored.
    m_channel.setMethodCallHandler(
        MethodChannel::Side::program, [this](const QString &, const QVariant &argument) {
            if (argument.typeId() == QMetaType::QString)
                handleRuntimeActivation(argument.toString().toStdString());
            return QVariant();
        });
}

ActivationManager::~ActivationManager()
{
    // The installed handler captures this, so leaving it on the channel would let a later push
    // call a destroyed manager.
    m_channel.setMethodCallHandler(MethodChannel::Side::program, {});
}

ActivationManager &ActivationManager::initialize(QStringList arguments, MethodChannel &channel)
{
    // The old manager must go before the new one is built: its destructor clears the program
    // side's handler, and would otherwise remove the one the new manager has just registered.
    singleInstance().reset();
    singleInstance() = std::make_unique<ActivationManager>(std::move(arguments), channel);
    return *singleInstance();
}

ActivationManager &ActivationManager::instance()
{
    if (!singleInstance())
        throw std::logic_error("Ensure ActivationMangager.initialize() has been called before "
                               "accessing the instance property");
    return *singleInstance();
}

bool ActivationManager::isInitialized()
{
    return bool(singleInstance());
}

void ActivationManager::shutdown()
{
    singleInstance().reset();
}

void ActivationManager::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void ActivationManager::handleRuntimeActivation(const std::string &path)
{
    if (m_handler)
        m_handler(path);
}

QFuture<QString> ActivationManager::getActivationFilePath(std::chrono::milliseconds timeout)
{
    // Shared because QPromise cannot be copied, while both slots below hold a copy of settle.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> result = promise->future();
    // Whichever comes first, the answer or the time-out, settles it; the other finds it done.
    auto settle = [promise](const QString &path) {
        if (promise->future().isFinished())
            return;
        promise->addResult(path);
        promise->finish();
    };
    // Not a child of the channel: the time-out must fire even when the channel's thread is stuck.
    auto *watcher = new QFutureWatcher<QVariant>();
    auto *timer = new QTimer(watcher);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, watcher, [watcher, settle] {
        settle(QString());
        watcher->deleteLater();
    });
    // Connected before setFuture, so that even a future that is already finished is noticed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, settle] {
        QString path;
        try {
            QFuture<QVariant> answered = watcher->future();
            // Rethrows the channel's error.
            answered.waitForFinished();
            // A call dropped with its channel finishes as cancelled, without a result to read. An
            // answer that is not a text leaves the path empty.
            if (answered.resultCount() > 0 && answered.result().typeId() == QMetaType::QString)
                path = answered.result().toString();
        } catch (...) {
            // A failed call means no launch file.
        }
        settle(path);
        // Takes the timer along as its child, so no time-out is left behind after an answer.
        watcher->deleteLater();
    });
    watcher->setFuture(
        m_channel.invokeMethod(MethodChannel::Side::program, QStringLiteral("getFilename")));
    timer->start(timeout);
    return result;
}

} // namespace tavrel
