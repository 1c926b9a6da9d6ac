#pragma once

#include "core/async/reply_finished.h"
#include "core/async/transfer_watch.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavrel {

// A manifest is a few hundred bytes; anything near this is not one.
inline constexpr std::int64_t kUpdateManifestByteLimit = std::int64_t(1) << 20;
// No installer package of ours comes near this, whatever its manifest declares.
inline constexpr std::int64_t kUpdatePackageByteCap = std::int64_t(1) << 30;

// Same scheme, host and port, the scheme's default port filled in where none is given.
bool isSameOrigin(const QUrl &a, const QUrl &b);

// One GET to the update server whose body is handed over piece by piece as it arrives, never
// more than byteLimit in all and never held whole. A redirect is followed only within the
// origin; one elsewhere, a body beyond the limit or a piece the receiver cannot take ends the
// transfer at once, and so does a server that goes silent or trickles (the inactivity limits).
// Lives on the UI thread; `co_await transfer` waits for its end without blocking it.
class UpdateTransfer final
{
public:
    // Takes a piece; an error text stops the transfer with that failure.
    using PieceReceiver = std::function<QString(const QByteArray &piece)>;
    // False while the receiver holds as much as it may: reading pauses (the network holds the
    // sender back) and is tried again shortly. The last piece is handed over regardless.
    using RoomCheck = std::function<bool()>;

    UpdateTransfer(QNetworkAccessManager &network, QNetworkRequest request, QUrl origin,
                   std::int64_t byteLimit, TransferInactivityLimits inactivity,
                   PieceReceiver receive, RoomCheck hasRoom = {});
    ~UpdateTransfer();
    UpdateTransfer(const UpdateTransfer &) = delete;
    UpdateTransfer &operator=(const UpdateTransfer &) = delete;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    // Once it ended: none when the whole body arrived (an HTTP error status included, as the
    // server sent it), else why it did not.
    std::optional<std::string> await_resume();

private:
    enum class Room { respected, ignored };
    void takeAvailable(Room room);
    void fail(std::string reason);

    struct ReplyDeleter
    {
        void operator()(QNetworkReply *reply) const;
    };

    std::unique_ptr<QNetworkReply, ReplyDeleter> m_reply;
    TransferInactivityLimits m_inactivity;
    std::unique_ptr<TransferWatch> m_watch;
    QUrl m_origin;
    std::int64_t m_byteLimit;
    std::int64_t m_received = 0;
    PieceReceiver m_receive;
    RoomCheck m_hasRoom;
    QTimer m_retry;
    std::optional<std::string> m_failure;
    // After the reply: it goes first and cuts its connection while the reply is alive.
    std::optional<ReplyFinished> m_finished;
};

} // namespace tavrel
