#pragma once

#include <QByteArray>

namespace tavrel::codec {

// Whether libjpeg finds damaged data while it decodes a JPEG: scan data that does not decode or
// ends early, stray bytes between markers. libjpeg reports these only as warnings and fills in
// the rest, so a reader that goes by its result alone takes the picture as whole. A file that
// libjpeg cannot decode at all is not counted here: the reader refuses it anyway. Safe on any
// thread.
bool hasDamagedJpegData(const QByteArray &bytes);

} // namespace tavrel::codec
