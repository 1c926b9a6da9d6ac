/*
 * Paints a round avatar: the artist's picture once its file is read, else the initials on a grey
 * disc. Testing and decoding files happens in the background, so the interface does not wait for
 * the disk. apply() records the name and file and asks for a check; AvatarChecks gathers these
 * requests, runs them together and passes the answers to receive(), which repaints when the
 * picture changes. Ticket numbers put the answers in order, so an older one cannot replace a newer
 * one.
 */
#include "app/screens/ShowSetup/actor_avatar.h"

#include "app/controls/guarded_call.h"
#include "core/async/background_work.h"
#include "core/theme/theme.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <system_error>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

// Material grey 500 under white letters.
const QColor kInitialsBackground(0x9E, 0x9E, 0x9E);

// Only the plain space counts, the same character actorInitials() splits at; tabs stay part of the
// name.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// The first count characters of text, a surrogate pair counting as one character.
QString firstCharacters(const QString &text, int count)
{
    int end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

// Counts code points, so a surrogate pair is one character here as in firstCharacters(), where
// size() would say 2.
int characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

// Plain values without a widget, so the background task never touches one. With decode off only
// the file's existence is tested.
struct CheckRequest
{
    std::filesystem::path file;
    bool decode = false;
    int sidePixels = 0;
};

// A file that exists but cannot be read as an image comes back as decoded with a null picture.
struct CheckAnswer
{
    bool exists = false;
    bool decoded = false;
    QImage picture;
};

// The picture squared to the circle's box: scaled to cover it and cut to its middle.
QImage coverSquare(const QImage &image, int side)
{
    if (image.isNull() || side <= 0)
        return {};
    const QImage scaled =
        image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // For a side of 80, a 400 by 200 picture is scaled to 160 by 80 and cut from x = (160 - 80) /
    // 2 = 40, which drops 40 columns on either side.
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

CheckAnswer check(const CheckRequest &request)
{
    CheckAnswer answer;
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be tested counts as
    // missing and the rest of the batch goes on.
    answer.exists = std::filesystem::is_regular_file(request.file, error);
    if (answer.exists && request.decode) {
        answer.decoded = true;
        answer.picture =
            coverSquare(QImage(QString::fromStdString(request.file.string())), request.sidePixels);
    }
    return answer;
}

} // namespace

// Gathers the checks the avatars ask for during one turn of the event loop and runs them as one
// background task: a list of hundreds of rows applied again costs one task, not one per row.
class AvatarChecks final
{
public:
    static AvatarChecks &instance()
    {
        static AvatarChecks checks;
        return checks;
    }

    void enqueue(ActorAvatar *avatar)
    {
        m_queue.emplace_back(avatar);
        if (m_launchScheduled)
            return;
        m_launchScheduled = true;
        // Queued, so it runs after the current handler returns and the avatars applied until then
        // join the same batch.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { launch(); }, Qt::QueuedConnection);
    }

private:
    struct Asked
    {
        QPointer<ActorAvatar> avatar;
        std::uint64_t ticket = 0;
        std::filesystem::path file;
    };

    void launch()
    {
        m_launchScheduled = false;
        std::vector<Asked> asked;
        std::vector<CheckRequest> requests;
        asked.reserve(m_queue.size());
        requests.reserve(m_queue.size());
        for (const QPointer<ActorAvatar> &avatar : m_queue) {
            if (!avatar)
                continue;
            // Cleared before the test for a file, so that an avatar skipped here can queue again
            // later.
            avatar->m_checkQueued = false;
            if (!avatar->m_file)
                continue;
            // A picture already held for this file is not decoded again; the check then only finds
            // out whether the file is still there.
            const bool pictureCurrent =
                !avatar->m_picture.isNull() && avatar->m_pictureFile == avatar->m_file;
            // The circle's diameter in device pixels, rounded to the nearest by the added 0.5.
            const int side = int(2 * ActorAvatar::kRadius * avatar->devicePixelRatioF() + 0.5);
            // The ticket is read here and not when queued, so it covers every request the avatar
            // made in the meantime. asked and requests grow together, and an answer finds its
            // avatar by index.
            asked.push_back({avatar, avatar->m_ticket, *avatar->m_file});
            requests.push_back({*avatar->m_file, !pictureCurrent, side});
        }
        m_queue.clear();
        if (requests.empty())
            return;

        QFuture<std::vector<CheckAnswer>> answers =
            runInBackground([requests = std::move(requests)] {
                std::vector<CheckAnswer> results;
                results.reserve(requests.size());
                for (const CheckRequest &request : requests)
                    results.push_back(check(request));
                return results;
            });
        // The application object as context brings the answers back to its thread, where widgets
        // may be touched.
        answers.then(QCoreApplication::instance(), [asked = std::move(asked)](
                                                       QFuture<std::vector<CheckAnswer>> done) {
            controls::callGuarded("Showing the artist pictures failed", [&] {
                const std::vector<CheckAnswer> results = waitForResult(done);
                for (std::size_t i = 0; i < asked.size() && i < results.size(); ++i) {
                    // The avatar may be gone or have been given another file while the task ran;
                    // such an answer is dropped.
                    if (ActorAvatar *avatar = asked[i].avatar.data();
                        avatar && avatar->m_file == asked[i].file)
                        avatar->receive(asked[i].ticket, results[i].exists,
                                        results[i].decoded ? results[i].picture : QImage());
                }
            });
        });
    }

    std::vector<QPointer<ActorAvatar>> m_queue;
    bool m_launchScheduled = false;
};

// "Ana Maria Lopez" gives "AL", "Cher" gives "Ch", "X" stays "X", and a name that is empty or all
// spaces gives "?".
QString actorInitials(const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlank(name.at(begin)))
        ++begin;
    while (end > begin && isBlank(name.at(end - 1)))
        --end;
    const QString trimmed = name.mid(begin, end - begin);
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    if (trimmed.contains(QLatin1Char(' '))) {
        // With the outer spaces cut off, the first and last pieces cannot be empty; double spaces
        // inside only add empty pieces between them.
        const QStringList pieces = trimmed.split(QLatin1Char(' '));
        return firstCharacters(pieces.first(), 1) + firstCharacters(pieces.last(), 1);
    }
    return characterCount(trimmed) < 2 ? trimmed : firstCharacters(trimmed, 2);
}

ActorAvatar::ActorAvatar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(2 * kRadius, 2 * kRadius);
    // Worked out here because apply() skips a name equal to the one already held.
    m_initials = actorInitials(m_name);
}

ActorAvatar::~ActorAvatar() = default;

void ActorAvatar::apply(const std::optional<std::filesystem::path> &thumbnailFile,
                        const QString &name)
{
    if (name != m_name) {
        m_name = name;
        const QString initials = actorInitials(name);
        if (initials != m_initials) {
            m_initials = initials;
            if (m_picture.isNull())
                update();
        }
    }
    if (thumbnailFile != m_file) {
        m_file = thumbnailFile;
        // The old picture goes at once, so the initials stand in while the new file loads and the
        // previous artist's face is not shown under the new name.
        if (!m_picture.isNull() && m_pictureFile != m_file) {
            m_picture = QImage();
            m_pictureFile.reset();
            update();
        }
    }
    // Asked even when the file is the same, so that one which has appeared or vanished since the
    // last check is noticed.
    if (m_file)
        requestCheck();
    else
        ++m_ticket;
}

void ActorAvatar::requestCheck()
{
    // Goes up even if a check is already queued, while the flag keeps the avatar in the queue only
    // once.
    ++m_ticket;
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    AvatarChecks::instance().enqueue(this);
}

void ActorAvatar::receive(std::uint64_t ticket, bool exists, QImage picture)
{
    // Checks of one file may finish out of order; the latest asked wins.
    if (ticket < m_acceptedTicket)
        return;
    m_acceptedTicket = ticket;
    if (!exists) {
        if (!m_picture.isNull()) {
            m_picture = QImage();
            m_pictureFile.reset();
            update();
        }
        return;
    }
    // A null picture for an existing file means it was not decoded again or could not be read;
    // what is shown now stays.
    if (!picture.isNull()) {
        m_picture = std::move(picture);
        m_picture.setDevicePixelRatio(devicePixelRatioF());
        m_pictureFile = m_file;
        update();
    }
}

void ActorAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 2 * kRadius, 2 * kRadius);
    if (!m_picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        // The picture is square, and the clip cuts its corners to the circle.
        painter.setClipPath(clip);
        painter.drawImage(circle, m_picture);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInitialsBackground);
    painter.drawEllipse(circle);
    painter.setPen(Qt::white);
    painter.setFont(theme::font(theme::TextStyle::bodyMedium));
    painter.drawText(circle, Qt::AlignCenter, m_initials);
}

} // namespace tavrel
