#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

class QThreadPool;

namespace tavrel {

// Writes a package as it arrives on a worker of its own, in order, so that a busy disk never
// holds up the UI thread; at most kPendingByteLimit wait in memory to be written. Used from the
// UI thread; the file is opened (and emptied) by the first job.
class PackageFileWriter final
{
public:
    static constexpr std::int64_t kPendingByteLimit = 8 * 1024 * 1024;

    // pool runs one job at a time and outlives the writer's jobs.
    PackageFileWriter(QThreadPool &pool, const std::filesystem::path &path);

    // Queues the piece; the error text of an earlier failed job, if any.
    QString write(QByteArray piece);
    // Room for more pieces.
    bool hasRoom() const;
    // After every queued piece: flushes and closes the file; the first error text, if any.
    QFuture<QString> finish();

private:
    struct State;
    QThreadPool &m_pool;
    std::shared_ptr<State> m_state;
};

} // namespace tavrel
