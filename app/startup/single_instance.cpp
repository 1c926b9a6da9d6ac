/*
 * Decides through a lock file which process runs the program, and carries a later process's
 * arguments to it over a local socket. claim alternates between taking the lock and forwarding
 * until one succeeds or patience runs out. The winner listens, and readConnection turns each
 * message into argumentsReceived, which needs a running event loop; the forwarding end blocks on
 * its socket and needs none. Both ends must use the same folder, since the lock and the socket
 * name derive from it.
 */
#include "app/startup/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrel {

namespace {

constexpr const char *kLockName = "tavrel-orvant.lock";
constexpr const char *kSocketName = "tavrel-orvant.socket";
// Limits each single wait in forward, not the whole exchange, so an attempt under way can outlast
// the patience given to claim.
constexpr int kMessageTimeoutMs = 1000;
// One message: a JSON list of texts on one line; the answer "ok" on one line.
constexpr const char *kAcknowledgement = "ok\n";
constexpr const char *kActivationTokenKey = "activationToken";
// The longest socket path that can be bound (sun_path less its closing zero).
constexpr qsizetype kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// A socket in the abstract namespace has no file whose mode keeps other users out: each end
// checks that the other runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    // Filled in by the kernel, not by the peer. If the query fails, the peer counts as a stranger.
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString folder =
        QDir::tempPath() + QStringLiteral("/tavrel-orvant-") + QString::number(::getuid());
    // The result of mkdir is not needed: the folder may well exist from an earlier run, and the
    // lstat check below decides whether it can be used.
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);
    struct stat info
    {
    };
    // Another user's folder (or a link planted in a shared temporary folder) is not ours.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    return folder;
}

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)),
      m_server(std::make_unique<QLocalServer>())
{
    // This adds 21 bytes to the folder. With Linux's limit of 107, a folder of up to 86 bytes
    // keeps a socket file; "/run/user/1000" makes a path of 35.
    m_socketName = m_folder + QLatin1Char('/') + QLatin1String(kSocketName);
    // A folder deep in a long temporary path: a short name of the abstract namespace instead,
    // one per user and folder.
    m_abstract = QFile::encodeName(m_socketName).size() > kLongestSocketPath;
    if (m_abstract) {
        // Hashing gives a fixed length however deep the folder is: for user 1000 the name has 19
        // characters plus 32 hex digits, 51 in all. Both processes reach the same name without
        // exchanging anything.
        const QByteArray digest =
            QCryptographicHash::hash(QFile::encodeName(m_folder), QCryptographicHash::Sha256);
        m_socketName = QStringLiteral("tavrel-orvant-") + QString::number(::getuid()) +
                       QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(32));
    }
    // Must be set before listen, which creates the socket with these options.
    m_server->setSocketOptions(m_abstract ? QLocalServer::AbstractNamespaceOption
                                          : QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::readConnection);
}

SingleInstance::~SingleInstance()
{
    // Closes while m_lock is still held. A successor needs that lock before it binds, so this
    // close cannot remove the successor's socket file.
    m_server->close();
}

QString SingleInstance::socketPath() const
{
    return m_socketName;
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments,
                                           std::chrono::milliseconds patience)
{
    if (m_folder.isEmpty()) {
        m_failure = QStringLiteral("No private folder for the instance lock was found.");
        return Role::failed;
    }
    // Kept as a member because the lock is released when this object is destroyed; a local one
    // would end the claim on return.
    m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + QLatin1String(kLockName));
    // Only a dead holder makes the lock stale, however long the primary has been running.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(patience);
    // The deadline is checked after an attempt, so even a patience of zero tries the lock and the
    // hand-over once. If the primary dies meanwhile, a later round takes its lock and this process
    // becomes the primary.
    while (true) {
        if (m_lock->tryLock(0))
            return listen() ? Role::primary : Role::failed;
        // LockFailedError means another process holds the lock, which is worth retrying. Other
        // errors, such as missing permission, end the claim at once.
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_failure = QStringLiteral("The instance lock in ") + m_folder +
                        QStringLiteral(" could not be taken.");
            return Role::failed;
        }
        if (forward(arguments))
            return Role::forwarded;
        // The primary may hold the lock and not listen yet, or have just died.
        if (deadline.hasExpired())
            break;
        // A refused connection returns at once, so without this pause the loop would spin. The
        // default patience of 1500 ms allows about 75 rounds at most.
        QThread::msleep(20);
    }
    m_failure = QStringLiteral("Tavrel Orvant is already running but did not answer.");
    return Role::failed;
}

// Runs only once the lock is held, so a socket file found here cannot belong to a living primary.
bool SingleInstance::listen()
{
    // A socket left by a primary that was killed (an abstract one goes with its process).
    if (!m_abstract)
        QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        m_failure =
            QStringLiteral("The instance socket could not be opened: ") + m_server->errorString();
        return false;
    }
    return true;
}

bool SingleInstance::forward(const QStringList &arguments)
{
    QLocalSocket socket;
    if (m_abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(socketPath());
    // The peer is checked before anything is written, so a stranger's server never receives the
    // arguments or the token.
    if (!socket.waitForConnected(kMessageTimeoutMs) || !peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(handOverMessage(HandOver{arguments, m_activationToken}));
    if (!socket.waitForBytesWritten(kMessageTimeoutMs))
        return false;
    // The answer may arrive in pieces, so it is read only when a whole line is there. A connection
    // closed early also makes the wait fail.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kMessageTimeoutMs))
            return false;
    }
    return socket.readLine() == kAcknowledgement;
}

void SingleInstance::readConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied; null ends the
    // loop.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // An incomplete line stays in the socket's buffer until more data raises readyRead
            // again.
            if (!socket->canReadLine())
                return;
            const HandOver handOver = readHandOverMessage(socket->readLine());
            // Answered before the signal is emitted, so the sender can end without waiting for the
            // receivers, whose work could outlast its time-out.
            socket->write(kAcknowledgement);
            socket->flush();
            socket->disconnectFromServer();
            emit argumentsReceived(handOver.arguments, handOver.activationToken);
        });
    }
}

QByteArray handOverMessage(const HandOver &handOver)
{
    QJsonArray list = QJsonArray::fromStringList(handOver.arguments);
    if (!handOver.activationToken.isEmpty())
        list.append(QJsonObject{{QLatin1String(kActivationTokenKey), handOver.activationToken}});
    // Compact output has no line breaks and JSON escapes those inside texts, so the newline added
    // below is the only one. "/a.tavrel" with the token "t" becomes
    // ["/a.tavrel",{"activationToken":"t"}].
    QByteArray message = QJsonDocument(list).toJson(QJsonDocument::Compact);
    message.append('\n');
    return message;
}

HandOver readHandOverMessage(const QByteArray &line)
{
    HandOver handOver;
    // A line that is not a JSON list yields an empty array and so an empty HandOver. Values other
    // than texts and objects are skipped.
    for (const QJsonValue &value : QJsonDocument::fromJson(line).array()) {
        if (value.isString())
            handOver.arguments.append(value.toString());
        else if (value.isObject())
            handOver.activationToken =
                value.toObject().value(QLatin1String(kActivationTokenKey)).toString();
    }
    return handOver;
}

QString activationTokenFromEnvironment()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (!token.isEmpty())
            return token;
    }
    return {};
}

QStringList normalizedFileArguments(const QStringList &arguments)
{
    QStringList files;
    files.reserve(arguments.size());
    for (const QString &argument : arguments) {
        if (argument.startsWith(QStringLiteral("file:"))) {
            const QUrl url(argument);
            if (url.isLocalFile()) {
                files.append(url.toLocalFile());
                continue;
            }
        }
        // The running program may have another working folder, so "show.tavrel" given in /home/a
        // must leave here as "/home/a/show.tavrel". An empty argument stays empty, keeping one
        // entry for each input.
        files.append(argument.isEmpty() ? argument : QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

} // namespace tavrel
