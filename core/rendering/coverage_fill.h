#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

class QPainter;

namespace tavrel {

// Fills a path like QPainter::fillPath. Qt's raster engine hands the spans of an antialiased fill
// in a colour that is not opaque to its thread pool, which costs ten times the fill itself for
// the small shapes of a slide (and far more on a busy machine). Such fills are rasterised as
// opaque coverage into a scratch image of their device bounds and laid over in the colour.
void fillPathCoverage(QPainter &painter, const QPainterPath &path, const QColor &color);

// The outline of a path, filled the same way.
void strokePathCoverage(QPainter &painter, const QPainterPath &path, const QColor &color,
                        double width);

// Makes the painter's coordinates the pixels of its device, as deviceTransform() maps to them.
// resetTransform alone keeps the scale of the device's pixel ratio and a widget's offset in its
// window, so what is placed in device pixels would land at twice its place, or offset twice.
void useDevicePixels(QPainter &painter);

// The pixels of the painter's device that the painter reaches, in device pixels: for a widget
// painted into its window, the widget's place there, not the window's corner.
QRect reachableDevicePixels(const QPainter &painter);

// Draws an image that lives in a scratch buffer at a device position. A raster painter is done
// with it when the call returns; other engines (pictures, printers) may keep the image, so they
// are given a copy of their own.
void drawScratchImage(QPainter &painter, const QPoint &at, const QImage &image);

} // namespace tavrel
