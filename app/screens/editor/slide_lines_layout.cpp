#include "app/screens/editor/slide_lines_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace tavrel {

namespace {

// How far the editor's line width may move from the slide's to break a line where the slide
// breaks it: advances rounded at another font size add up to a fraction of a pixel per line.
constexpr double kNudgePixels = 4.0;
constexpr int kNudgeHalvings = 12;

int endOf(const QTextLine &line)
{
    return line.textStart() + line.textLength();
}

// Lays the line out as wide as the slide's, ending it at `wanted` (block-relative). A line takes
// more characters the wider it is, so the nearest width that ends it there is found by halving.
void fitLine(QTextLine &line, int wanted, double width)
{
    line.setLineWidth(width);
    const int end = endOf(line);
    if (end == wanted || width <= 0.0)
        return;
    const bool wider = end < wanted;
    // The bound that still ends the line on the slide's side of `wanted`, and the one past it.
    double near = width;
    double far = wider ? width + kNudgePixels : std::max(0.0, width - kNudgePixels);
    line.setLineWidth(far);
    if (wider ? endOf(line) < wanted : endOf(line) > wanted) {
        line.setLineWidth(width);
        return;
    }
    for (int i = 0; i < kNudgeHalvings; ++i) {
        const double middle = (near + far) / 2.0;
        line.setLineWidth(middle);
        const bool reached = wider ? endOf(line) >= wanted : endOf(line) <= wanted;
        (reached ? far : near) = middle;
    }
    line.setLineWidth(far);
    if (endOf(line) != wanted)
        line.setLineWidth(width);
}

} // namespace

SlideLinesLayout::SlideLinesLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

void SlideLinesLayout::setSlideBox(const TextElementStyle &style, const QSizeF &box,
                                   double renderScale)
{
    m_style = style;
    m_box = box;
    m_scale = renderScale > 0.0 ? renderScale : 1.0;
    m_slide.reset();
    layOutAll();
}

void SlideLinesLayout::layOutAll()
{
    const int lines = document()->lineCount();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        layOutBlock(block);
    if (document()->lineCount() != lines)
        emit documentSizeChanged(documentSize());
    emit update();
}

void SlideLinesLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    layOutAll();
}

const LaidOutText &SlideLinesLayout::slideText() const
{
    // Blocks are joined by U+2029, which the slide's layout breaks at as it breaks at "\n".
    const QString text = document()->toRawText();
    if (!m_slide || text != m_laidOutText) {
        m_laidOutText = text;
        m_slide = LaidOutText::create(text, m_style, m_box.width());
        m_places = m_slide->linePlaces();
        m_origin = alignTextInBox(m_style.alignment, m_box, m_slide->size());
    }
    return *m_slide;
}

std::pair<std::size_t, std::size_t> SlideLinesLayout::slideLinesOf(const QTextBlock &block) const
{
    slideText();
    const int begin = block.position();
    const QTextBlock next = block.next();
    const int end = next.isValid() ? next.position() : INT_MAX;
    const auto startsBefore = [](const LaidOutText::LinePlace &place, int position) {
        return place.start < position;
    };
    const auto first = std::lower_bound(m_places.begin(), m_places.end(), begin, startsBefore);
    const auto last = std::lower_bound(first, m_places.end(), end, startsBefore);
    return {static_cast<std::size_t>(first - m_places.begin()),
            static_cast<std::size_t>(last - m_places.begin())};
}

// Blocks stack without gaps, so a block's top is where the slide starts its first line.
double SlideLinesLayout::blockTop(const QTextBlock &block) const
{
    if (block == document()->begin())
        return 0.0;
    const LaidOutText &slide = slideText();
    const std::size_t first = slideLinesOf(block).first;
    const double y = first < m_places.size() ? m_places[first].position.y() : slide.size().height();
    return m_scale * (m_origin.y() + y);
}

void SlideLinesLayout::layOutBlock(const QTextBlock &block) const
{
    const LaidOutText &slide = slideText();
    const double width = m_scale * slide.maxWidth();
    const int begin = block.position();
    const int length = block.length() - 1;
    const double top = blockTop(block);
    const auto [first, last] = slideLinesOf(block);

    QTextLayout *layout = block.layout();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->beginLayout();
    int done = 0;
    double bottom = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        const LaidOutText::LinePlace &place = m_places[i];
        const int wanted = std::clamp(place.start + place.length - begin, done, length);
        if (wanted == done && layout->lineCount() > 0)
            continue;
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        fitLine(line, wanted, width);
        line.setPosition(QPointF(m_scale * (m_origin.x() + place.position.x()),
                                 m_scale * (m_origin.y() + place.position.y()) - top));
        done = endOf(line);
        bottom = line.y() + line.height();
    }
    // The slide's lines cover the text; should they ever not, the rest still gets lines.
    while (done < length || layout->lineCount() == 0) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0.0, bottom));
        done = endOf(line);
        bottom = line.y() + line.height();
    }
    layout->endLayout();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
}

// Qt's own layout of a block includes each line's leading, which the slide's never does: a
// block that Qt laid out last is laid out again.
bool SlideLinesLayout::isLaidOut(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    return layout->lineCount() > 0 && !layout->lineAt(0).leadingIncluded();
}

QRectF SlideLinesLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || !block.isVisible())
        return QRectF();
    if (!isLaidOut(block))
        layOutBlock(block);
    const LaidOutText &slide = slideText();
    const double top = blockTop(block);
    const QTextBlock next = block.next();
    double bottom =
        next.isValid() ? blockTop(next) : m_scale * (m_origin.y() + slide.size().height());
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() > 0 && !next.isValid()) {
        const QTextLine line = layout->lineAt(layout->lineCount() - 1);
        bottom = std::max(bottom, top + line.y() + line.height());
    }
    return QRectF(0.0, 0.0, m_scale * std::max(m_box.width(), slide.longestLine()),
                  std::max(0.0, bottom - top));
}

} // namespace tavrel
