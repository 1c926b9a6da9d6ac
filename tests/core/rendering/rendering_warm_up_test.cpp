#include "core/rendering/rendering_warm_up.h"

#include "core/font-loading/built_in_fonts.h"
#include "core/rendering/text_layout.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(RenderingWarmUp, LeavesTheBuiltInFontsRegisteredForEveryThread)
{
    QFuture<void> first = warmUpSlideRendering();
    // Started again while the first runs (the splash may be shown twice): both finish.
    QFuture<void> second = warmUpSlideRendering();
    first.waitForFinished();
    second.waitForFinished();
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Abril Fatface")));
    EXPECT_EQ(builtInFaceFamily(QStringLiteral("Arial")), QString(kFallbackFontFamily));
    TextElementStyle style;
    style.fontFamily = "Lobster";
    EXPECT_EQ(slideFont(style).families().value(0), QStringLiteral("Lobster"));
}

} // namespace
} // namespace tavrel
