/*
 * Runs picture work on one background thread and brings each answer back to its caller. A request
 * takes an id and goes to the worker as a queued call; the reply returns as a queued signal and is
 * matched by id to a waiting promise, or, for a compression nobody waits for, passed to the output
 * feed. The ids, the pending maps and the phase are used on this object's thread alone and need no
 * lock, while the kill flag is shared with the worker and so is atomic. The phase moves from
 * created through starting and running to stopping and stopped, and requests are accepted only
 * while starting or running.
 */
#include "core/image_compressor/image_compressor.h"

#include <QMetaObject>
#include <QThread>

#include <stdexcept>

// A queued signal copies its argument into an event, which needs a type known to Qt's meta-object
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tavrel::compressor::ResultMessage)

namespace tavrel {
namespace compressor {

// The worker's end of the channel. Requests arrive as queued calls on its thread, one at a time
// in the order sent; each is answered with one reply.
class Worker final : public QObject
{
    Q_OBJECT

public:
    explicit Worker(std::shared_ptr<std::atomic_bool> killed) : m_killed(std::move(killed)) {}

    void handle(const Message &message)
    {
        // A killed worker skips what is still queued.
        if (m_killed->load())
            return;
        ResultMessage reply = handleWorkerMessage(message);
        // Read again because the kill may arrive while the request is being worked on; its reply
        // is then dropped here.
        if (!m_killed->load())
            emit replied(reply);
    }

signals:
    void replied(const tavrel::compressor::ResultMessage &message);

private:
    // Shared ownership keeps the flag valid for the worker and the compressor, whichever goes
    // first.
    std::shared_ptr<std::atomic_bool> m_killed;
};

} // namespace compressor

namespace {

// setException() stores the error for the caller's future to rethrow; finish() then lets the
// continuations waiting on that future run.
template <class T> void failPromise(QPromise<T> &promise, const std::string &message)
{
    promise.setException(std::make_exception_ptr(ImageCompressorError(message)));
    promise.finish();
}

} // namespace

ImageCompressor::ImageCompressor(QObject *parent)
    : QObject(parent), m_killed(std::make_shared<std::atomic_bool>(false)),
      m_outputStreamController(new ImageOutputFeed(this))
{
    qRegisterMetaType<compressor::ResultMessage>();
}

ImageCompressor::~ImageCompressor()
{
    // Callers are failed first, since no reply can reach them once this object is gone.
    failPendingCallers("The image compressor was destroyed before it answered.");
    if (m_isolate && m_isolate->isRunning()) {
        // Set before quit(), so that wait() lasts at most for the request in hand and not for
        // those queued behind it.
        m_killed->store(true);
        m_isolate->quit();
        m_isolate->wait();
    }
    // The queued handlers that would finish these futures cannot run any more, and a promise
    // destroyed unfinished would cancel its future instead.
    if (m_spinningUp)
        m_spinningUp->finish();
    if (m_spinningDown)
        m_spinningDown->finish();
}

QFuture<void> ImageCompressor::spinUp()
{
    if (m_phase != Phase::created)
        throw std::logic_error("An image compressor is spun up only once.");
    m_phase = Phase::starting;
    m_spinningUp.emplace();
    m_spinningUp->start();
    QFuture<void> started = m_spinningUp->future();

    m_isolate = std::make_unique<QThread>();
    m_isolate->setObjectName(QStringLiteral("ImageCompressor"));
    m_worker = new compressor::Worker(m_killed);
    m_worker->moveToThread(m_isolate.get());
    // Deletes the worker on its own thread: Qt still carries out deferred deletions when a thread
    // reports that it finished.
    connect(m_isolate.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    // The queued connection brings replies over to this object's thread, where the pending maps
    // may be changed.
    connect(m_worker, &compressor::Worker::replied, this,
            &ImageCompressor::handleMessageFromIsolate, Qt::QueuedConnection);
    connect(
        m_isolate.get(), &QThread::started, this,
        [this] {
            // spinDown() may have been called before this queued handler ran. The phase is then
            // stopping and must not go back to running, and the promise below is already finished
            // and gone.
            if (m_phase == Phase::starting)
                m_phase = Phase::running;
            m_isRunning = m_phase == Phase::running;
            if (m_spinningUp) {
                m_spinningUp->finish();
                m_spinningUp.reset();
            }
        },
        Qt::QueuedConnection);
    connect(m_isolate.get(), &QThread::finished, this, &ImageCompressor::finishSpinDown,
            Qt::QueuedConnection);
    // Started last, so that every connection is in place before the thread sends its first signal.
    m_isolate->start();
    return started;
}

QFuture<void> ImageCompressor::spinDown()
{
    if (m_phase == Phase::stopping || m_phase == Phase::stopped)
        return m_spinDownFuture;
    // Without a spinUp() there is no thread whose finished signal could lead to finishSpinDown(),
    // so that call is queued directly further down.
    const bool hadWorker = m_phase != Phase::created;
    m_phase = Phase::stopping;
    m_spinningDown.emplace();
    m_spinningDown->start();
    m_spinDownFuture = m_spinningDown->future();

    // Killing: what is queued is skipped and no reply comes back any more.
    m_killed->store(true);
    if (m_worker)
        disconnect(m_worker, nullptr, this, nullptr);
    // Failing a promise can run its caller's continuation at once. The phase is already stopping,
    // so a new request sent from there is refused.
    failPendingCallers("The image compressor was stopped before it answered.");
    if (m_spinningUp) {
        m_spinningUp->finish();
        m_spinningUp.reset();
    }
    if (hadWorker)
        m_isolate->quit(); // finishSpinDown follows once the thread has ended
    else
        QMetaObject::invokeMethod(this, &ImageCompressor::finishSpinDown, Qt::QueuedConnection);
    return m_spinDownFuture;
}

void ImageCompressor::finishSpinDown()
{
    // The thread's finished signal leads here; it counts only when spinDown() asked for the stop.
    if (m_phase != Phase::stopping)
        return;
    m_worker = nullptr;
    // The feed's future finishes at once without a listener, otherwise when the listener has
    // received the end or is cancelled. Until then the phase stays stopping, and isRunning() keeps
    // the value it had.
    m_outputStreamController->close().then(this, [this] {
        m_phase = Phase::stopped;
        m_isRunning = false;
        if (m_spinningDown) {
            m_spinningDown->finish();
            m_spinningDown.reset();
        }
    });
}

// Requests are allowed while still starting, because queued calls wait in the worker's event queue
// until its thread handles events.
void ImageCompressor::requireAcceptingRequests() const
{
    if (m_phase != Phase::starting && m_phase != Phase::running)
        throw std::logic_error(m_phase == Phase::created
                                   ? "The image compressor has not been spun up."
                                   : "The image compressor has been spun down.");
}

void ImageCompressor::send(compressor::Message message)
{
    // Copied to a local so that the lambda, which runs on the worker's thread, does not read this
    // object's members.
    compressor::Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, message = std::move(message)] { worker->handle(message); },
        Qt::QueuedConnection);
}

void ImageCompressor::dispatchImageToCompressor(ImageSourceData source,
                                                const ImageOutputParameters &parameters)
{
    requireAcceptingRequests();
    compressor::Message message;
    message.jobType = compressor::JobType::compression;
    // dispatchSingleImageToCompressor() has already registered its promise under this value. With
    // m_nextId at 7, the promise waits under 7, the message takes 7 and the counter moves to 8, so
    // nothing may take an id between the two steps.
    message.id = m_nextId++;
    message.bytes = std::move(source.bytes);
    message.width = source.width;
    message.height = source.height;
    message.quality = parameters.quality;
    message.tag = std::move(source.tag);
    message.targetWidth = parameters.size.width;
    message.targetHeight = parameters.size.height;
    message.interpolation = codec::resamplingFor(parameters.interpolation);
    message.imageType = parameters.imageType;
    send(std::move(message));
}

QFuture<ImageResult>
ImageCompressor::dispatchSingleImageToCompressor(ImageSourceData source,
                                                 const ImageOutputParameters &parameters)
{
    requireAcceptingRequests();
    // Registered under the id that the dispatch is about to take.
    const int id = m_nextId;
    auto [entry, inserted] = m_pendingCompressions.try_emplace(id);
    entry->second.start();
    QFuture<ImageResult> result = entry->second.future();
    dispatchImageToCompressor(std::move(source), parameters);
    return result;
}

QFuture<DecodeResult> ImageCompressor::decodeImage(QByteArray bytes, const DecodeOptions &options)
{
    requireAcceptingRequests();
    const int id = m_nextId;
    auto [entry, inserted] = m_pendingDecodes.try_emplace(id);
    entry->second.start();
    QFuture<DecodeResult> result = entry->second.future();

    compressor::Message message;
    message.jobType = compressor::JobType::decoding;
    message.id = id;
    message.bytes = std::move(bytes);
    message.width = 0;
    message.height = 0;
    message.quality = 100;
    message.interpolation = codec::Resampling::average;
    message.decodeOptions = options;
    // Decodes and compressions draw from the same counter, so an id is found in at most one of the
    // two pending maps.
    ++m_nextId;
    send(std::move(message));
    return result;
}

void ImageCompressor::handleMessageFromIsolate(const compressor::ResultMessage &message)
{
    // A reply already queued when the worker was killed is dropped with it.
    if (m_phase == Phase::stopping || m_phase == Phase::stopped)
        return;
    if (const auto *compressed = std::get_if<compressor::CompressionResultMessage>(&message)) {
        ImageResult result{compressed->bytes, compressed->tag};
        if (auto pending = m_pendingCompressions.find(compressed->id);
            pending != m_pendingCompressions.end()) {
            // The promise is moved out and its entry erased before it finishes, because the
            // caller's continuation may run right then and change the map by sending a request or
            // stopping the compressor.
            QPromise<ImageResult> promise = std::move(pending->second);
            m_pendingCompressions.erase(pending);
            promise.addResult(std::move(result));
            promise.finish();
        } else {
            m_outputStreamController->add(std::move(result));
        }
    } else if (const auto *decoded = std::get_if<compressor::DecodingResultMessage>(&message)) {
        // A decoding reply without a waiting caller is dropped; the feed carries compression
        // results and errors only.
        if (auto pending = m_pendingDecodes.find(decoded->id); pending != m_pendingDecodes.end()) {
            QPromise<DecodeResult> promise = std::move(pending->second);
            m_pendingDecodes.erase(pending);
            promise.addResult(DecodeResult{decoded->success, decoded->width, decoded->height,
                                           decoded->bytes, decoded->originalWidth,
                                           decoded->originalHeight});
            promise.finish();
        }
    } else if (const auto *failed = std::get_if<compressor::FailureResultMessage>(&message)) {
        // A failure is matched by id alone: first among the compressions, then among the decodes,
        // and with no match it goes to the feed's listener as an error.
        if (auto pending = m_pendingCompressions.find(failed->id);
            pending != m_pendingCompressions.end()) {
            QPromise<ImageResult> promise = std::move(pending->second);
            m_pendingCompressions.erase(pending);
            failPromise(promise, failed->message);
        } else if (auto decode = m_pendingDecodes.find(failed->id);
                   decode != m_pendingDecodes.end()) {
            QPromise<DecodeResult> promise = std::move(decode->second);
            m_pendingDecodes.erase(decode);
            failPromise(promise, failed->message);
        } else {
            m_outputStreamController->addError(ImageCompressorError(failed->message));
        }
    }
}

void ImageCompressor::failPendingCallers(const std::string &reason)
{
    // Both maps are emptied before any promise fails, so that continuations running from the loops
    // below cannot disturb the iteration. The clear() calls are needed because a moved-from map is
    // not guaranteed to be empty.
    auto compressions = std::move(m_pendingCompressions);
    auto decodes = std::move(m_pendingDecodes);
    m_pendingCompressions.clear();
    m_pendingDecodes.clear();
    for (auto &[id, promise] : compressions)
        failPromise(promise, reason);
    for (auto &[id, promise] : decodes)
        failPromise(promise, reason);
}

} // namespace tavrel

#include "image_compressor.moc"
