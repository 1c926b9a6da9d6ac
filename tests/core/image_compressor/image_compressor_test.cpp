/*
 * Drives an ImageCompressor through starting, requests, failures and shutdown, and checks its
 * replies against pictures built by the fixtures. Requests made with
 * dispatchSingleImageToCompressor or decodeImage answer through the future they return, while
 * those made with dispatchImageToCompressor answer through outputStream(), whose events FeedLog
 * records. Requests are accepted once spinUp() has been called and refused before that and after
 * spinDown(). Feed events reach a new listener through the event loop, so a test lets the loop run
 * before it reads the log.
 */
#include "core/image_compressor/image_compressor.h"

#include "image_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrel {
namespace {

using namespace tavrel::testing;

// rgbaBytes packs the rows at four bytes a pixel, so a 40 x 20 image yields 3200 bytes, matching
// the stated size. The tag comes back with the result and tells replies apart.
ImageSourceData sourceOf(const QImage &image, QVariant tag = {})
{
    return ImageSourceData{image.width(), image.height(), rgbaBytes(image), std::move(tag)};
}

ImageOutputParameters parameters(ImageSize size, ImageType type = ImageType::png, int quality = 100)
{
    return ImageOutputParameters{size, quality, ImageInterpolationType::average, type};
}

// Records what the output feed delivers.
struct FeedLog
{
    std::vector<ImageResult> results;
    std::vector<std::string> errors;
    // A counter instead of a flag, so that a feed ending twice would show.
    int done = 0;

    // The callbacks capture this, so the log must neither move nor die while the feed can still
    // call them.
    ImageOutputFeed::Listener listener()
    {
        return {[this](const ImageResult &r) { results.push_back(r); },
                [this](const ImageCompressorError &e) { errors.push_back(e.what()); },
                [this] { ++done; }};
    }
};

class ImageCompressorTest : public ::testing::Test
{
protected:
    // Also runs after tests that have already spun down, so spinDown() has to accept a compressor
    // that is not running.
    void TearDown() override { awaitResult(compressor.spinDown()); }

    void spinUp()
    {
        awaitResult(compressor.spinUp());
        ASSERT_TRUE(compressor.isRunning());
    }

    // Outlives the compressor's end, which the listener still receives in TearDown.
    FeedLog log;
    // Declared after log because members are destroyed in reverse order.
    ImageCompressor compressor;
};

TEST_F(ImageCompressorTest, RepliesReachTheCallerOfTheirRequest)
{
    EXPECT_FALSE(compressor.isRunning());
    EXPECT_EQ(compressor.nextId(), 0);
    spinUp();
    const QImage image = quarterImage(40, 20);
    // Only one side is given; the other follows from the aspect ratio: 20 * 20 / 40 = 10 high
    // here, and 40 * 5 / 20 = 10 wide for the second request.
    auto first = compressor.dispatchSingleImageToCompressor(sourceOf(image, "first"),
                                                            parameters({20, std::nullopt}));
    auto second = compressor.dispatchSingleImageToCompressor(sourceOf(image, "second"),
                                                             parameters({std::nullopt, 5}));
    auto decoded = compressor.decodeImage(encodeImage(image, "png"));
    // Ids are taken when a request is made, not when it is answered: three calls move the counter
    // from 0 to 3.
    EXPECT_EQ(compressor.nextId(), 3);

    const ImageResult firstResult = awaitResult(first);
    const ImageResult secondResult = awaitResult(second);
    EXPECT_EQ(firstResult.tag.toString(), "first");
    EXPECT_EQ(decodeBytes(firstResult.bytes).size(), QSize(20, 10));
    EXPECT_EQ(secondResult.tag.toString(), "second");
    EXPECT_EQ(decodeBytes(secondResult.bytes).size(), QSize(10, 5));
    EXPECT_EQ(awaitResult(decoded).width, 40);
}

TEST_F(ImageCompressorTest, ScalesToTheTargetHeightAndEncodesJpeg)
{
    spinUp();
    // The width follows from the height: 3000 * 1080 / 4000 = 810.
    const ImageResult result = awaitResult(compressor.dispatchSingleImageToCompressor(
        sourceOf(quarterImage(3000, 4000)), parameters({std::nullopt, 1080}, ImageType::jpeg, 75)));
    ASSERT_TRUE(isJpeg(result.bytes));
    const QImage out = decodeBytes(result.bytes);
    EXPECT_EQ(out.size(), QSize(810, 1080));
    // Red still in the top left quarter shows that the picture was not turned or mirrored and that
    // red and blue were not swapped.
    EXPECT_EQ(redQuarter(out), 0);
}

TEST_F(ImageCompressorTest, ATargetOfTheSourceSizeIsEncodedUnscaled)
{
    spinUp();
    // Neighbouring pixels differ in colour and alpha (255 down to 135), so resampling would change
    // the bytes. PNG is lossless, which allows the exact comparison below.
    QImage image(7, 3, QImage::Format_RGBA8888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixelColor(x, y, QColor(x * 30, y * 80, 200, 255 - x * 20));
    const ImageResult result = awaitResult(
        compressor.dispatchSingleImageToCompressor(sourceOf(image), parameters({7, 3})));
    EXPECT_EQ(rgbaBytes(decodeBytes(result.bytes)), rgbaBytes(image));
}

TEST_F(ImageCompressorTest, UnclaimedResultsWaitInTheOutputFeedForAListener)
{
    spinUp();
    const QImage image = quarterImage(8, 8);
    compressor.dispatchImageToCompressor(sourceOf(image, QStringLiteral("slide-1")),
                                         parameters({4, 4}, ImageType::jpeg, 80));
    compressor.dispatchImageToCompressor(sourceOf(image, QStringLiteral("slide-2")),
                                         parameters({2, 2}));
    // A waited request after them makes sure both replies have arrived.
    awaitResult(compressor.decodeImage(encodeImage(image, "png")));

    compressor.outputStream().listen(log.listener());
    EXPECT_TRUE(log.results.empty()) << "delivered inside listen()";
    // listen() only registers the callbacks; the two stored replies arrive here, in the order of
    // their requests.
    processEvents();
    ASSERT_EQ(log.results.size(), 2u);
    EXPECT_EQ(log.results[0].tag.toString(), "slide-1");
    EXPECT_TRUE(isJpeg(log.results[0].bytes));
    EXPECT_EQ(log.results[1].tag.toString(), "slide-2");
    EXPECT_EQ(decodeBytes(log.results[1].bytes).size(), QSize(2, 2));
    // The feed takes a single listener, even after the stored results have been delivered.
    EXPECT_THROW(compressor.outputStream().listen(FeedLog().listener()), std::logic_error);
}

TEST_F(ImageCompressorTest, BytesThatAreNoPictureDecodeToAFailure)
{
    spinUp();
    // Undecodable input is an ordinary result with success false and zero sizes, so awaitResult is
    // used here and not awaitError.
    const DecodeResult decoded = awaitResult(compressor.decodeImage("not a picture at all"));
    EXPECT_FALSE(decoded.success);
    EXPECT_EQ(decoded.width, 0);
    EXPECT_EQ(decoded.height, 0);
    EXPECT_TRUE(decoded.bytes.isEmpty());
    // The worker goes on with the next request.
    EXPECT_TRUE(
        awaitResult(compressor.decodeImage(encodeImage(quarterImage(4, 4), "bmp"))).success);
}

TEST_F(ImageCompressorTest, AnEncodingFailureIsAnsweredWithAnError)
{
    spinUp();
    compressor.outputStream().listen(log.listener());
    // JPEG stores each side in 16 bits, so 70000 cannot be encoded. The buffer has the full 280000
    // bytes, which gets the request past the pixel size check and makes the encoder the one that
    // fails.
    const ImageSourceData tooWide{70000, 1, QByteArray(70000 * 4, '\x20'), "wide"};

    const auto waited = awaitError(
        compressor.dispatchSingleImageToCompressor(tooWide, parameters({}, ImageType::jpeg, 75)));
    EXPECT_NE(errorMessage<ImageCompressorError>(waited).find("could not be encoded as JPEG"),
              std::string::npos)
        << errorMessage<ImageCompressorError>(waited);

    // Nobody waits for this one: the error goes to the feed.
    compressor.dispatchImageToCompressor(tooWide, parameters({}, ImageType::jpeg, 75));
    // A 4 x 4 image needs 64 bytes; ten make the size check fail.
    const ImageSourceData mismatched{4, 4, QByteArray(10, 'x'), {}};
    const auto badPixels =
        awaitError(compressor.dispatchSingleImageToCompressor(mismatched, parameters({2, 2})));
    EXPECT_NE(errorMessage<ImageCompressorError>(badPixels).find("do not match"),
              std::string::npos);
    processEvents();
    // Three requests failed, but the two that were waited for reported to their futures, which
    // leaves one error for the feed.
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(log.results.empty());

    // Still serving.
    EXPECT_NO_THROW(awaitResult(compressor.dispatchSingleImageToCompressor(
        sourceOf(quarterImage(4, 4)), parameters({2, 2}))));
}

TEST_F(ImageCompressorTest, SpinDownWithoutAListenerCompletesAtOnce)
{
    spinUp();
    EXPECT_TRUE(waitFor(compressor.spinDown()));
    EXPECT_FALSE(compressor.isRunning());
    // A refused request throws from the call itself; no future is returned.
    EXPECT_THROW(compressor.decodeImage("x"), std::logic_error);
}

TEST_F(ImageCompressorTest, SpinDownEndsTheFeedBeforeItCompletes)
{
    spinUp();
    compressor.outputStream().listen(log.listener());
    compressor.dispatchImageToCompressor(sourceOf(quarterImage(4, 4), 1), parameters({2, 2}));
    // Its result does not matter. Waiting for it makes sure the reply to the request before it has
    // arrived.
    awaitResult(compressor.decodeImage("x"));
    awaitResult(compressor.spinDown());
    // No processEvents() is needed first: the result and the end of the feed must have been
    // delivered by the time the spinDown() future completes.
    EXPECT_EQ(log.results.size(), 1u);
    EXPECT_EQ(log.done, 1);
}

TEST_F(ImageCompressorTest, SpinDownReleasesEveryWaitingCaller)
{
    spinUp();
    // Large enough to keep the worker busy, so that requests are still open when spinDown() is
    // called. Waiting on any of them before that call would defeat the test.
    const QImage large = quarterImage(4000, 3000);
    std::vector<QFuture<ImageResult>> pending;
    for (int i = 0; i < 4; ++i)
        pending.push_back(compressor.dispatchSingleImageToCompressor(
            sourceOf(large), parameters({std::nullopt, 1000}, ImageType::png)));
    auto decode = compressor.decodeImage(encodeImage(large, "jpeg"));
    auto down = compressor.spinDown();
    for (auto &future : pending)
        EXPECT_NE(errorMessage<ImageCompressorError>(awaitError(future)).find("stopped"),
                  std::string::npos);
    EXPECT_TRUE(awaitError(decode));
    EXPECT_TRUE(waitFor(down));
}

TEST_F(ImageCompressorTest, RequestsSentWhileStartingAreHeldAndHandled)
{
    // Deliberately not awaited before the next call, so the request is made while the start may
    // still be under way.
    auto started = compressor.spinUp();
    auto decoded = compressor.decodeImage(encodeImage(quarterImage(6, 4), "png"));
    EXPECT_EQ(awaitResult(decoded).width, 6);
    EXPECT_TRUE(waitFor(started));
}

// Uses no fixture, because TearDown would spin the compressor down and the destructor would never
// meet a running one.
TEST(ImageCompressorLifecycleTest, RequestsBeforeSpinUpAreCallerErrors)
{
    ImageCompressor compressor;
    EXPECT_THROW(compressor.decodeImage("x"), std::logic_error);
    EXPECT_THROW(compressor.dispatchImageToCompressor({}, {}), std::logic_error);
    awaitResult(compressor.spinUp());
    EXPECT_THROW(compressor.spinUp(), std::logic_error);
    // A compressor destroyed while running stops its worker.
}

TEST(ImageOutputParametersTest, DeterminesTheImageTypeFromTheExtension)
{
    struct Row
    {
        const char *extension;
        ImageType type;
    };
    // The extension is trimmed and compared without regard to case; whatever is not PNG falls back
    // to JPEG, as .gif does.
    const Row rows[] = {{".png", ImageType::png},  {"  .PNG \t", ImageType::png},
                        {".jpg", ImageType::jpeg}, {".jpeg", ImageType::jpeg},
                        {".gif", ImageType::jpeg}, {"", ImageType::jpeg}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.extension);
        EXPECT_EQ(ImageOutputParameters::determineImageType(row.extension), row.type);
    }
    EXPECT_EQ(toString(ImageType::png), "ImageType.png");
}

} // namespace
} // namespace tavrel
