#pragma once

#include <QSaveFile>

namespace tavrel {

// Commits a save file only once what it still buffers is written. QSaveFile::commit() does not
// notice a failed flush of its buffer (a full disk, a file size limit) and would replace the
// target by a file cut short. When the flush fails, the file is left uncommitted with the flush's
// reason in errorString(); its destructor then discards what was written.
inline bool commitWhole(QSaveFile &file)
{
    // A write cut short gives no reason; the next one fails with the system's (or completes).
    if (!file.flush() && !file.flush())
        return false;
    return file.commit();
}

} // namespace tavrel
