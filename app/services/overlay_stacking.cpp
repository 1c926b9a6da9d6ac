/*
 * Raises the dialog hosts first and the notice hosts after them, because the child raised last
 * ends up on top.
 */
#include "app/services/overlay_stacking.h"

#include "app/services/dialog_host.h"
#include "app/services/notice_host.h"

namespace tavrel {

void raiseOverlays(QWidget *window)
{
    if (!window)
        return;
    for (DialogHost *host : window->findChildren<DialogHost *>(Qt::FindDirectChildrenOnly))
        host->raise();
    for (NoticeHost *host : window->findChildren<NoticeHost *>(Qt::FindDirectChildrenOnly))
        host->raise();
}

} // namespace tavrel
