/*
 * Asks one device for its record over UDP and reports at most once. The constructor sends the
 * datagram and starts a one-shot timer; until it fires, readReplies() only queues raw bytes.
 * finish() then drains and closes the socket and hands the queue to a background task, which runs
 * readProbeReply() on each reply, and the watcher brings the outcome back to m_onDone. An address
 * that is not IPv4, or a failed bind, ends the probe in the constructor: isDone() is then true and
 * m_onDone is not called.
 */
#include "app/lumeno/lumeno_probe.h"

#include "core/async/background_work.h"
#include "core/async/clock.h"

#include <QNetworkDatagram>
#include <QStringDecoder>
#include <QUdpSocket>

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace tavrel {

std::optional<LumenoDeviceModel> readProbeReply(const QByteArray &datagram,
                                                const std::string &probedAddress)
{
    if (datagram.isEmpty() || datagram.size() > kMaxProbeReplySize)
        return std::nullopt;
    // The JSON parser skips surrounding whitespace, so an object followed by a newline has to be
    // turned down here, by its last character.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(datagram);
    if (decoder.hasError() || !text.startsWith(u'{') || !text.endsWith(u'}'))
        return std::nullopt;
    try {
        const Json map = Json::parse(datagram.toStdString());
        if (!map.is_object())
            return std::nullopt;
        const auto key = map.find("validationKey");
        if (key == map.end() || !key->is_string() ||
            key->get<std::string>() != kLumenoValidationKey)
            return std::nullopt;
        LumenoDeviceModel device = LumenoDeviceModel::fromMap(map);
        if (device.port < 0 || device.port > 65535)
            return std::nullopt;
        device.ipAddress = probedAddress;
        return device;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

LumenoProbe::LumenoProbe(Clock &clock, const std::string &address, OnDone onDone, quint16 port)
    : m_address(address), m_host(QString::fromStdString(address)), m_onDone(std::move(onDone)),
      m_socket(std::make_unique<QUdpSocket>())
{
    if (m_host.protocol() != QAbstractSocket::IPv4Protocol ||
        !m_socket->bind(QHostAddress::AnyIPv4, 0)) {
        // The partial report stands; nothing to wait for.
        m_socket.reset();
        m_done = true;
        return;
    }
    QObject::connect(m_socket.get(), &QUdpSocket::readyRead, m_socket.get(),
                     [this] { readReplies(); });
    m_socket->writeDatagram(discoveryMagicBytes().data(),
                            static_cast<qint64>(discoveryMagicBytes().size()), m_host, port);
    m_timer = clock.startTimer(kLumenoProbeWindow, TimerMode::singleShot, [this] { finish(); });
}

// Defined here because the header only declares QUdpSocket, and unique_ptr needs the full type to
// delete it.
LumenoProbe::~LumenoProbe() = default;

void LumenoProbe::readReplies()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        // One byte past the limit keeps an oversized datagram recognisable after the cut: 9000
        // bytes arrive as 8193, still over 8192. It is read even so, or it would stay first in the
        // queue.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxProbeReplySize + 1);
        if (size > kMaxProbeReplySize || datagram.data().size() > kMaxProbeReplySize)
            continue;
        // Only the probed device may answer for itself.
        if (QHostAddress(datagram.senderAddress().toIPv4Address()) != m_host)
            continue;
        m_replies.push_back(datagram.data());
        if (m_replies.size() > kMaxKeptProbeReplies)
            m_replies.pop_front();
    }
}

void LumenoProbe::finish()
{
    if (m_done || m_decoding)
        return;
    // Datagrams whose readyRead has not been delivered yet still count, so this comes before the
    // socket goes.
    readReplies();
    m_socket.reset();
    const auto report = [this](std::optional<LumenoDeviceModel> reply) {
        m_done = true;
        if (m_onDone)
            m_onDone(std::move(reply));
    };
    if (m_replies.empty()) {
        report(std::nullopt);
        return;
    }
    // The last valid reply counts.
    m_decoding = std::make_unique<QFutureWatcher<std::optional<LumenoDeviceModel>>>();
    QObject::connect(m_decoding.get(), &QFutureWatcherBase::finished, m_decoding.get(),
                     [this, report] {
                         std::optional<LumenoDeviceModel> reply;
                         try {
                             reply = m_decoding->result();
                         } catch (...) {
                             // Undecodable replies are no reply.
                         }
                         report(std::move(reply));
                     });
    // The task owns the replies and a copy of the address and never touches the probe, which may
    // be destroyed meanwhile.
    m_decoding->setFuture(
        runInBackground([replies = std::exchange(m_replies, {}), address = m_address] {
            std::optional<LumenoDeviceModel> last;
            for (const QByteArray &reply : replies) {
                // Oldest first, and a bad reply does not clear a good one: valid A, valid B, junk
                // gives B.
                if (auto device = readProbeReply(reply, address))
                    last = std::move(device);
            }
            return last;
        }));
}

} // namespace tavrel
