#pragma once

#include "core/models/json_fields.h"

#include <string>

namespace tavrel {

// An extra named text field that every artist may fill in; an artist-name element can show it
// instead of the name.
struct SubtitleFieldModel
{
    std::string uid;
    std::string fieldName;

    Json toMap() const;
    std::string toJson() const;
    // Both keys default to "".
    static SubtitleFieldModel fromMap(const Json &map);

    // "SubtitleFieldModel(uid: <uid>, fieldName: <fieldName>)"
    std::string toString() const;

    friend bool operator==(const SubtitleFieldModel &, const SubtitleFieldModel &) = default;
};

} // namespace tavrel
