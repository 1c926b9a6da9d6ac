/*
 * Turns each piece of a package into a job on a one-at-a-time pool, so the open, the writes and
 * the closing flush run in the order they were queued. The jobs share ownership of one state block
 * with the file, the count of bytes still waiting and the first error. After an error later jobs
 * skip their write, and its text comes back from the next write() or from finish().
 */
#include "app/updates/package_file_writer.h"

#include "core/async/background_work.h"

#include <QFile>

#include <atomic>
#include <mutex>
#include <utility>

namespace tavrel {

struct PackageFileWriter::State
{
    QFile file;
    std::atomic<std::int64_t> pending = 0;
    mutable std::mutex mutex;
    QString error;

    void setError(const QString &text)
    {
        std::lock_guard lock(mutex);
        // An empty text is replaced, because here an empty string means that nothing failed.
        if (error.isEmpty())
            error = text.isEmpty() ? QStringLiteral("The package file could not be written") : text;
    }
    QString firstError() const
    {
        std::lock_guard lock(mutex);
        return error;
    }
};

PackageFileWriter::PackageFileWriter(QThreadPool &pool, const std::filesystem::path &path)
    : m_pool(pool), m_state(std::make_shared<State>())
{
    m_state->file.setFileName(QString::fromStdString(path.string()));
    runInQueue(m_pool, [state = m_state] {
        if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            state->setError(state->file.errorString());
    });
}

QString PackageFileWriter::write(QByteArray piece)
{
    if (QString error = m_state->firstError(); !error.isEmpty())
        return error;
    m_state->pending += piece.size();
    runInQueue(m_pool, [state = m_state, piece = std::move(piece)] {
        if (state->firstError().isEmpty() && state->file.write(piece) != piece.size())
            state->setError(state->file.errorString());
        // Subtracted even when the write was skipped, or hasRoom() could stay false after an
        // error.
        state->pending -= piece.size();
    });
    return {};
}

bool PackageFileWriter::hasRoom() const
{
    return m_state->pending < kPendingByteLimit;
}

QFuture<QString> PackageFileWriter::finish()
{
    return runInQueue(m_pool, [state = m_state] {
        if (state->file.isOpen() && !state->file.flush())
            state->setError(state->file.errorString());
        state->file.close();
        return state->firstError();
    });
}

} // namespace tavrel
