#pragma once

#include "core/models/json_fields.h"

#include <cstddef>
#include <string>

namespace tavrel {

// A stored media file named by uid and extension (with its leading dot, ".jpg"). The empty ref,
// uid "" and ext "", means no file. The uid and ext come from files anyone can craft and become
// file names, so the readers refuse any that is not a plain file-name part.
struct ImageRef
{
    std::string uid;
    std::string ext;

    bool isEmpty() const { return uid.empty() && ext.empty(); }
    std::string basename() const { return uid + ext; }

    Json toMap() const;
    std::string toJson() const;
    // nullptr (missing or null) gives the empty ref; otherwise both keys must be texts.
    static ImageRef fromMap(const Json *map);

    friend bool operator==(const ImageRef &, const ImageRef &) = default;
};

struct FontRef
{
    std::string uid;
    std::string ext;

    bool isEmpty() const { return uid.empty() && ext.empty(); }
    std::string basename() const { return uid + ext; }

    Json toMap() const;
    std::string toJson() const;
    static FontRef fromMap(const Json *map);

    friend bool operator==(const FontRef &, const FontRef &) = default;
};

// A uid that is empty or a single file-name part ("/", "\\" and NUL absent, not "." or "..").
bool isSafeMediaUid(const std::string &uid);
// An ext that is empty or "." followed by 1 to 10 ASCII letters or digits.
bool isSafeMediaExt(const std::string &ext);

} // namespace tavrel

template <> struct std::hash<tavrel::ImageRef>
{
    std::size_t operator()(const tavrel::ImageRef &ref) const noexcept
    {
        return std::hash<std::string>()(ref.uid) * 31 ^ std::hash<std::string>()(ref.ext);
    }
};

template <> struct std::hash<tavrel::FontRef>
{
    std::size_t operator()(const tavrel::FontRef &ref) const noexcept
    {
        return std::hash<std::string>()(ref.uid) * 37 ^ std::hash<std::string>()(ref.ext);
    }
};
