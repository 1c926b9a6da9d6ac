#pragma once

#include <QByteArray>

#include <filesystem>
#include <string_view>

namespace tavrel {

// Whole-file reads and writes that fail with std::filesystem::filesystem_error, whose code() is
// the operating system's (ENOENT for a missing file).
QByteArray readWholeFile(const std::filesystem::path &file);
void writeWholeFile(const std::filesystem::path &file, std::string_view content);

} // namespace tavrel
