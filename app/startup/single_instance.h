#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QLocalServer;

namespace tavrel {

// One running program per user. The first process holds a lock file and listens on a local
// socket beside it (see socketPath()); a later one hands its file arguments over that socket and
// ends. Decided before logging and storage start, so a second process never touches the first
// one's show.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // This process runs the program.
        primary,
        // The running program took this process's arguments; end with 0.
        forwarded,
        // Neither: the folder could not be used, or the running program did not answer.
        failed,
    };

    // folder: where the lock and the socket lie; defaultFolder() when empty.
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is a folder, else "tavrel-orvant-<uid>" in the temporary folder
    // (created 0700). Empty when that cannot be made ours.
    static QString defaultFolder();

    // Becomes the primary, or hands arguments to the running primary and gives forwarded.
    // Waits at most `patience` for a primary that has its lock but is not listening yet.
    Role claim(const QStringList &arguments,
               std::chrono::milliseconds patience = std::chrono::milliseconds(1500));

    // The desktop's activation token of this process, handed over with its arguments so the
    // running program may bring its window forward.
    void setActivationToken(QString token) { m_activationToken = std::move(token); }

    // Why claim failed; "" otherwise.
    const QString &failure() const { return m_failure; }
    // "tavrel-orvant.socket" in the folder; where that path is too long to bind, a name in the
    // abstract namespace made of the user and the folder (isAbstractSocket()).
    QString socketPath() const;
    bool isAbstractSocket() const { return m_abstract; }

signals:
    // On the primary: the file arguments of a later process, as it sent them, and the
    // activation token it was started with ("" when none).
    void argumentsReceived(const QStringList &arguments, const QString &activationToken);

private:
    bool forward(const QStringList &arguments);
    bool listen();
    void readConnection();

    QString m_folder;
    QString m_socketName;
    bool m_abstract = false;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    QString m_failure;
    QString m_activationToken;
};

// What one later process hands over.
struct HandOver
{
    QStringList arguments;
    QString activationToken;
};

// One message on the instance socket: a JSON list of the arguments on one line. A token rides in
// an object after them, which a program that reads only the list's texts passes over.
QByteArray handOverMessage(const HandOver &handOver);
HandOver readHandOverMessage(const QByteArray &line);

// The token the desktop started this process with: XDG_ACTIVATION_TOKEN (Wayland), else
// DESKTOP_STARTUP_ID (X11); "" when neither is set. Read before the platform takes them.
QString activationTokenFromEnvironment();

// The file arguments as the running program should see them: file:// URIs turned into paths,
// relative paths made absolute against the process's folder.
QStringList normalizedFileArguments(const QStringList &arguments);

} // namespace tavrel
