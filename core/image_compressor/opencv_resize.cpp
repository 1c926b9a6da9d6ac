#include "core/image_compressor/opencv_resize.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstddef>
#include <exception>
#include <mutex>

namespace {

int cvInterpolation(int interpolation)
{
    switch (interpolation) {
    case 0:
        return cv::INTER_NEAREST;
    case 2:
        return cv::INTER_LINEAR;
    case 3:
        return cv::INTER_CUBIC;
    default:
        return cv::INTER_AREA;
    }
}

void copyError(const char *text, char *error, std::size_t errorSize)
{
    if (!error || errorSize == 0)
        return;
    // Copied by hand, at most errorSize - 1 characters: the buffer is the caller's, so no libc
    // call could check the size it writes.
    std::size_t length = 0;
    for (; length + 1 < errorSize && text[length] != '\0'; ++length)
        error[length] = text[length];
    error[length] = '\0';
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
tavrel_resize_rgba(const unsigned char *from, int fromWidth, int fromHeight, unsigned char *to,
                   int toWidth, int toHeight, int interpolation, char *error, std::size_t errorSize)
{
    // Both matrices wrap the buffers; resize writes into the prepared one without reallocating.
    try {
        const cv::Mat source(fromHeight, fromWidth, CV_8UC4, const_cast<unsigned char *>(from));
        cv::Mat target(toHeight, toWidth, CV_8UC4, to);
        cv::resize(source, target, target.size(), 0, 0, cvInterpolation(interpolation));
        return 0;
    } catch (const std::exception &failure) {
        // cv::Exception, or memory running out.
        copyError(failure.what(), error, errorSize);
        return 1;
    }
}

extern "C" __attribute__((visibility("default"))) void tavrel_resize_hold_serial(int change)
{
    static std::mutex mutex;
    static int holders = 0;
    static int threadsBefore = 0;
    const std::lock_guard lock(mutex);
    if (change > 0 && holders++ == 0) {
        threadsBefore = cv::getNumThreads();
        cv::setNumThreads(1);
    } else if (change < 0 && holders > 0 && --holders == 0) {
        cv::setNumThreads(threadsBefore);
    }
}
