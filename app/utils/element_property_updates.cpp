/*
 * Turns one property value into edited copies of elements. Both entry points go through
 * applyUpdate, which sends geometry to the element's own box and hands every other property to a
 * handler picked by the kind of its content. Handlers leave their input alone: they build a copy,
 * compare it with the original and return an empty Update when the two are equal. A Rejected
 * thrown at any depth unwinds to the entry point, and since applyElementPropertyUpdates gathers
 * all results before it writes the tree, a refusal at a late ref leaves nothing half applied.
 */
#include "app/utils/element_property_updates.h"

#include "app/utils/element_alignment.h"
#include "app/utils/element_tree.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// Typed degrees times this give the stored radians: 90 becomes about 1.5708.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The whole edit is refused; thrown from deep inside a group and caught at the top.
struct Rejected
{
};

// nullopt: the element is unchanged.
using Update = std::optional<LayoutElementModel>;

// Text that is no number, such as a lone "-", counts as 0 here; strictNumber refuses the whole
// edit for the same text.
double lenientNumber(const std::string &text)
{
    return parseDecimalNumber(text).value_or(0.0);
}

double strictNumber(const std::string &text)
{
    const std::optional<double> number = parseDecimalNumber(text);
    if (!number)
        throw Rejected{};
    return *number;
}

// The strict number of a value that must be a text; nullopt for a value of another kind.
std::optional<double> requiredStrictNumber(const ElementPropertyValue &value)
{
    // Absence is tested before the kind: a missing value refuses the edit, while a value of
    // another kind yields nullopt, which leaves the caller's optional change unset.
    if (value.isAbsent())
        throw Rejected{};
    const std::string *text = value.as<std::string>();
    if (!text)
        return std::nullopt;
    return strictNumber(*text);
}

// The comparison is what makes an edit to the current value a non-edit: line weight 2 set on a
// shape that already has 2 returns nullopt, so the element is neither rewritten nor refitted.
Update withContent(const LayoutElementModel &element, LayoutElementChild content)
{
    if (content == element.child)
        return std::nullopt;
    LayoutElementModel next = element;
    next.child = std::move(content);
    return next;
}

// A value that holds no TrackRef is ignored here, never refused. Each of the three kinds has its
// own trackRef field, so each is copied as its own type before it goes back through withContent.
Update applyTrackUpdate(const LayoutElementModel &element, const ElementPropertyValue &value)
{
    const TrackRef *track = value.as<TrackRef>();
    if (!track)
        return std::nullopt;
    if (const auto *actor = element.child.as<ActorElementModel>()) {
        ActorElementModel next = *actor;
        next.trackRef = *track;
        return withContent(element, std::move(next));
    }
    if (const auto *trackName = element.child.as<TrackElementModel>()) {
        TrackElementModel next = *trackName;
        next.trackRef = *track;
        return withContent(element, std::move(next));
    }
    if (const auto *headshot = element.child.as<HeadshotElementModel>()) {
        HeadshotElementModel next = *headshot;
        next.trackRef = *track;
        return withContent(element, std::move(next));
    }
    return std::nullopt;
}

// The text, artist-name and track-name kinds.
Update applyTextUpdate(const LayoutElementModel &element, ElementProperty property,
                       const ElementPropertyValue &value)
{
    // Only the fields of the edited property are filled in. Cases that end in break share the
    // write at the bottom, which hands these changes to copyWithText.
    TextElementChanges changes;
    switch (property) {
    case ElementProperty::text:
        if (const auto *text = value.as<std::string>())
            changes.text = *text;
        break;
    case ElementProperty::textAlignment:
        if (const auto *alignment = value.as<TextAlign>())
            changes.alignment = *alignment;
        break;
    case ElementProperty::fontFamily:
        if (const auto *family = value.as<std::string>())
            changes.fontFamily = *family;
        break;
    case ElementProperty::fontSize:
        changes.fontSize = requiredStrictNumber(value);
        break;
    case ElementProperty::fontStyle:
        // A missing font style refuses the edit, unlike a missing alignment, family or colour,
        // which only leaves the change unset.
        if (value.isAbsent())
            throw Rejected{};
        if (const auto *style = value.as<FontStylePropertyValue>()) {
            changes.bold = style->bold;
            changes.italics = style->italics;
            changes.underline = style->underline;
        }
        break;
    case ElementProperty::fontColor:
        if (const auto *color = value.as<ColorPropertyValue>())
            changes.color = color->argb;
        break;
    case ElementProperty::shadowColor:
        if (const auto *color = value.as<ColorPropertyValue>())
            changes.shadowColor = color->argb;
        break;
    case ElementProperty::shadowXOffset:
        changes.shadowXOffset = requiredStrictNumber(value);
        break;
    case ElementProperty::shadowYOffset:
        changes.shadowYOffset = requiredStrictNumber(value);
        break;
    case ElementProperty::shadowBlurRadius:
        changes.shadowBlurRadius = requiredStrictNumber(value);
        break;
    case ElementProperty::trackAssignment:
        // A track lives in the content model itself and not in TextElementChanges, so this case
        // returns its own result instead of reaching the common write.
        return applyTrackUpdate(element, value);
    case ElementProperty::subtitleFieldId: {
        // The kind is tested before absence, so a missing value refuses the edit only when an
        // actor element receives it; a text or track-name element in the same group ignores the
        // property either way.
        const auto *actor = element.child.as<ActorElementModel>();
        if (!actor)
            return std::nullopt;
        if (value.isAbsent())
            throw Rejected{};
        const auto *field = value.as<std::string>();
        if (!field)
            return std::nullopt;
        ActorElementModel next = *actor;
        next.subtitleFieldId = *field;
        return withContent(element, std::move(next));
    }
    default:
        return std::nullopt;
    }
    // copyWithText receives the content as it is, so one call serves the text, actor and
    // track-name kinds without a branch for each.
    return withContent(element, copyWithText(element.child, changes));
}

Update applyShapeUpdate(const LayoutElementModel &element, const ShapeElementModel &shape,
                        ElementProperty property, const ElementPropertyValue &value)
{
    ShapeElementModel next = shape;
    switch (property) {
    case ElementProperty::fillColor:
        if (const auto *color = value.as<ColorPropertyValue>())
            next.fill = color->argb;
        break;
    case ElementProperty::lineColor:
        if (const auto *color = value.as<ColorPropertyValue>())
            next.lineColor = color->argb;
        break;
    case ElementProperty::lineWeight:
        if (const auto *text = value.as<std::string>()) {
            // A third way to treat bad text: "abc" neither becomes 0 nor refuses the edit, the
            // shape just keeps the weight it had.
            if (const std::optional<double> weight = parseDecimalNumber(*text))
                next.lineWeight = *weight;
        }
        break;
    default:
        return std::nullopt;
    }
    return withContent(element, std::move(next));
}

// The settings belong to the container alone. Its items are not visited, in contrast to a group,
// which passes edits on.
Update applyContainerUpdate(const LayoutElementModel &element,
                            const ContainerElementModel &container, ElementProperty property,
                            const ElementPropertyValue &value)
{
    ContainerElementModel next = container;
    switch (property) {
    case ElementProperty::containerAxis:
        if (const auto *axis = value.as<Axis>())
            next.axis = *axis;
        break;
    case ElementProperty::containerMainAxisAlignment:
        if (const auto *alignment = value.as<MainAxisAlignment>())
            next.mainAxisAlignment = *alignment;
        break;
    case ElementProperty::containerCrossAxisAlignment:
        if (const auto *alignment = value.as<CrossAxisAlignment>())
            next.crossAxisAlignment = *alignment;
        break;
    case ElementProperty::containerRunAlignment:
        if (const auto *alignment = value.as<RunAlignment>())
            next.runAlignment = *alignment;
        break;
    case ElementProperty::containerRunLoading:
        if (const auto *loading = value.as<ContainerRunLoading>())
            next.runLoading = *loading;
        break;
    case ElementProperty::containerAllowWrap:
        // The test is on the pointer, not on the flag, so a value of false is stored like any
        // other.
        if (const bool *wrap = value.as<bool>())
            next.wrapEnabled = *wrap;
        break;
    default:
        return std::nullopt;
    }
    return withContent(element, std::move(next));
}

// Picks the handler by content kind and calls itself for groups. A fill colour sent to a group
// with a text and a shape changes the shape only: the text handler answers nullopt for that
// property, and the group is rebuilt around the one new child.
Update applyChildPropertyUpdate(const LayoutElementModel &element, ElementProperty property,
                                const ElementPropertyValue &value)
{
    if (const auto *group = element.child.as<GroupElementModel>()) {
        // A group passes the edit to every child, through nested groups; it keeps its box.
        ElementMap children;
        bool changed = false;
        // The loop reads the original children while the writes go to a copy, so inserting does
        // not disturb the iteration. The copy is made at the first changed child, which spares it
        // for groups the edit does not touch.
        for (const auto &entry : group->children) {
            // A Rejected from one child is not caught here: it drops the edits already made to its
            // siblings along with everything else.
            Update child = applyChildPropertyUpdate(*entry.value, property, value);
            if (!child)
                continue;
            if (!changed) {
                children = group->children;
                changed = true;
            }
            children.insert(entry.key, std::move(*child));
        }
        if (!changed)
            return std::nullopt;
        return withContent(element, copyWithNewChildrenCollection(element.child, children));
    }
    if (const auto *container = element.child.as<ContainerElementModel>())
        return applyContainerUpdate(element, *container, property, value);
    if (element.child.is<TextElementModel>() || element.child.is<ActorElementModel>() ||
        element.child.is<TrackElementModel>())
        return applyTextUpdate(element, property, value);
    // A headshot has no text to style, so the track is the one non-geometry property it accepts.
    if (element.child.is<HeadshotElementModel>()) {
        if (property == ElementProperty::trackAssignment)
            return applyTrackUpdate(element, value);
        return std::nullopt;
    }
    if (const auto *shape = element.child.as<ShapeElementModel>())
        return applyShapeUpdate(element, *shape, property, value);
    return std::nullopt;
}

// A group resized: its children (and what lies inside nested groups) scale with it.
Update applyDimsUpdateToGroup(const LayoutElementModel &element, ElementProperty property,
                              const std::string &text)
{
    // The strict reading matters for groups: an unreadable size taken as 0 would scale all the
    // children by 0, and their layout would be lost. Here it refuses the edit instead.
    const double size = snapToGridSize(strictNumber(text));
    // The side that is not edited keeps its size, so its scale factor is 1: a 100 by 50 group
    // given width 200 scales its children by 2 across and by 1 down.
    const double width = property == ElementProperty::width ? size : element.width;
    const double height = property == ElementProperty::height ? size : element.height;
    // The children are scaled before the new size is stored, because withChildrenScaledTo divides
    // the new size by the one the element still has.
    LayoutElementModel next = withChildrenScaledTo(element, width, height);
    next.width = width;
    next.height = height;
    if (next == element)
        return std::nullopt;
    return next;
}

Update applyGeometryUpdate(const LayoutElementModel &element, ElementProperty property,
                           const ElementPropertyValue &value)
{
    // Geometry applies to every kind, so a missing value refuses the edit before the element is
    // looked at.
    if (value.isAbsent())
        throw Rejected{};
    LayoutElementModel next = element;
    // Padding is the one geometry property that is not typed text: its value carries all four
    // sides, and they are replaced together.
    if (property == ElementProperty::padding) {
        const auto *padding = value.as<PaddingPropertyValue>();
        if (!padding)
            return std::nullopt;
        next.leftPadding = padding->left;
        next.topPadding = padding->top;
        next.rightPadding = padding->right;
        next.bottomPadding = padding->bottom;
    } else {
        const auto *text = value.as<std::string>();
        if (!text)
            return std::nullopt;
        switch (property) {
        case ElementProperty::xPos:
            next.xPos = snapToGridSize(lenientNumber(*text));
            break;
        case ElementProperty::yPos:
            next.yPos = snapToGridSize(lenientNumber(*text));
            break;
        case ElementProperty::width:
        case ElementProperty::height:
            // Groups leave here, before the lenient assignment below, because their children have
            // to follow the size.
            if (element.child.is<GroupElementModel>())
                return applyDimsUpdateToGroup(element, property, *text);
            (property == ElementProperty::width ? next.width : next.height) =
                snapToGridSize(lenientNumber(*text));
            break;
        case ElementProperty::rotation:
            // Adding 0.0 turns a negative zero into a plain one, so a typed "-0" is stored as 0.
            next.rotation = lenientNumber(*text) * kRadiansPerDegree + 0.0;
            break;
        default:
            break;
        }
    }
    if (next == element)
        return std::nullopt;
    return next;
}

// This list decides which properties stay on a group's own box instead of going to its children.
// It has to agree with the branches of applyGeometryUpdate: a text property listed here but
// without a case there would change nothing.
bool isGeometry(ElementProperty property)
{
    switch (property) {
    case ElementProperty::xPos:
    case ElementProperty::yPos:
    case ElementProperty::width:
    case ElementProperty::height:
    case ElementProperty::rotation:
    case ElementProperty::padding:
        return true;
    default:
        return false;
    }
}

Update applyUpdate(const LayoutElementModel &element, ElementProperty property,
                   const ElementPropertyValue &value)
{
    if (isGeometry(property))
        return applyGeometryUpdate(element, property, value);
    return applyChildPropertyUpdate(element, property, value);
}

// The characters are compared one by one, so the result depends neither on the locale nor on
// whether char is signed.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::optional<double> parseDecimalNumber(std::string_view text)
{
    // from_chars does not skip leading blanks and would stop at trailing ones, so both ends are
    // trimmed first.
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes no leading plus, so one is dropped: "+5" gives 5. A plus followed by
    // another sign stays and makes the parse fail; otherwise "+-5" would pass as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Three ways to fail: an error, such as "1e999" out of range; leftover characters, as in
    // "12px" or "12,5"; and "inf" or "nan", which from_chars accepts and isfinite turns down.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<ElementMap> applyElementPropertyUpdates(const ElementMap &elements,
                                                      std::span<const ElementRef> refs,
                                                      ElementProperty property,
                                                      const ElementPropertyValue &value)
{
    std::vector<LayoutElementModel> updated;
    try {
        for (const ElementRef &ref : refs) {
            // The lookup uses the tree as given, not one with the earlier edits in it, so the
            // result for one ref does not depend on the refs before it.
            const ElementMap::ValuePtr element = retrieveLayoutElement(elements, ref);
            if (!element)
                continue;
            if (Update next = applyUpdate(*element, property, value))
                updated.push_back(std::move(*next));
        }
    } catch (const Rejected &) {
        return std::nullopt;
    }
    // Nothing changed is a success, so the tree comes back as it was; nullopt is kept for a
    // refused edit.
    if (updated.empty())
        return elements;
    return updateElements(elements, updated);
}

// Works on the element alone: with no tree at hand no enclosing group is refitted, and a resized
// group keeps the snapped size as its box instead of being fitted to its scaled children.
std::optional<LayoutElementModel> applyPropertyUpdate(const LayoutElementModel &element,
                                                      ElementProperty property,
                                                      const ElementPropertyValue &value)
{
    try {
        Update next = applyUpdate(element, property, value);
        return next ? std::move(*next) : element;
    } catch (const Rejected &) {
        return std::nullopt;
    }
}

} // namespace tavrel
