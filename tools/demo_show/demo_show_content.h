#pragma once

#include "core/storage/showfile_writing.h"

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::demo {

inline constexpr const char *kDemoShowName = "Sunday in the Park with Friends";

// A drawn cat's face on a plain ground, square: a stand-in photo of nobody.
QImage drawPlaceholderHeadshot(const QColor &fur, const QColor &ground, int size = 600);

struct DemoHeadshot
{
    std::string uid;
    QColor fur;
    QColor ground;
};

// The demonstration show's records (fixed ids and dates, so every build writes the same show),
// and the headshots its artists name.
struct DemoShow
{
    WriteCurrentShowArguments show;
    std::vector<DemoHeadshot> headshots;
};

DemoShow buildDemoShow();

// Writes the show file at target through the program's own show-file writer. Needs the logging
// service started. Throws std::runtime_error when the file was not written.
void writeDemoShow(const std::filesystem::path &target);

} // namespace tavrel::demo
