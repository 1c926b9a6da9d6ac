#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavrel {

// What an artist without a picture shows: the first letters of the first and the last word of
// the name ("alpha beta gamma" gives "ag"), of a single word its first two letters, "?" for a
// name without letters. Spaces at the ends do not count; the case stays as typed.
QString actorInitials(const QString &name);

// The small round picture of an artist row: the thumbnail clipped to a circle when its file
// exists, else the initials on grey. Whether the file exists is asked off the UI thread, again on
// every apply, as files come and go under an unchanged name; the initials show until the answer.
class ActorAvatar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRadius = 14;

    explicit ActorAvatar(QWidget *parent = nullptr);
    ~ActorAvatar() override;

    void apply(const std::optional<std::filesystem::path> &thumbnailFile, const QString &name);

    const QString &initials() const { return m_initials; }
    bool showsPicture() const { return !m_picture.isNull(); }

    QSize sizeHint() const override { return QSize(2 * kRadius, 2 * kRadius); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class AvatarChecks;

    void requestCheck();
    void receive(std::uint64_t ticket, bool exists, QImage picture);

    std::optional<std::filesystem::path> m_file;
    QString m_name;
    QString m_initials;
    QImage m_picture;
    // The file m_picture was read from.
    std::optional<std::filesystem::path> m_pictureFile;
    // Counts the checks asked for: an answer to an older one is stale.
    std::uint64_t m_ticket = 0;
    std::uint64_t m_acceptedTicket = 0;
    bool m_checkQueued = false;
};

} // namespace tavrel
