#include "assets/demo_show_asset.h"

#include <QFile>

// Defined by the resource object; naming it links the object wherever this file is.
int qInitResources_tavrel_demo_show();

namespace tavrel {

QByteArray demoShowBytes()
{
    static const int registered = qInitResources_tavrel_demo_show();
    Q_UNUSED(registered);
    QFile file(QString::fromLatin1(kDemoShowAsset));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tavrel
