#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>

namespace tavrel::testing {

// A picture whose top-left quarter is red and the rest blue, so turns and mirrors show.
QImage quarterImage(int width, int height);
// Which quarter of the picture is red: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right;
// -1 when none or more than one is.
int redQuarter(const QImage &image);

QByteArray encodeImage(const QImage &image, const char *format, int quality = -1);
// Qt writes no GIF; this is a plain uncompressed-code GIF of a picture of few colours.
QByteArray encodeGif(const QImage &image);
// The JPEG with an EXIF APP1 segment carrying the orientation tag (1 to 8).
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation);
// A valid greyscale baseline JPEG of the size, every block a flat mid-grey: two bits of scan data
// per 8 by 8 block, so even a huge picture is a small file. With scanBytes, the scan data is cut
// to that many bytes and the end marker kept, as in a tiny file claiming an enormous picture.
QByteArray flatJpeg(int width, int height, int scanBytes = -1);
// A BMP header that claims a 32-bit picture of the size, with no pixel data behind it.
QByteArray bmpHeaderClaiming(int width, int height);

QByteArray rgbaBytes(const QImage &image);
QImage imageFromRgba(const QByteArray &bytes, int width, int height);
QImage decodeBytes(const QByteArray &bytes);
bool isJpeg(const QByteArray &bytes);
bool isPng(const QByteArray &bytes);
// The first entry of a JPEG's first quantisation table: 8 for libjpeg's quality 75, 1 for 100.
int firstQuantizer(const QByteArray &jpeg);

void writeFile(const std::filesystem::path &path, const QByteArray &bytes);
QByteArray readFile(const std::filesystem::path &path);

// Runs the event loop until the future has finished (at most 30 s, then the test fails).
template <class T> bool waitFor(const QFuture<T> &future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.isFinished();
}

template <class T> T awaitResult(QFuture<T> future)
{
    EXPECT_TRUE(waitFor(future)) << "the future did not finish";
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The exception the future failed with; null when it succeeded.
template <class T> std::exception_ptr awaitError(QFuture<T> future)
{
    EXPECT_TRUE(waitFor(future)) << "the future did not finish";
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The message of an exception of type E, or a text that says what else it was.
template <class E> std::string errorMessage(std::exception_ptr error)
{
    if (!error)
        return "<no error>";
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("<other error> ") + e.what();
    } catch (...) {
        return "<unknown error>";
    }
}

// Lets queued events run (a handful of loop passes), for checks that something did NOT happen.
void processEvents();

} // namespace tavrel::testing
