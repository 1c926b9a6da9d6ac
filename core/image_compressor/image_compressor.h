#pragma once

#include "core/image_compressor/compressor_messages.h"
#include "core/image_compressor/image_output_feed.h"
#include "core/image_compressor/image_types.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

class QThread;

namespace tavrel {

namespace compressor {
class Worker;
} // namespace compressor

// The image worker of one job (a photo import, a batch of headshots, a slide export). It keeps
// one background thread for the job and sends it requests that are answered in order, each reply
// carrying its request's id. Compression replies that nobody waits for go to outputStream().
//
// Lives on the UI thread; all calls come from there and every future finishes there. The job
// calls spinUp() first and spinDown() at its end (also on its error paths); a compressor is not
// reused after spinDown().
class ImageCompressor final : public QObject
{
    Q_OBJECT

public:
    explicit ImageCompressor(QObject *parent = nullptr);
    // Stops a worker that was not spun down, waiting for the request in hand.
    ~ImageCompressor() override;

    // Starts the worker; finishes when it runs. Requests sent meanwhile are held and handled in
    // order. Throws std::logic_error when called twice.
    QFuture<void> spinUp();
    // Stops the worker: the request in hand is finished and dropped, the rest are not handled,
    // and their waiting callers fail with ImageCompressorError. Then the output feed is closed;
    // with a listener the future finishes when it has received the end. A second call gives the
    // same future.
    QFuture<void> spinDown();

    bool isRunning() const { return m_isRunning; }
    int nextId() const { return m_nextId; }
    ImageOutputFeed &outputStream() { return *m_outputStreamController; }

    // Sends a compression request; the result goes to outputStream() unless a caller waits for
    // this id. Throws std::logic_error before spinUp() or after spinDown().
    void dispatchImageToCompressor(ImageSourceData source, const ImageOutputParameters &parameters);
    // The result of one compression request; fails with ImageCompressorError when the picture
    // cannot be scaled or encoded.
    QFuture<ImageResult> dispatchSingleImageToCompressor(ImageSourceData source,
                                                         const ImageOutputParameters &parameters);
    // Decodes file bytes (the format found from the content). A file that is no picture gives a
    // DecodeResult with success false.
    QFuture<DecodeResult> decodeImage(QByteArray bytes, const DecodeOptions &options = {});

private:
    enum class Phase { created, starting, running, stopping, stopped };

    void requireAcceptingRequests() const;
    void send(compressor::Message message);
    void handleMessageFromIsolate(const compressor::ResultMessage &message);
    void failPendingCallers(const std::string &reason);
    void finishSpinDown();

    std::unique_ptr<QThread> m_isolate;
    compressor::Worker *m_worker = nullptr; // lives on m_isolate; deleted when it finishes
    std::shared_ptr<std::atomic_bool> m_killed;
    bool m_isRunning = false;
    int m_nextId = 0;
    ImageOutputFeed *m_outputStreamController;
    std::map<int, QPromise<ImageResult>> m_pendingCompressions;
    std::map<int, QPromise<DecodeResult>> m_pendingDecodes;

    Phase m_phase = Phase::created;
    std::optional<QPromise<void>> m_spinningUp;
    std::optional<QPromise<void>> m_spinningDown;
    QFuture<void> m_spinDownFuture;
};

} // namespace tavrel
