#include "core/elements/property_update_contracts.h"

namespace tavrel {} // namespace tavrel
