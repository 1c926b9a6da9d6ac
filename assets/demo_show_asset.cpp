#include "assets/demo_show_asset.h"

#include <QFile>

namespace tavrel {

QByteArray demoShowBytes()
{
    QFile file(QString::fromLatin1(kDemoShowAsset));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tavrel
