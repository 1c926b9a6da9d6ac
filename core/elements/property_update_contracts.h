#pragma once

#include "core/enum-converters/enum_words.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavrel {

// The groups of properties an element kind accepts; the property panel shows one card per group
// in the union over the selected elements.
enum class PropertyUpdateContracts { container, shape, textData, textStyle, trackAssignment };

// "PropertyUpdateContracts." followed by the value's name.
template <> struct EnumWords<PropertyUpdateContracts>
{
    static constexpr std::string_view kTypeName = "PropertyUpdateContracts";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "container", "shape", "textData", "textStyle", "trackAssignment"};
    static constexpr std::string_view kOutsideName = "unknown";
};

// A set of PropertyUpdateContracts, cheap to unite over a large selection.
class PropertyUpdateContractSet
{
public:
    constexpr PropertyUpdateContractSet() = default;
    constexpr PropertyUpdateContractSet(std::initializer_list<PropertyUpdateContracts> values)
    {
        for (const PropertyUpdateContracts value : values)
            m_bits |= bit(value);
    }

    constexpr bool contains(PropertyUpdateContracts value) const
    {
        return (m_bits & bit(value)) != 0;
    }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr void insert(PropertyUpdateContracts value) { m_bits |= bit(value); }

    constexpr PropertyUpdateContractSet &operator|=(PropertyUpdateContractSet other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    friend constexpr PropertyUpdateContractSet operator|(PropertyUpdateContractSet a,
                                                         PropertyUpdateContractSet b)
    {
        return a |= b;
    }
    friend constexpr bool operator==(PropertyUpdateContractSet,
                                     PropertyUpdateContractSet) = default;

private:
    static constexpr std::uint8_t bit(PropertyUpdateContracts value)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(value));
    }

    std::uint8_t m_bits = 0;
};

} // namespace tavrel
