#pragma once

#include "core/async/task.h"
#include "core/async/transfer_watch.h"

#include <QUrl>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrel {

// A device request that failed: no HTTP reply (refused, broken, silent or stalled), a body
// larger than allowed or shorter than declared, or an upload or a download the device refused.
class LumenoRequestError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // The device answered, with a status that is no success.
    LumenoRequestError(const std::string &message, int status)
        : std::runtime_error(message), m_status(status)
    {}
    // The status of a refusal; nullopt for any other failure.
    std::optional<int> status() const noexcept { return m_status; }

private:
    std::optional<int> m_status;
};

// A device's requests go to its IPv4 address on port 80 over plain HTTP: "http://" + ipAddress.
QUrl lumenoBaseUri(const std::string &ipAddress);
// The base URI's authority with the given path ("/upload").
QUrl lumenoUri(const std::string &ipAddress, const QString &path);

// How long a device may send nothing before its request fails.
inline constexpr std::chrono::seconds kLumenoInactivityTimeout = TransferInactivityLimits::kSilence;
// A device packing a large show for its download may take this long to answer it, counted from
// the request.
inline constexpr std::chrono::seconds kLumenoPrepareTimeout{120};
// A device storing a large show may take this long to answer its upload, counted from the moment
// the whole show has gone out (an answer trickled byte by byte included).
inline constexpr std::chrono::seconds kLumenoUploadReplyTimeout{120};
// A transfer that moves less than kLumenoMinProgressBytes in any such window fails.
inline constexpr std::chrono::seconds kLumenoProgressWindow = TransferInactivityLimits::kWindow;
inline constexpr std::int64_t kLumenoMinProgressBytes = TransferInactivityLimits::kMinBytes;
// A downloaded show larger than this is refused.
inline constexpr std::int64_t kMaxLumenoDownloadBytes = std::int64_t(1) << 30;

// The bounds of one request; tests shorten the times.
struct LumenoTransferLimits
{
    std::chrono::milliseconds silence = kLumenoInactivityTimeout;
    // Zero: no progress rule (a reply the device may think about).
    std::chrono::milliseconds progressWindow = kLumenoProgressWindow;
    std::int64_t minProgressBytes = kLumenoMinProgressBytes;
    std::int64_t maxBytes = kMaxLumenoDownloadBytes;
    // Counted from the request: the whole reply must have come by then. Zero: no such limit.
    std::chrono::milliseconds total{0};
    // Counted from the end of an upload's body: its whole reply must have come by then.
    std::chrono::milliseconds uploadReply = kLumenoUploadReplyTimeout;
};

// PUT uri with one multipart part "file" (no file name, "application/octet-stream") streamed
// from the file with its length declared. Completes once a 2xx reply has been read; any other
// status, or none, is LumenoRequestError (its text names the status); std::runtime_error when
// the file cannot be read. The progress rule holds while the file goes out, then the whole reply
// must come within limits.uploadReply.
Task<void> uploadFileToLumeno(QUrl uri, std::filesystem::path file,
                              LumenoTransferLimits limits = {});

// GET uri; the reply's status. The body is read and dropped, at most limits.maxBytes of it.
Task<int> requestLumenoStatus(QUrl uri, LumenoTransferLimits limits);

// GET uri, its body streamed into target (created or replaced) and never held whole in memory;
// the number of bytes written. LumenoRequestError, target then removed, when the status is not
// 2xx (its status() then set, and none of the body written), when the body passes
// limits.maxBytes (or declares more), ends short of its declared length, breaks or stalls, or
// target cannot be written.
Task<std::int64_t> downloadFromLumeno(QUrl uri, std::filesystem::path target,
                                      LumenoTransferLimits limits = {});

} // namespace tavrel
