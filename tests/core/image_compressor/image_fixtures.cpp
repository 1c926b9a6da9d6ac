/*
 * Builds pictures and encoded files for the tests, and turns bytes back into pixels for
 * comparison. Ordinary formats go through Qt's image writer, while the GIF, the EXIF segment, the
 * flat JPEG and the BMP header are put together byte by byte, so the order of the append calls is
 * the file layout. GIF, BMP and the EXIF payload use the little-endian helpers; JPEG segments need
 * their lengths and sizes big-endian.
 */
#include "image_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cstring>
#include <map>

namespace tavrel::testing {

// The red top left quarter on blue makes the orientation visible. Halves round down, so a 5 x 5
// image gets a 2 x 2 red corner.
QImage quarterImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 0));
    return image;
}

// Samples the centre of each quarter and returns 0 to 3 for top left, top right, bottom left and
// bottom right, or -1 if none or more than one is red. At 810 x 1080 the first sample is (202,
// 270). The loose colour limits leave room for JPEG loss.
int redQuarter(const QImage &image)
{
    int found = -1;
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2 == 0 ? 1 : 3) * image.width() / 4;
        const int y = (q < 2 ? 1 : 3) * image.height() / 4;
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.blue() < 60) {
            if (found != -1)
                return -1;
            found = q;
        }
    }
    return found;
}

// A negative quality keeps the writer's default.
QByteArray encodeImage(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

namespace {

void appendLe16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void appendLe32(QByteArray &out, quint32 value)
{
    appendLe16(out, int(value & 0xFFFF));
    appendLe16(out, int(value >> 16));
}

} // namespace

QByteArray encodeGif(const QImage &image)
{
    std::map<QRgb, int> palette;
    std::vector<int> indexes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque, so pixels differing only in alpha share one palette
            // entry.
            const QRgb rgb = image.pixel(x, y) | 0xFF000000u;
            // The size is read before the insertion, so the first colour gets index 0; a known
            // colour keeps its index.
            auto [it, inserted] = palette.try_emplace(rgb, int(palette.size()));
            indexes.push_back(it->second);
        }
    // The colour table has 256 slots and code 256 is the clear code, so indexes must end at 255.
    EXPECT_LE(palette.size(), 256u);

    QByteArray out("GIF89a");
    appendLe16(out, image.width());
    appendLe16(out, image.height());
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    QByteArray table(256 * 3, 0);
    for (const auto &[rgb, index] : palette) {
        table[index * 3] = char(qRed(rgb));
        table[index * 3 + 1] = char(qGreen(rgb));
        table[index * 3 + 2] = char(qBlue(rgb));
    }
    out += table;
    out.append(char(0x2C));
    appendLe16(out, 0);
    appendLe16(out, 0);
    appendLe16(out, image.width());
    appendLe16(out, image.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    // Every pixel as a literal 9-bit code, with a clear code often enough that the decoder's
    // code size never grows.
    QByteArray codes;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    // Packs codes from the lowest bit up. The first put(256) emits 0x00 and leaves a single 1 bit,
    // so the next code is shifted by one. At most 7 bits stay behind between calls.
    const auto put = [&](int code) {
        bitBuffer |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            codes.append(char(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    put(256);
    for (int index : indexes) {
        // A decoder adds one entry per code after the first, starting at 258. After 250 codes its
        // next free entry is 507, still below 512, where codes would grow to 10 bits.
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    put(257);
    if (bitCount > 0)
        codes.append(char(bitBuffer & 0xFF));
    // A sub-block's length is a single byte, hence at most 255 bytes each; the zero length after
    // the loop ends the image data.
    for (qsizetype pos = 0; pos < codes.size(); pos += 255) {
        const QByteArray block = codes.mid(pos, 255);
        out.append(char(block.size()));
        out += block;
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    QByteArray payload("Exif\0\0", 6);
    payload += QByteArray("II*\0", 4);
    appendLe32(payload, 8); // offset of the first directory
    appendLe16(payload, 1); // one entry
    appendLe16(payload, 0x0112);
    appendLe16(payload, 3); // SHORT
    appendLe32(payload, 1);
    // A SHORT fills only the first two bytes of the four-byte value field; the next append pads
    // it.
    appendLe16(payload, orientation);
    appendLe16(payload, 0);
    appendLe32(payload, 0); // no next directory
    QByteArray segment;
    segment.append(char(0xFF));
    segment.append(char(0xE1));
    // The length counts its own two bytes but not the marker: 32 bytes of payload give 34.
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment += payload;
    QByteArray out = jpeg;
    // Goes right behind the two-byte start marker, so the input must begin with one.
    out.insert(2, segment);
    return out;
}

namespace {

void appendBe16(QByteArray &out, int value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void appendSegment(QByteArray &out, int marker, const QByteArray &payload)
{
    out.append(char(0xFF));
    out.append(char(marker));
    appendBe16(out, int(payload.size()) + 2);
    out += payload;
}

} // namespace

// Writes a uniform grey baseline JPEG without an encoder, which makes huge sizes cheap. A
// scanBytes of zero or more cuts the pixel data short, yet the end marker still follows.
QByteArray flatJpeg(int width, int height, int scanBytes)
{
    QByteArray out("\xFF\xD8", 2);
    appendSegment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(1, char(8));
    appendBe16(frame, height);
    appendBe16(frame, width);
    frame += QByteArray("\x01\x01\x11\x00", 4); // one component, no subsampling
    appendSegment(out, 0xC0, frame);
    // One code, "0", in each table: DC difference 0 and end of block.
    QByteArray counts(16, '\0');
    counts[0] = 1;
    appendSegment(out, 0xC4, QByteArray(1, '\x00') + counts + QByteArray(1, '\0'));
    appendSegment(out, 0xC4, QByteArray(1, '\x10') + counts + QByteArray(1, '\0'));
    appendSegment(out, 0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    // Sides round up to whole 8 x 8 blocks, each taking two one-bit codes. For 20 x 10 that is 3 *
    // 2 = 6 blocks, 12 bits and 2 bytes, the last being 0x0F: four data bits, then four ones.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    const qint64 bits = blocks * 2;
    QByteArray scan(qsizetype((bits + 7) / 8), '\0');
    if (bits % 8 != 0)
        scan[scan.size() - 1] = char(0xFF >> (bits % 8)); // padded with ones
    if (scanBytes >= 0)
        scan.truncate(scanBytes);
    out += scan;
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

// The header announces the full picture, but only 64 bytes of pixels follow. A claim of 100 x 100
// states 40000 pixel bytes and a file size of 40054.
QByteArray bmpHeaderClaiming(int width, int height)
{
    QByteArray out("BM");
    const quint32 pixelBytes = quint32(width) * quint32(height) * 4u;
    appendLe32(out, 54 + pixelBytes);
    appendLe32(out, 0);
    appendLe32(out, 54);
    appendLe32(out, 40);
    appendLe32(out, quint32(width));
    appendLe32(out, quint32(height));
    appendLe16(out, 1);
    appendLe16(out, 32);
    appendLe32(out, 0); // no compression
    appendLe32(out, pixelBytes);
    appendLe32(out, 2835);
    appendLe32(out, 2835);
    appendLe32(out, 0);
    appendLe32(out, 0);
    out += QByteArray(64, '\x7f');
    return out;
}

QByteArray rgbaBytes(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), rgba.width() * 4);
    return bytes;
}

// QImage only wraps the given buffer here; copy() gives the result its own pixels, so it can
// outlive bytes. The buffer must hold width * height * 4 bytes.
QImage imageFromRgba(const QByteArray &bytes, int width, int height)
{
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), width, height, width * 4,
                  QImage::Format_RGBA8888)
        .copy();
}

// Gives a null image if the bytes cannot be read.
QImage decodeBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes and is static in QImageReader, so it stays in force for later
    // readers in the process.
    reader.setAllocationLimit(1024);
    return reader.read();
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

// Skips the marker, the two length bytes and the table id to reach the first value, which falls as
// quality rises. Returns -1 without a table; the unsigned cast keeps values above 127 from turning
// negative.
int firstQuantizer(const QByteArray &jpeg)
{
    const qsizetype marker = jpeg.indexOf("\xFF\xDB");
    if (marker < 0 || marker + 5 >= jpeg.size())
        return -1;
    return static_cast<unsigned char>(jpeg[marker + 5]);
}

bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1A\n");
}

void writeFile(const std::filesystem::path &path, const QByteArray &bytes)
{
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Handling one event may post another, so several rounds are run, each limited to 20 ms.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace tavrel::testing
