// The real program's window under a window manager carries the program's icon, as task bars and
// window switchers read it (_NET_WM_ICON). TAVREL_PROGRAM, when set, names the program to start
// (the packaged one); otherwise the build's.
#include "process_sandbox.h"
#include "support/wait_until.h"

#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tavrel::testing {
namespace {

// Returns an empty text when the tool cannot start, takes over ten seconds or reports an error.
// Callers then find no window or icon and can simply ask again.
QString xprop(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xprop"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The managed windows of the process, as the window manager lists them.
QStringList windowsOf(qint64 pid)
{
    QStringList windows;
    const QString clients = xprop({"-root", "_NET_CLIENT_LIST"});
    const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    // The ids follow the '#', as in "window id # 0x1400007, 0x1600003", so the text before it is
    // cut off first.
    for (auto match = id.globalMatch(clients.section('#', 1)); match.hasNext();) {
        const QString window = match.next().captured();
        // The list covers every program on the display, so each window is asked for its process:
        // "_NET_WM_PID(CARDINAL) = 4321" yields 4321. A window without that property matches no
        // process.
        const QString owner = xprop({"-id", window, "_NET_WM_PID"});
        if (owner.section('=', 1).trimmed() == QString::number(pid))
            windows.append(window);
    }
    return windows;
}

// The images of a window's _NET_WM_ICON: width, height, then ARGB pixels, one after the other.
std::vector<QImage> iconsOf(const QString &window)
{
    // The format 32c makes xprop print the property as unsigned 32-bit numbers, which can be split
    // at the commas.
    const QString value = xprop({"-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
    std::vector<quint32> numbers;
    for (const QString &part : value.section('=', 1).split(',', Qt::SkipEmptyParts))
        numbers.push_back(part.trimmed().toUInt());
    std::vector<QImage> images;
    // One pass reads one image. The numbers 2, 1, p, p, 1, 1, p give a 2x1 image and then a 1x1
    // image; a 16x16 image moves the position on by 2 + 256.
    for (std::size_t at = 0; at + 2 <= numbers.size();) {
        const int width = int(numbers[at]), height = int(numbers[at + 1]);
        at += 2;
        // A size of zero or below, or fewer pixels than the size calls for, ends the reading.
        // Images already complete are kept.
        if (width <= 0 || height <= 0 || at + std::size_t(width * height) > numbers.size())
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, numbers[at++]);
        }
        images.push_back(image);
    }
    return images;
}

// The largest difference of one channel of one pixel.
int largestDifference(const QImage &a, const QImage &b)
{
    // Walks the size of the first image, so the second must be at least as large; the caller
    // checks for equal sizes first.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(WindowIcon, TheProgramsWindowCarriesItsOwnIcon)
{
    const QByteArray chosen = qgetenv("TAVREL_PROGRAM");
    const QString program =
        chosen.isEmpty() ? QStringLiteral(TAVREL_RUNNER) : QString::fromLocal8Bit(chosen);
    ProcessSandbox sandbox;
    QProcessEnvironment environment = sandbox.environment();
    // The icon property belongs to X11, so the program must use that platform even in a Wayland
    // session.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess running;
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted(10000));
    QStringList windows;
    // A window can be listed before its icon is set, so the wait asks for both. The list is tested
    // for being empty before its first entry is used.
    const bool shown = waitUntil(
        [&] {
            windows = windowsOf(running.processId());
            return !windows.isEmpty() && !iconsOf(windows.first()).empty();
        },
        std::chrono::seconds(60));
    // The window's properties vanish with the process, so they are read before the kill. The kill
    // in turn comes before the assertion, so a failed test leaves no program running.
    std::vector<QImage> icons = shown ? iconsOf(windows.first()) : std::vector<QImage>{};
    running.kill();
    running.waitForFinished();
    ASSERT_TRUE(shown) << "no window with an icon";

    const QIcon own(QStringLiteral(TAVREL_ICON_FILE));
    for (const QImage &icon : icons) {
        SCOPED_TRACE(std::to_string(icon.width()) + "x" + std::to_string(icon.height()));
        // Both sides need the same size and the same pixel format before channels can be compared.
        // An icon may supply a smaller pixmap than asked for, hence the size check.
        const QImage expected =
            own.pixmap(icon.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(expected.size(), icon.size());
        // Allows small differences from scaling: 200 against 207 in a channel passes, 200 against
        // 209 does not.
        EXPECT_LE(largestDifference(icon, expected), 8);
    }
}

} // namespace
} // namespace tavrel::testing
