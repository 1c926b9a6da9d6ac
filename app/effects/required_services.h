#pragma once

#include <string_view>

namespace tavrel {

class Storage;
class StorageMedia;
class Store;

// The store's storage and media services for the actions named by `actions` ("The artist
// actions"); a missing one is a programming error (std::logic_error).
Storage &storageFor(Store &store, std::string_view actions);
const StorageMedia &mediaFor(Store &store, std::string_view actions);

} // namespace tavrel
