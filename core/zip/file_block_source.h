#pragma once

// Part of the zip layer's implementation; not part of its interface.

#include <zip.h>

#include <cstdint>
#include <ctime>

namespace tavrel::zipdetail {

// A seekable libzip source over the open file fd, of size bytes, that reads it in large blocks:
// libzip's own file source reads through stdio a page at a time, thousands of reads for a show.
// The source owns fd from here on. nullptr, with fd closed and error set, when libzip cannot
// make the source.
zip_source_t *fileBlockSource(int fd, std::uint64_t size, time_t mtime, zip_error_t *error);

} // namespace tavrel::zipdetail
