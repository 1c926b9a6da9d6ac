#pragma once

#include <QString>
#include <QUrl>

namespace tavrel {

// The maker's web site and mail addresses that the settings screen shows.
inline constexpr const char *kMakerWebsite = "https://www.tavrel.app";
inline constexpr const char *kFeedbackAddress = "feedback@tavrel.app";
inline constexpr const char *kSupportAddress = "support@tavrel.app";

// A mail's body with the diagnostics support needs: a line break, a blank, a line break, "OS: "
// and the system's version, a blank, a line break, "Orvant Version: " and the program's version.
QString diagnosticsMailBody(const QString &osVersion, const QString &appVersion);

// "mailto:" with the address lower-cased and trimmed, and the query "subject=" + subject +
// "&body=" + body, percent-encoded as a URI query.
QUrl mailtoUrl(const QString &address, const QString &subject, const QString &body);

} // namespace tavrel
