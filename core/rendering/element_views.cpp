/*
 * Builds content views and changed copies of them as new values, leaving the source untouched, so
 * blocks sharing a const view keep what they hold.
 */
#include "core/rendering/element_views.h"

namespace tavrel {

TextElement TextElement::make(QString text, TextElementStyle style)
{
    return TextElement{std::make_shared<const TextLayoutCache>(std::move(text), std::move(style))};
}

MultiChildCanvasItem MultiChildCanvasItem::copyWith(std::vector<LayoutBlock> newBlocks) const
{
    return MultiChildCanvasItem{std::move(newBlocks), elementPadding};
}

ContainerItem ContainerItem::copyWith(int newIndex) const
{
    // The copied child pointer shares the same view; only the index differs.
    ContainerItem next = *this;
    next.index = newIndex;
    return next;
}

std::shared_ptr<const ElementView> makeView(ElementViewContent content, EdgeInsets padding)
{
    return std::make_shared<const ElementView>(std::move(content), padding);
}

} // namespace tavrel
