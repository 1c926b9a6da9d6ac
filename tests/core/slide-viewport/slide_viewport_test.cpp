#include "core/slide-viewport/slide_scroller.h"
#include "core/slide-viewport/slide_viewport_widget.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(SlideScroller, FrameRects)
{
    EXPECT_EQ(SlideScroller::frameRect(QSize(1000, 800), QSize(960, 540), false),
              QRect(20, 130, 960, 540));
    // Never larger than the space unless it scrolls.
    EXPECT_EQ(SlideScroller::frameRect(QSize(800, 400), QSize(1920, 1080), false),
              QRect(0, 0, 800, 400));
    EXPECT_EQ(SlideScroller::frameRect(QSize(800, 400), QSize(1920, 1080), true),
              QRect(0, 0, 1920, 1080));
}

// Shows the viewport at 1000 by 800 with a 1920 by 1080 slide at half size, the decoration
// behind the child (none: the frame has no child).
bool showAtHalfSize(SlideViewportWidget &viewport, const BackgroundDecoration &decoration,
                    QWidget *child)
{
    viewport.resize(1000, 800);
    viewport.setSlideSize(1920, 1080);
    viewport.setRenderScale(0.5);
    viewport.setBackgroundDecoration(decoration);
    if (child)
        viewport.setChild(child);
    viewport.show();
    return QTest::qWaitForWindowExposed(&viewport);
}

TEST(SlideViewportWidget, CentresTheFrameWithItsBackground)
{
    SlideViewportWidget viewport;
    BackgroundDecoration decoration;
    decoration.color = 0xff102030;
    auto *canvas = new QWidget;
    ASSERT_TRUE(showAtHalfSize(viewport, decoration, canvas));
    EXPECT_EQ(viewport.renderScale().renderScale, 0.5);
    EXPECT_EQ(viewport.frame()->geometry(), QRect(20, 130, 960, 540));
    EXPECT_EQ(canvas->geometry(), QRect(0, 0, 960, 540));
    const QImage image = viewport.grab().toImage();
    EXPECT_EQ(image.pixelColor(500, 400).rgb(), QColor(0x10, 0x20, 0x30).rgb());
    EXPECT_EQ(image.pixelColor(5, 5).rgb(), QColor(0xfa, 0xfa, 0xfa).rgb());

    // A portrait slide at scale 4 does not fit: it is cut to the space.
    viewport.setSlideSize(1080, 1920);
    viewport.setRenderScale(4.0);
    EXPECT_EQ(viewport.frame()->geometry(), QRect(0, 0, 1000, 800));
}

TEST(SlideViewportWidget, ATransparentOrMissingSlideShowsTheScaffoldNotOldPixels)
{
    SlideViewportWidget viewport;
    ASSERT_TRUE(showAtHalfSize(viewport, {}, nullptr));
    // The frame alone, as the backing store redraws it over what was there.
    QImage image(viewport.frame()->size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    viewport.frame()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(480, 270).rgba(), QColor(0xfa, 0xfa, 0xfa).rgba());
}

TEST(SlideViewportWidget, TheSameDecorationHandedOverAgainPaintsNothing)
{
    // The editor hands the decoration over with every change of its slide: an unchanged one
    // must not paint the frame, and the canvas over it, once more.
    SlideViewportWidget viewport;
    BackgroundDecoration decoration;
    decoration.color = 0xff102030;
    auto *canvas = new QWidget;
    ASSERT_TRUE(showAtHalfSize(viewport, decoration, canvas));
    QCoreApplication::processEvents();
    testing::PaintCounter paints;
    canvas->installEventFilter(&paints);

    viewport.setBackgroundDecoration(decoration);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    decoration.color = 0x80ff0000;
    viewport.setBackgroundDecoration(decoration);
    QCoreApplication::processEvents();
    EXPECT_GT(paints.count, 0);
    // Half see-through: the scaffold's colour shows through the red.
    const QColor seen = viewport.grab().toImage().pixelColor(500, 400);
    EXPECT_NEAR(seen.red(), 0xfd, 2);
    EXPECT_NEAR(seen.green(), 0x7c, 2);
}

TEST(SlideViewportWidget, APressOnTheFrameStopsScrollingUntilTheRelease)
{
    SlideViewportWidget viewport;
    viewport.resize(600, 400);
    viewport.setSlideSize(1920, 1080);
    viewport.setRenderScale(1.0);
    viewport.setScrollable(true);
    auto *canvas = new QWidget;
    viewport.setChild(canvas);
    viewport.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewport));
    QScrollArea *area = viewport.scroller()->scrollArea();
    EXPECT_EQ(viewport.frame()->size(), QSize(1920, 1080));
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);

    auto wheel = [&] {
        QWheelEvent event(QPointF(100, 100), area->viewport()->mapToGlobal(QPointF(100, 100)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &event);
    };
    wheel();
    const int scrolled = area->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);

    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(viewport.scroller()->isScrollEnabled());
    wheel();
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_TRUE(viewport.scroller()->isScrollEnabled());
    wheel();
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled);

    // No overscroll: the bar stops at its end.
    for (int i = 0; i < 100; ++i)
        wheel();
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
}

TEST(SlideViewportWidget, APopupTakingTheReleaseLetsTheViewScrollAgain)
{
    SlideViewportWidget viewport;
    viewport.resize(600, 400);
    viewport.setSlideSize(1920, 1080);
    viewport.setScrollable(true);
    auto *canvas = new QWidget;
    viewport.setChild(canvas);
    viewport.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewport));

    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(300, 300));
    ASSERT_FALSE(viewport.scroller()->isScrollEnabled());
    // The press is cut off: its release goes to the popup, never to the frame.
    QMenu menu;
    menu.addAction("Copy");
    menu.popup(canvas->mapToGlobal(QPoint(300, 300)));
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, QPoint(5, 5));
    menu.close();
    EXPECT_TRUE(viewport.scroller()->isScrollEnabled());
}

} // namespace
} // namespace tavrel
