#include "assets/guide_assets.h"

namespace tavrel {

QString assetResource(const std::string &assetPath)
{
    return QStringLiteral(":/") + QString::fromStdString(assetPath);
}

} // namespace tavrel
