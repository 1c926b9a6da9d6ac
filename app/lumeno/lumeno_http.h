#pragma once

#include "app/store/async/task.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrel {

// A device request that got no HTTP reply: refused, broken, silent for too long, or larger than
// allowed.
class LumenoRequestError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a device answered: its status code and body, whatever the status.
struct LumenoReply
{
    int status = 0;
    QByteArray body;
};

// A device's requests go to its IPv4 address on port 80 over plain HTTP: "http://" + ipAddress.
QUrl lumenoBaseUri(const std::string &ipAddress);
// The base URI's authority with the given path ("/upload").
QUrl lumenoUri(const std::string &ipAddress, const QString &path);

// How long a device may send nothing before its request fails.
inline constexpr std::chrono::seconds kLumenoInactivityTimeout{30};
// A downloaded show larger than this is refused.
inline constexpr std::int64_t kMaxLumenoDownloadBytes = std::int64_t(1) << 30;

// PUT uri with one multipart part "file" (no file name, "application/octet-stream") streamed
// from the file with its length declared. Completes once the reply has been read, whatever its
// status; LumenoRequestError when none came, std::runtime_error when the file cannot be read.
Task<void>
uploadFileToLumeno(QUrl uri, std::filesystem::path file,
                   std::chrono::milliseconds inactivityTimeout = kLumenoInactivityTimeout);

// GET uri; the status and the body, at most maxBytes of it (LumenoRequestError beyond).
Task<LumenoReply>
getFromLumeno(QUrl uri, std::chrono::milliseconds inactivityTimeout = kLumenoInactivityTimeout,
              std::int64_t maxBytes = kMaxLumenoDownloadBytes);

} // namespace tavrel
