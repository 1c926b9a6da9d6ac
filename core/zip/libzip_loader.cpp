// The libzip functions this layer calls, each handing on to libzip loaded with the first call.
// Linking libzip would load it, and the libcrypto it needs, with the program, before its first
// window: a few hundred pages of relocations for archives opened minutes later, if at all.
#include "core/zip/zip_error.h"

// The definitions below stay inside the library that holds them: libzip, once loaded, binds its
// own calls to itself.
#define ZIP_EXTERN __attribute__((visibility("hidden")))
#include <zip.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

// The load is tried once per process, by whichever thread comes first; others wait in call_once
// and then read the same result. The handle is never closed, so function pointers taken from it
// stay valid.
void *libzipHandle()
{
    static std::once_flag once;
    static void *handle = nullptr;
    static std::string failure;
    // A failed load is stored and not thrown from inside, since an exception leaving the callable
    // would leave the flag unset and the next call would load again.
    std::call_once(once, [] {
        // RTLD_NOW resolves the library's symbols here, so an unmet dependency shows as a null
        // handle and not during a later archive call. RTLD_LOCAL keeps its names out of other
        // libraries' lookups; dlsym on the handle still finds them.
        handle = ::dlopen(TAVREL_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Read before any other dl call on this thread can replace the message. The result may
            // be null, which std::string must not be given.
            const char *reason = ::dlerror();
            failure = reason ? reason : "unknown reason";
        }
    });
    // This stands outside call_once, so each call after a failed load throws with the stored
    // reason.
    if (!handle)
        throw tavrel::ZipError(tavrel::ZipErrorKind::FileSystem,
                               "The zip library " TAVREL_LIBZIP_SONAME " could not be loaded: " +
                                   failure);
    return handle;
}

// Function is a plain function type, such as int(zip_t *), taken from the declaration in zip.h.
// The symbol found is not checked against it, so header and loaded library must agree on
// signatures.
template <typename Function> Function *libzipFunction(const char *name)
{
    // Searching by handle covers libzip and its dependencies, and so finds libzip's definition,
    // not the forwarder of the same name here.
    void *symbol = ::dlsym(libzipHandle(), name);
    // A throw here leaves the forwarder's static pointer uninitialised, so its next call looks the
    // name up again.
    if (!symbol)
        throw tavrel::ZipError(tavrel::ZipErrorKind::FileSystem,
                               std::string("The zip library " TAVREL_LIBZIP_SONAME " lacks ") +
                                   name);
    return reinterpret_cast<Function *>(symbol);
}

} // namespace

// Looked up once per function; the arguments are passed on unchanged.
#define TAVREL_LIBZIP_FORWARD(name, ...)                                                           \
    static auto *const real = libzipFunction<decltype(::name)>(#name);                             \
    return real(__VA_ARGS__)

extern "C" {

// The definition has to repeat the zip.h signature, as two C functions of one name cannot differ
// in parameters. Like the other forwarders it can throw ZipError, besides whatever libzip itself
// reports.
void zip_error_init(zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_error_init, error);
}

void zip_error_init_with_code(zip_error_t *error, int code)
{
    TAVREL_LIBZIP_FORWARD(zip_error_init_with_code, error, code);
}

void zip_error_fini(zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_error_fini, error);
}

void zip_error_set(zip_error_t *error, int zipCode, int systemCode)
{
    TAVREL_LIBZIP_FORWARD(zip_error_set, error, zipCode, systemCode);
}

int zip_error_code_zip(const zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_error_code_zip, error);
}

// The text belongs to the error object, so it has to be copied before zip_error_fini.
const char *zip_error_strerror(zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_error_strerror, error);
}

zip_int64_t zip_error_to_data(const zip_error_t *error, void *data, zip_uint64_t length)
{
    TAVREL_LIBZIP_FORWARD(zip_error_to_data, error, data, length);
}

const char *zip_strerror(zip_t *archive)
{
    TAVREL_LIBZIP_FORWARD(zip_strerror, archive);
}

const char *zip_file_strerror(zip_file_t *file)
{
    TAVREL_LIBZIP_FORWARD(zip_file_strerror, file);
}

// On success the archive owns the source; on failure the caller still does and has to free it.
zip_t *zip_open_from_source(zip_source_t *source, int flags, zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_open_from_source, source, flags, error);
}

// Sources added to the archive are read during this call, so their data must last until then. On
// failure the archive stays open and still needs zip_discard.
int zip_close(zip_t *archive)
{
    TAVREL_LIBZIP_FORWARD(zip_close, archive);
}

void zip_discard(zip_t *archive)
{
    TAVREL_LIBZIP_FORWARD(zip_discard, archive);
}

zip_int64_t zip_get_num_entries(zip_t *archive, zip_flags_t flags)
{
    TAVREL_LIBZIP_FORWARD(zip_get_num_entries, archive, flags);
}

void zip_stat_init(zip_stat_t *stat)
{
    TAVREL_LIBZIP_FORWARD(zip_stat_init, stat);
}

int zip_stat_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t *stat)
{
    TAVREL_LIBZIP_FORWARD(zip_stat_index, archive, index, flags, stat);
}

zip_file_t *zip_fopen_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags)
{
    TAVREL_LIBZIP_FORWARD(zip_fopen_index, archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t *file, void *buffer, zip_uint64_t length)
{
    TAVREL_LIBZIP_FORWARD(zip_fread, file, buffer, length);
}

int zip_fclose(zip_file_t *file)
{
    TAVREL_LIBZIP_FORWARD(zip_fclose, file);
}

zip_int64_t zip_file_add(zip_t *archive, const char *name, zip_source_t *source, zip_flags_t flags)
{
    TAVREL_LIBZIP_FORWARD(zip_file_add, archive, name, source, flags);
}

zip_int64_t zip_dir_add(zip_t *archive, const char *name, zip_flags_t flags)
{
    TAVREL_LIBZIP_FORWARD(zip_dir_add, archive, name, flags);
}

int zip_set_file_compression(zip_t *archive, zip_uint64_t index, zip_int32_t method,
                             zip_uint32_t level)
{
    TAVREL_LIBZIP_FORWARD(zip_set_file_compression, archive, index, method, level);
}

int zip_file_get_external_attributes(zip_t *archive, zip_uint64_t index, zip_flags_t flags,
                                     zip_uint8_t *system, zip_uint32_t *attributes)
{
    TAVREL_LIBZIP_FORWARD(zip_file_get_external_attributes, archive, index, flags, system,
                          attributes);
}

int zip_file_set_external_attributes(zip_t *archive, zip_uint64_t index, zip_flags_t flags,
                                     zip_uint8_t system, zip_uint32_t attributes)
{
    TAVREL_LIBZIP_FORWARD(zip_file_set_external_attributes, archive, index, flags, system,
                          attributes);
}

// With freep nonzero libzip releases data with free, so it must come from malloc; with zero the
// caller keeps it alive for as long as the source is used.
zip_source_t *zip_source_buffer(zip_t *archive, const void *data, zip_uint64_t length, int freep)
{
    TAVREL_LIBZIP_FORWARD(zip_source_buffer, archive, data, length, freep);
}

zip_source_t *zip_source_buffer_create(const void *data, zip_uint64_t length, int freep,
                                       zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_source_buffer_create, data, length, freep, error);
}

zip_source_t *zip_source_file(zip_t *archive, const char *path, zip_uint64_t start,
                              zip_int64_t length)
{
    TAVREL_LIBZIP_FORWARD(zip_source_file, archive, path, start, length);
}

zip_source_t *zip_source_file_create(const char *path, zip_uint64_t start, zip_int64_t length,
                                     zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_source_file_create, path, start, length, error);
}

zip_source_t *zip_source_function(zip_t *archive, zip_source_callback callback, void *userdata)
{
    TAVREL_LIBZIP_FORWARD(zip_source_function, archive, callback, userdata);
}

zip_source_t *zip_source_function_create(zip_source_callback callback, void *userdata,
                                         zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_source_function_create, callback, userdata, error);
}

// Only for a source that no archive has taken over.
void zip_source_free(zip_source_t *source)
{
    TAVREL_LIBZIP_FORWARD(zip_source_free, source);
}

zip_int64_t zip_source_seek_compute_offset(zip_uint64_t offset, zip_uint64_t length, void *data,
                                           zip_uint64_t dataLength, zip_error_t *error)
{
    TAVREL_LIBZIP_FORWARD(zip_source_seek_compute_offset, offset, length, data, dataLength, error);
}

} // extern "C"
