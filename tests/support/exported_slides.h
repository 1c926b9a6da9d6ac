/*
 * Builds a two-colour slide to export and looks at what the export left behind: boxSlide gives the
 * model, filesIn and bytesOf read the output folder, and expectNear compares a pixel with one of
 * the two colours.
 */
#pragma once

#include "core/elements/layout_element_model.h"
#include "core/elements/simple_element_models.h"
#include "core/slides/slide_model.h"
#include "core/slides/slide_size_model.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

// Slides to export and what to read back from the pictures written.
namespace tavrel::testing {

inline constexpr Argb kSlideRed = 0xffd02020;
inline constexpr Argb kBoxBlue = 0xff2040e0;

// A slide with a red background and, in its top-left quarter, a blue box.
inline SlideModel boxSlide(const std::string &uid, std::int64_t index, const std::string &name,
                           const SlideSizeModel &size = {})
{
    SlideModel slide;
    slide.uid = uid;
    slide.index = index;
    slide.name = name;
    slide.backgroundColor = kSlideRed;
    ShapeElementModel box;
    box.fill = kBoxBlue;
    box.lineWeight = 0.0;
    LayoutElementModel element;
    element.uid = ElementRef::fromString("box");
    // Half of each side makes a quarter of the area: 1920 by 1080 gives 960 by 540. The division
    // is in double, so an odd size keeps its half.
    element.width = double(size.width) / 2;
    element.height = double(size.height) / 2;
    element.child = box;
    slide.elements.insert(element.uid, element);
    return slide;
}

inline std::set<std::string> filesIn(const std::filesystem::path &directory)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// An unopenable file and an empty one both give an empty array.
inline QByteArray bytesOf(const std::filesystem::path &file)
{
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Alpha is not compared. Against kSlideRed, whose red is 208, the default tolerance accepts 196 to
// 220.
inline void expectNear(QRgb actual, Argb expected, int tolerance = 12)
{
    EXPECT_NEAR(qRed(actual), int((expected >> 16) & 0xff), tolerance);
    EXPECT_NEAR(qGreen(actual), int((expected >> 8) & 0xff), tolerance);
    EXPECT_NEAR(qBlue(actual), int(expected & 0xff), tolerance);
}

} // namespace tavrel::testing
