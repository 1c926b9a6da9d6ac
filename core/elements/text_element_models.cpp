/*
 * Holds the JSON, placeholder detection and style edits of the three text kinds: free text, artist
 * name and track title. All three write their style through writeStyle, but they read it
 * differently: free text has fallbacks for most font keys, while the two track-bound kinds demand
 * them. Edits run through TextElementChanges::applyTo on a copy of the content. A new style field
 * has to be added to the writer, both ways of reading and applyTo, or it is lost on the way.
 */
#include "core/elements/text_element_models.h"

#include "core/elements/element_json.h"
#include "core/enum-converters/enum_converters.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace tavrel {
namespace {

using element_json::put;

// The keys from "fontFamily" to "shadowBlurRadius", in their written order.
void writeStyle(Json &map, const TextElementStyle &style)
{
    // These are eleven keys. The sizes given to newObject below are this eleven plus each kind's
    // own: 2 for text, 4 for actor and 3 for track.
    put(map, "fontFamily", style.fontFamily);
    put(map, "fontSize", json::real(style.fontSize, "fontSize"));
    put(map, "italics", style.italics);
    put(map, "bold", style.bold);
    put(map, "underline", style.underline);
    put(map, "alignment", convertTextAlign(style.alignment));
    put(map, "color", colorToJson(style.color));
    put(map, "shadowColor", colorToJson(style.shadowColor));
    put(map, "shadowXOffset", json::real(style.shadowXOffset, "shadowXOffset"));
    put(map, "shadowYOffset", json::real(style.shadowYOffset, "shadowYOffset"));
    put(map, "shadowBlurRadius", json::real(style.shadowBlurRadius, "shadowBlurRadius"));
}

// Shared by all three kinds, because the colours and shadow values are optional in each of them,
// even where the font keys are required.
void readColors(const Json &map, TextElementStyle &style)
{
    style.color = colorFromJson(json::optObject(map, "color"));
    style.shadowColor = colorFromJson(json::optObject(map, "shadowColor"));
    style.shadowXOffset = json::readReal(map, "shadowXOffset", 0.0);
    style.shadowYOffset = json::readReal(map, "shadowYOffset", 0.0);
    style.shadowBlurRadius = json::readReal(map, "shadowBlurRadius", 0.0);
}

// The artist and track kinds have no defaults for the font keys.
TextElementStyle readRequiredStyle(const Json &map)
{
    // Every field of the style is assigned before it is returned, so none of its initial values
    // reach the result.
    TextElementStyle style;
    style.fontFamily = json::requireText(map, "fontFamily");
    style.fontSize = json::requireReal(map, "fontSize");
    style.italics = json::requireBool(map, "italics");
    style.bold = json::requireBool(map, "bold");
    style.underline = json::requireBool(map, "underline");
    style.alignment = parseTextAlign(json::requireText(map, "alignment"));
    readColors(map, style);
    return style;
}

TextElementStyle trackBoundStyle(Argb color)
{
    TextElementStyle style;
    style.fontSize = 24.0;
    style.color = color;
    return style;
}

// Tells whether a line terminator starts at byte i. length is set only when the result is true and
// counts bytes: 1 for \n or \r, 3 for the two Unicode separators. The size check comes before the
// later bytes are read, so a sequence cut off at the end of the text is not read past its end.
bool isLineTerminatorAt(const std::string &text, std::size_t i, std::size_t &length)
{
    const char c = text[i];
    if (c == '\n' || c == '\r') {
        length = 1;
        return true;
    }
    // U+2028 and U+2029 in UTF-8.
    if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
        (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
        length = 3;
        return true;
    }
    return false;
}

} // namespace

// Gives the answer of matchInterpolationRegex in one pass over the UTF-8 bytes, without converting
// the text for Qt. Looking at single bytes works because no byte of a multi-byte UTF-8 character
// equals a brace.
bool TextElementModel::hasInterpolation() const
{
    constexpr std::size_t none = std::string::npos;
    std::size_t firstOpen = none;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t terminatorLength = 0;
        if (isLineTerminatorAt(text, i, terminatorLength)) {
            // A placeholder cannot span lines, so an opening brace before the break no longer
            // counts: "{a", a newline and "b}" give no match.
            firstOpen = none;
            // The loop's own increment adds the last step, so a 3-byte separator moves i by 2 here
            // and by 1 there.
            i += terminatorLength - 1;
            continue;
        }
        // Only the first open brace of a line is kept, because a later one counts as content. In
        // "{{}" the first is at 0 and the closing one at 2, which matches; restarting at 1 would
        // miss it. "{}" fails since nothing lies between, yet "{}}" matches, its middle brace
        // being the content.
        if (text[i] == '{') {
            if (firstOpen == none)
                firstOpen = i;
        } else if (text[i] == '}' && firstOpen != none && i > firstOpen + 1) {
            return true;
        }
    }
    return false;
}

const QRegularExpression &TextElementModel::matchInterpolationRegex()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Keep the excluded characters the same as in isLineTerminatorAt, or hasInterpolation
    // and this pattern will disagree.
    static const QRegularExpression regex(QStringLiteral("\\{[^\\n\\r\\x{2028}\\x{2029}]+\\}"));
    return regex;
}

const QRegularExpression &TextElementModel::matchInterpolationOperatorsRegex()
{
    // Inside the brackets the bar is a plain character and not an alternation, so each match is a
    // single brace or bar.
    static const QRegularExpression regex(QStringLiteral("[{|}]"));
    return regex;
}

Json TextElementModel::toMap() const
{
    Json map = element_json::newObject(13);
    put(map, "elementType", "text");
    put(map, "text", text);
    writeStyle(map, style);
    return map;
}

TextElementModel TextElementModel::fromMap(const Json &map)
{
    TextElementModel content;
    content.text = json::readText(map, "text", "");
    content.style.fontFamily = json::readText(map, "fontFamily", "Arial");
    content.style.fontSize = json::readReal(map, "fontSize", 48.0);
    content.style.italics = json::readBool(map, "italics", false);
    content.style.bold = json::readBool(map, "bold", false);
    content.style.underline = json::readBool(map, "underline", false);
    // Alignment is the one style key without a fallback in this kind; the others may be missing.
    content.style.alignment = parseTextAlign(json::requireText(map, "alignment"));
    readColors(map, content.style);
    return content;
}

ActorElementModel::ActorElementModel(TrackRef trackRef_, Argb color, std::string subtitleFieldId_)
    : trackRef(std::move(trackRef_)), subtitleFieldId(std::move(subtitleFieldId_)),
      style(trackBoundStyle(color))
{}

Json ActorElementModel::toMap() const
{
    Json map = element_json::newObject(15);
    put(map, "elementType", "actor");
    put(map, "trackRef", trackRef.toMap());
    // There is no text member behind this key. It is written as a constant, and fromMap does not
    // read it.
    put(map, "text", "");
    put(map, "subtitleFieldId", subtitleFieldId);
    writeStyle(map, style);
    return map;
}

ActorElementModel ActorElementModel::fromMap(const Json &map)
{
    // The constructor demands a colour, so black is passed only to build the object. The next
    // statement replaces the whole style, including the constructor's 24.0 font size, with what
    // the document holds.
    ActorElementModel content(element_json::requireTrackRef(map, "trackRef"), kOpaqueBlack,
                              json::readText(map, "subtitleFieldId", ""));
    content.style = readRequiredStyle(map);
    return content;
}

TrackElementModel::TrackElementModel(TrackRef trackRef_, Argb color)
    : trackRef(std::move(trackRef_)), style(trackBoundStyle(color))
{}

Json TrackElementModel::toMap() const
{
    Json map = element_json::newObject(14);
    put(map, "elementType", "track");
    put(map, "trackRef", trackRef.toMap());
    put(map, "text", "");
    writeStyle(map, style);
    return map;
}

TrackElementModel TrackElementModel::fromMap(const Json &map)
{
    TrackElementModel content(element_json::requireTrackRef(map, "trackRef"), kOpaqueBlack);
    // Replaces the style the constructor set, as for the actor kind.
    content.style = readRequiredStyle(map);
    return content;
}

// An absent value falls back to the field's current one. Being set is what counts, not the value:
// italics given as false turns italics off, and a shadowXOffset of 0.0 is applied.
void TextElementChanges::applyTo(TextElementStyle &style) const
{
    style.fontFamily = fontFamily.value_or(style.fontFamily);
    style.fontSize = fontSize.value_or(style.fontSize);
    style.italics = italics.value_or(style.italics);
    style.bold = bold.value_or(style.bold);
    style.underline = underline.value_or(style.underline);
    style.alignment = alignment.value_or(style.alignment);
    style.color = color.value_or(style.color);
    style.shadowColor = shadowColor.value_or(style.shadowColor);
    style.shadowXOffset = shadowXOffset.value_or(style.shadowXOffset);
    style.shadowYOffset = shadowYOffset.value_or(style.shadowYOffset);
    style.shadowBlurRadius = shadowBlurRadius.value_or(style.shadowBlurRadius);
}

TextElementModel copyWithText(const TextElementModel &content, const TextElementChanges &changes)
{
    TextElementModel next = content;
    // The text lies outside the style, so applyTo does not cover it. A given "" empties the text,
    // while an absent value keeps it.
    if (changes.text)
        next.text = *changes.text;
    changes.applyTo(next.style);
    return next;
}

ActorElementModel copyWithText(const ActorElementModel &content, const TextElementChanges &changes)
{
    // The changes carry no track or subtitle field, so both pass over from content as they are.
    ActorElementModel next = content;
    changes.applyTo(next.style);
    return next;
}

TrackElementModel copyWithText(const TrackElementModel &content, const TextElementChanges &changes)
{
    TrackElementModel next = content;
    changes.applyTo(next.style);
    return next;
}

} // namespace tavrel
