#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tavrel {

// A component the program ships with: its notice (Markdown) and the full texts of its licences.
struct ShippedComponent
{
    QString name;
    QString noticeResource;
    QStringList licenceTextResources;
};

// In the order the licences page lists them.
const std::vector<ShippedComponent> &shippedComponents();

} // namespace tavrel
