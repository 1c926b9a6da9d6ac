#pragma once

#include <QString>

namespace tavrel::theme {

// A tool tip that shows text exactly as written. Qt renders a tool tip as rich text whenever
// it looks like markup, so a name such as "<b>Stage</b>" from a device or a file would lose its
// tags, and an "<img>" in one would load a picture; such text is escaped, other text stays as
// it is.
QString plainToolTip(const QString &text);

} // namespace tavrel::theme
