#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"
#include "core/models/font_model.h"

#include <set>
#include <string>
#include <string_view>

namespace tavrel {

// otf for exactly ".otf"; anything else, ".OTF" too, is read as ttf.
FontEncoding getFontEncoding(std::string_view extension);

// Asks for a font file, registers it under its base name and copies it into the show; only a
// font that registered and was copied is added. Refusals are told in the font error dialog.
AsyncAction addCustomFont(ViewContext context);
// After a confirmation, removes these fonts from the show and deletes their files. Fonts stay
// registered with the text engine until the application ends.
AsyncAction removeCustomFont(ViewContext context, std::set<std::string> uids);

} // namespace tavrel
