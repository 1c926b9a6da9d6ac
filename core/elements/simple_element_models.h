#pragma once

#include "core/elements/property_update_contracts.h"
#include "core/elements/text_element_style.h"
#include "core/enum-converters/element_enums.h"
#include "core/models/color_model.h"
#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/media_refs.h"

namespace tavrel {

// A filled square or circle with an outline (word "shape"). The kind never changes between
// square and circle once made.
struct ShapeElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{
        PropertyUpdateContracts::shape};
    static constexpr bool kCanConditionallyRender = false;

    ShapeElementType type = ShapeElementType::square;
    Argb fill = kOpaqueBlack;
    Argb lineColor = kOpaqueBlack;
    // Outline width, slide units.
    double lineWeight = 1.0;

    Json toMap() const;
    static ShapeElementModel fromMap(const Json &map);

    friend bool operator==(const ShapeElementModel &, const ShapeElementModel &) = default;
};

// A picture file of the open show (word "image"); the empty ref when there is none.
struct ImageElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{};
    static constexpr bool kCanConditionallyRender = false;

    ImageRef ref{};

    Json toMap() const;
    static ImageElementModel fromMap(const Json &map);

    friend bool operator==(const ImageElementModel &, const ImageElementModel &) = default;
};

// The photo of the artist assigned to trackRef (word "headshot").
struct HeadshotElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{
        PropertyUpdateContracts::trackAssignment};
    static constexpr bool kCanConditionallyRender = true;

    TrackRef trackRef{};

    Json toMap() const;
    static HeadshotElementModel fromMap(const Json &map);

    friend bool operator==(const HeadshotElementModel &, const HeadshotElementModel &) = default;
};

// No content (word "blank"). It carries neither a contract set nor a conditional flag; readers
// take those as empty and false, so it shows no property card and is never left out.
struct BlankElementModel
{
    Json toMap() const;

    friend bool operator==(const BlankElementModel &, const BlankElementModel &) = default;
};

} // namespace tavrel
