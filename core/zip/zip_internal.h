#pragma once

// Helpers shared by the zip writer and reader; not part of the layer's interface.

#include "core/zip/zip_error.h"

#include <zip.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::zipdetail {

// The libzip error's text.
std::string errorText(zip_error_t *error);
std::string errorText(int code);

// A name for a temporary file beside fileName: "." + fileName + ".tmp-" + random hex.
std::string tempNameFor(const std::string &fileName);
// Whether `name` is one of tempNameFor(fileName)'s names, with or without the "." + 6 letters or
// digits that libzip adds to a temporary of its own.
bool isTempNameFor(std::string_view name, const std::string &fileName);
// A path next to `target` that does not exist yet, named by tempNameFor.
std::filesystem::path siblingTempPath(const std::filesystem::path &target);

// Creates `path` exclusively (O_EXCL|O_NOFOLLOW, mode 0666 before the umask); -1 with errno set.
int createExclusive(const std::filesystem::path &path);
// The same for `name` in the open folder dirFd.
int createExclusiveAt(int dirFd, const std::string &name);

// Writes all bytes, retrying short writes; false with errno set on failure.
bool writeAll(int fd, const char *data, std::size_t size);

// fsync of the file and of the folder holding it, so a rename survives a power cut.
void syncFile(const std::filesystem::path &path);
void syncDirectory(const std::filesystem::path &dir);

// The segments of an entry name with empty and "." segments dropped; nullopt for a name that
// is absolute or has a ".." segment (backslashes count as separators for this test).
std::optional<std::vector<std::string>> safeSegments(std::string_view name);
// The path an entry name stands for: its safe segments joined by "/", so "./a//b" is "a/b";
// nullopt when safeSegments refuses the name or it names nothing.
std::optional<std::string> normalisedPath(std::string_view name);

// Sets the UTF-8 name flag of every entry of the finished archive at `path` (libzip sets it
// only for non-ASCII names): in the central directory, and in the local headers unless they
// were all written with it. Archives in Zip64 form are left as they are.
enum class LocalHeaders { Unmarked, Marked };
void markNamesUtf8(const std::filesystem::path &path, LocalHeaders localHeaders);
// The same for the central directory of an archive still in memory: bytes are its last size
// bytes, from its offset start. Whether it did: false, with some flags perhaps set, when they do
// not hold the whole directory and end record, for a Zip64 archive, and for a damaged one.
bool markCentralDirectoryUtf8(unsigned char *bytes, std::size_t size, std::uint64_t start);

// The commands a source callback answers, as the bitmap ZIP_SOURCE_SUPPORTS asks for (what
// libzip's variadic helper computes, without passing an enum through varargs).
zip_int64_t zipCommandBitmap(std::initializer_list<zip_source_cmd_t> commands);

[[noreturn]] void throwErrno(ZipErrorKind kind, const std::string &what);

} // namespace tavrel::zipdetail
