/*
 * Queues results, errors and a final end event, and hands them in order to one listener at a time.
 * Delivery runs from the event loop, not inside add() or close(), and events wait while nobody
 * listens. After close() new events are dropped.
 */
#include "core/image_compressor/image_output_feed.h"

#include <QMetaObject>

#include <stdexcept>

namespace tavrel {

ImageOutputFeed::ImageOutputFeed(QObject *parent) : QObject(parent) {}

ImageOutputFeed::~ImageOutputFeed()
{
    if (m_closing)
        m_closing->finish();
}

void ImageOutputFeed::listen(Listener listener)
{
    if (m_listener)
        throw std::logic_error("The image compressor's output already has a listener.");
    m_listener = std::move(listener);
    if (!m_events.empty())
        scheduleDelivery();
}

void ImageOutputFeed::cancel()
{
    // Events still queued are kept for a later listener.
    m_listener.reset();
    // Nobody is left to receive the end.
    if (m_closing) {
        m_closing->finish();
        m_closing.reset();
    }
}

void ImageOutputFeed::add(ImageResult result)
{
    push(std::move(result));
}

void ImageOutputFeed::addError(ImageCompressorError error)
{
    push(std::move(error));
}

QFuture<void> ImageOutputFeed::close()
{
    if (m_closing)
        return m_closing->future();
    QPromise<void> closing;
    closing.start();
    if (!m_closed) {
        m_closed = true;
        // Without a listener the end waits in the feed like any other event.
        m_events.push_back(Done{});
        if (m_listener) {
            m_closing.emplace(std::move(closing));
            scheduleDelivery();
            return m_closing->future();
        }
    }
    // Reached without a listener, or when the feed was closed earlier and no listener is still
    // owed the end; there is nothing to wait for.
    closing.finish();
    return closing.future();
}

void ImageOutputFeed::push(Event event)
{
    if (m_closed)
        return;
    m_events.push_back(std::move(event));
    if (m_listener)
        scheduleDelivery();
}

void ImageOutputFeed::scheduleDelivery()
{
    if (m_deliveryScheduled)
        return;
    // One queued call empties the whole queue, so events added before it runs need no call of
    // their own.
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

void ImageOutputFeed::deliver()
{
    m_deliveryScheduled = false;
    // A callback may cancel the listener or listen anew; check before each event.
    while (m_listener && !m_events.empty()) {
        Event event = std::move(m_events.front());
        m_events.pop_front();
        // A copy, because the callback may call cancel(), which destroys the stored listener while
        // it is running.
        const Listener listener = *m_listener;
        if (const auto *result = std::get_if<ImageResult>(&event)) {
            if (listener.onResult)
                listener.onResult(*result);
        } else if (const auto *error = std::get_if<ImageCompressorError>(&event)) {
            if (listener.onError)
                listener.onError(*error);
        } else {
            // Dropped before onDone, so that the callback may call listen() again without the
            // throw.
            m_listener.reset();
            if (listener.onDone)
                listener.onDone();
            if (m_closing) {
                m_closing->finish();
                m_closing.reset();
            }
        }
    }
}

} // namespace tavrel
