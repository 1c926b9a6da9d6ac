/*
 * Builds the fixed list of shipped components once and hands out a reference to it. The two
 * helpers only form resource paths and open nothing, so a misspelt name shows up when the resource
 * is read. The first call also registers the resource object that holds those files.
 */
#include "assets/license_assets.h"

// Defined by the resource object; naming it links the object wherever this file is.
int qInitResources_tavrel_licenses();

namespace tavrel {

namespace {

QString notice(const char *name)
{
    return QStringLiteral(":/assets/licenses/") + QLatin1String(name) + QStringLiteral(".md");
}

QString text(const char *name)
{
    return QStringLiteral(":/assets/licenses/texts/") + QLatin1String(name) +
           QStringLiteral(".txt");
}

} // namespace

const std::vector<ShippedComponent> &shippedComponents()
{
    static const int registered = qInitResources_tavrel_licenses();
    Q_UNUSED(registered);
    // Entries with an empty list have a notice and no separate licence text. Several components
    // can share one text: text("Apache-2.0") gives ":/assets/licenses/texts/Apache-2.0.txt" each
    // time.
    static const std::vector<ShippedComponent> components{
        {QStringLiteral("Qt"), notice("qt"), {text("LGPL-3"), text("GPL-3")}},
        {QStringLiteral("libzip"), notice("libzip"), {}},
        {QStringLiteral("zlib"), notice("zlib"), {}},
        {QStringLiteral("nlohmann json"), notice("nlohmann_json"), {}},
        {QStringLiteral("OpenCV"), notice("opencv"), {text("Apache-2.0")}},
        {QStringLiteral("Avahi"), notice("avahi"), {text("LGPL-2.1")}},
        {QStringLiteral("OpenSSL"), notice("openssl"), {text("Apache-2.0")}},
        {QStringLiteral("Poppins"), notice("poppins"), {text("OFL-1.1")}},
        {QStringLiteral("Built-in fonts"),
         notice("built_in_fonts"),
         {text("OFL-1.1"), text("Apache-2.0")}},
        {QStringLiteral("Material Icons"), notice("material_icons"), {text("Apache-2.0")}},
        {QStringLiteral("Material Design Icons"),
         notice("material_design_icons"),
         {text("OFL-1.1")}},
    };
    return components;
}

} // namespace tavrel
