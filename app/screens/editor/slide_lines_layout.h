#pragma once

#include "core/elements/text_element_style.h"
#include "core/rendering/text_layout.h"

#include <QPlainTextDocumentLayout>
#include <QSizeF>
#include <QString>

#include <memory>

class QTextBlock;

namespace tavrel {

// The layout of the in-place text editor's document: every line holds the characters the slide
// puts on that line and stands where the slide draws it, at the render scale. The slide lays a
// text out once in slide units; laying it out again at the scaled font size rounds the advances
// differently and breaks some lines elsewhere, so the slide's own layout decides the breaks.
class SlideLinesLayout final : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit SlideLinesLayout(QTextDocument *document);

    // The element's style, its content box (slide units: the block less its paddings) and the
    // render scale. Lays the document out again.
    void setSlideBox(const TextElementStyle &style, const QSizeF &box, double renderScale);
    // Lays every block out again (the view's width or font changed, which clears Qt's layout).
    void layOutAll();

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The slide's layout of the document's current text.
    const LaidOutText &slideText() const;
    // The first slide line of the block and the one after its last, by the slide's line places.
    std::pair<std::size_t, std::size_t> slideLinesOf(const QTextBlock &block) const;
    double blockTop(const QTextBlock &block) const;
    void layOutBlock(const QTextBlock &block) const;
    bool isLaidOut(const QTextBlock &block) const;

    TextElementStyle m_style;
    QSizeF m_box;
    double m_scale = 1.0;
    mutable QString m_laidOutText;
    mutable std::shared_ptr<const LaidOutText> m_slide;
    mutable std::vector<LaidOutText::LinePlace> m_places;
    // The paragraph box's top-left corner in the content box, slide units.
    mutable QPointF m_origin;
};

} // namespace tavrel
