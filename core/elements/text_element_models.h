#pragma once

#include "core/elements/property_update_contracts.h"
#include "core/elements/text_element_style.h"
#include "core/models/identities.h"
#include "core/models/json_fields.h"

#include <optional>
#include <string>

class QRegularExpression;

namespace tavrel {

// Free text (word "text"). It may hold a placeholder in braces, {Romeo}, naming a track by its
// internal title, which the renderer replaces with the artist the cast change assigns to it.
struct TextElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{
        PropertyUpdateContracts::textData, PropertyUpdateContracts::textStyle};
    static constexpr bool kCanConditionallyRender = false;

    std::string text{};
    TextElementStyle style{};

    // True when text holds a match of matchInterpolationRegex. Computed from text, so it can
    // never disagree with it.
    bool hasInterpolation() const;

    // "{.+}": a brace, one or more characters other than line terminators (greedy), a brace. One
    // line holding {A} and {B} gives a single match from the first brace to the last.
    static const QRegularExpression &matchInterpolationRegex();
    // "[{|}]": the characters removed from a placeholder before its internal title is looked up.
    static const QRegularExpression &matchInterpolationOperatorsRegex();

    Json toMap() const;
    static TextElementModel fromMap(const Json &map);

    friend bool operator==(const TextElementModel &, const TextElementModel &) = default;
};

// The name of the artist the cast change on display assigns to trackRef (word "actor"), or that
// artist's value of the subtitle field subtitleFieldId. A text content whose text is always "".
struct ActorElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{
        PropertyUpdateContracts::textStyle, PropertyUpdateContracts::trackAssignment};
    static constexpr bool kCanConditionallyRender = true;

    // The other style fields take the text defaults, except the font size of 24.0.
    ActorElementModel(TrackRef trackRef, Argb color, std::string subtitleFieldId = {});

    TrackRef trackRef;
    // "" shows the artist's name.
    std::string subtitleFieldId;
    TextElementStyle style;

    Json toMap() const;
    static ActorElementModel fromMap(const Json &map);

    friend bool operator==(const ActorElementModel &, const ActorElementModel &) = default;
};

// The public title of trackRef (word "track"). A text content whose text is always "".
struct TrackElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{
        PropertyUpdateContracts::textStyle, PropertyUpdateContracts::trackAssignment};
    static constexpr bool kCanConditionallyRender = true;

    // The other style fields take the text defaults, except the font size of 24.0.
    TrackElementModel(TrackRef trackRef, Argb color);

    TrackRef trackRef;
    TextElementStyle style;

    Json toMap() const;
    static TrackElementModel fromMap(const Json &map);

    friend bool operator==(const TrackElementModel &, const TrackElementModel &) = default;
};

// The arguments of the copyWith shared by the three text kinds; each one given replaces its field.
// Every member has an initializer, so designated initializers may name just the ones that change:
// copyWithText(child, {.fontSize = 30.0}).
struct TextElementChanges
{
    std::optional<std::string> text = std::nullopt;
    std::optional<std::string> fontFamily = std::nullopt;
    std::optional<double> fontSize = std::nullopt;
    std::optional<bool> italics = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<bool> underline = std::nullopt;
    std::optional<TextAlign> alignment = std::nullopt;
    std::optional<Argb> color = std::nullopt;
    std::optional<Argb> shadowColor = std::nullopt;
    std::optional<double> shadowXOffset = std::nullopt;
    std::optional<double> shadowYOffset = std::nullopt;
    std::optional<double> shadowBlurRadius = std::nullopt;

    void applyTo(TextElementStyle &style) const;
};

TextElementModel copyWithText(const TextElementModel &content, const TextElementChanges &changes);
// The artist and track kinds ignore a new text: theirs stays "".
ActorElementModel copyWithText(const ActorElementModel &content, const TextElementChanges &changes);
TrackElementModel copyWithText(const TrackElementModel &content, const TextElementChanges &changes);

} // namespace tavrel
