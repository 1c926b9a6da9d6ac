// Prints the milliseconds that registering the built-in fonts takes in this fresh process, and
// those of the first layout of a Lobster title after it: "<registration> <layout>".
#include "core/font-loading/built_in_fonts.h"
#include "core/rendering/text_layout.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt reads the system's fonts on first use anyway; that is not ours to count.
    QFontDatabase::families();
    QElapsedTimer timer;
    timer.start();
    tavrel::registerBuiltInFonts();
    const double registration = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    tavrel::TextElementStyle style;
    style.fontFamily = "Lobster";
    style.fontSize = 120.0;
    const auto title = tavrel::LaidOutText::create(QStringLiteral("Tonight"), style, 1600.0);
    const double layout = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f %.3f", registration, title->lineCount() > 0 ? layout : -1.0);
    return 0;
}
