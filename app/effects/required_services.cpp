/*
 * Both lookups turn a null service pointer into a std::logic_error that begins with the caller's
 * wording, so callers receive a reference and need no null check of their own.
 */
#include "app/effects/required_services.h"

#include "app/store/store.h"

#include <stdexcept>
#include <string>

namespace tavrel {

Storage &storageFor(Store &store, std::string_view actions)
{
    Storage *storage = store.services().storage;
    if (!storage)
        throw std::logic_error(std::string(actions) + " need the storage service.");
    return *storage;
}

const StorageMedia &mediaFor(Store &store, std::string_view actions)
{
    const StorageMedia *media = store.services().media;
    if (!media)
        throw std::logic_error(std::string(actions) + " need the media service.");
    return *media;
}

} // namespace tavrel
