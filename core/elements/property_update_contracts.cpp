#include "core/elements/property_update_contracts.h"

namespace tavrel {

std::string toString(PropertyUpdateContracts value)
{
    const char *name = "unknown";
    switch (value) {
    case PropertyUpdateContracts::container:
        name = "container";
        break;
    case PropertyUpdateContracts::shape:
        name = "shape";
        break;
    case PropertyUpdateContracts::textData:
        name = "textData";
        break;
    case PropertyUpdateContracts::textStyle:
        name = "textStyle";
        break;
    case PropertyUpdateContracts::trackAssignment:
        name = "trackAssignment";
        break;
    }
    return std::string("PropertyUpdateContracts.") + name;
}

} // namespace tavrel
