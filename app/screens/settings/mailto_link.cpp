#include "app/screens/settings/mailto_link.h"

namespace tavrel {

namespace {

// What a URI query keeps as it is (RFC 3986), but for "&" and "=", which would split it.
const QByteArray kQueryKeeps = QByteArrayLiteral("!$'()*+,;:@/?");

} // namespace

QString diagnosticsMailBody(const QString &osVersion, const QString &appVersion)
{
    return QStringLiteral("\n \nOS: ") + osVersion + QStringLiteral(" \nOrvant Version: ") +
           appVersion;
}

QUrl mailtoUrl(const QString &address, const QString &subject, const QString &body)
{
    const QByteArray encoded =
        QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address.toLower().trimmed(), "@") +
        QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject, kQueryKeeps) +
        QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body, kQueryKeeps);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace tavrel
