#pragma once

#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/image_types.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <deque>
#include <functional>
#include <optional>
#include <variant>

namespace tavrel {

// The output of an image compressor: results that nobody waits for, and errors. One listener at
// a time; what arrives while nobody listens waits until a listener comes. Events are delivered on
// the thread of the feed, always from the event loop, never inside listen() or the call that
// added them.
class ImageOutputFeed final : public QObject
{
    Q_OBJECT

public:
    struct Listener
    {
        std::function<void(const ImageResult &)> onResult;
        std::function<void(const ImageCompressorError &)> onError;
        std::function<void()> onDone; // the feed was closed; nothing follows
    };

    explicit ImageOutputFeed(QObject *parent = nullptr);
    ~ImageOutputFeed() override;

    // Throws std::logic_error when a listener is already there.
    void listen(Listener listener);
    // The listener leaves; later events wait for the next one.
    void cancel();
    bool hasListener() const { return m_listener.has_value(); }
    bool isClosed() const { return m_closed; }

    void add(ImageResult result);
    void addError(ImageCompressorError error);
    // Ends the feed. With a listener, the future finishes once it has received the end; without
    // one it is finished at once.
    QFuture<void> close();

private:
    struct Done
    {
    };
    using Event = std::variant<ImageResult, ImageCompressorError, Done>;

    void push(Event event);
    void scheduleDelivery();
    void deliver();

    std::optional<Listener> m_listener;
    std::deque<Event> m_events;
    bool m_deliveryScheduled = false;
    bool m_closed = false;
    std::optional<QPromise<void>> m_closing;
};

} // namespace tavrel
