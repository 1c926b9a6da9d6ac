#pragma once

#include "core/slides/slide_model.h"

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tavrel {

// How the export names a slide to the user: its name, "Slide " and its position counted from 1
// when it has none, "Unknown" for no slide.
std::string getSlideName(const SlideModel *slide);

// The extension of every exported slide picture.
inline constexpr std::string_view kSlideImageExtension = ".jpeg";

// A slide name made safe as a file name: the characters no file system takes (/ ? < > \ : * |
// and the double quote) and control characters become "_", names Windows reserves ("CON",
// "...", "lpt1.txt") become "_", a run of dots and spaces at the end becomes one "_", and the
// result keeps at most 255 characters.
std::string sanitizeFilename(std::string_view name);

// The name without extension of a slide's picture: "00" and the slide's position counted from 1,
// then "_" and the cleaned name when it has one ("003_Finale"); "Slide" for no slide.
std::string getSlideFileName(const SlideModel *slide);

// The longest file name, in bytes, that the folder's file system takes (255 when it won't say).
std::size_t maxFileNameBytes(const std::filesystem::path &directory);

// `name` + `suffix` + the extension, shortened to at most maxBytes bytes by cutting the end of
// the slide name (at a whole UTF-8 character) while the leading number, the suffix (" copy"s)
// and the extension stay whole.
std::string fitFileName(std::string_view name, std::string_view suffix, std::size_t maxBytes);

// The file a slide's picture is written to in `directory`. When overwriting, the name itself;
// otherwise " copy" is appended while a file of that name exists or `taken` already holds it
// (another slide of this export claimed it). Names are fitted to the file system's limit.
std::string chooseSlideImageFileName(const std::filesystem::path &directory,
                                     std::string_view baseName, bool overwriteExisting,
                                     const std::set<std::string> &taken);

// Whether the export could have written a file of this name: "00" and a slide number, "_" and
// a name or nothing, any " copy"s, then ".jpeg" or ".jpg". Clearing a folder before an export
// deletes only these, never the folder's other pictures.
bool isSlideImageFileName(std::string_view fileName);

} // namespace tavrel
