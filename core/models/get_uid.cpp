/*
 * Makes a new identifier by formatting a fresh Qt UUID as text.
 */
#include "core/models/get_uid.h"

#include <QUuid>

namespace tavrel {

std::string getUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

} // namespace tavrel
