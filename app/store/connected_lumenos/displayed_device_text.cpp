/*
 * Filters text in one pass over its bytes: a control sequence is skipped whole, and other bytes
 * are copied unchanged.
 */
#include "app/store/connected_lumenos/displayed_device_text.h"

namespace tavrel {

namespace {

// The length of the UTF-8 bidirectional control that text starts with, or 0.
std::size_t bidiControlAt(std::string_view text)
{
    if (text.starts_with("\xD8\x9C")) // U+061C
        return 2;
    if (text.size() < 3 || text[0] != '\xE2')
        return 0;
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    const bool marks = second == 0x80 && (third == 0x8E || third == 0x8F);
    // U+202E, for example, is E2 80 AE: the third byte lies within AA to AE, so 3 is returned.
    const bool embeddings = second == 0x80 && third >= 0xAA && third <= 0xAE;
    const bool isolates = second == 0x81 && third >= 0xA6 && third <= 0xA9;
    return (marks || embeddings || isolates) ? 3 : 0;
}

} // namespace

std::string displayedDeviceText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t control = bidiControlAt(text.substr(i))) {
            i += control;
            continue;
        }
        shown += text[i++];
    }
    return shown;
}

} // namespace tavrel
