#include "assets/guide_assets.h"

// Defined by the resource object; naming it links the object wherever this file is.
int qInitResources_tavrel_guides();

namespace tavrel {

QString assetResource(const std::string &assetPath)
{
    static const int registered = qInitResources_tavrel_guides();
    Q_UNUSED(registered);
    return QStringLiteral(":/") + QString::fromStdString(assetPath);
}

} // namespace tavrel
