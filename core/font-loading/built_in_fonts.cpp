#include "core/font-loading/built_in_fonts.h"

#include "assets/built_in_font_assets.h"
#include "core/logging/log_fallback.h"

#include <QByteArray>
#include <QDir>
#include <QFontDatabase>
#include <QResource>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

namespace {

struct Family
{
    const char *name;
    // The family written in the files.
    const char *face;
    // A folder of the resources (a relative name: every font file in it) or a Debian font
    // package's folder (an absolute path, with the files to take from it).
    const char *folder;
    std::vector<const char *> files;
};

// Debian wants fonts it packages shared, not copied: those come from the packages the program
// depends on. Debian's "Lobster" file is in fact Lobster Two Bold Italic, and its EB Garamond
// bold lacks the accented letters, so those two come with the program.
const std::vector<Family> &families()
{
    static const std::vector<Family> table = {
        {"Abril Fatface", "Abril Fatface", "abril-fatface", {}},
        {"Alfa Slab One", "Alfa Slab One", "alfa-slab-one", {}},
        {"Arima Madurai", "Arima Madurai", "arima-madurai", {}},
        {"Arvo", "Arvo", "arvo", {}},
        {"Averia Serif Libre", "Averia Serif Libre", "averia-serif-libre", {}},
        {"Bebas Neue",
         "Bebas Neue",
         "/usr/share/fonts/opentype/bebas-neue",
         {"BebasNeue-Regular.otf", "BebasNeue-Bold.otf"}},
        {"Cardo",
         "Cardo",
         "/usr/share/fonts/truetype/cardo",
         {"Cardo104s.ttf", "Cardob101.ttf", "Cardoi99.ttf"}},
        {"Chonburi", "Chonburi", "chonburi", {}},
        {"Cinzel", "Cinzel", "cinzel", {}},
        {"Comfortaa",
         "Comfortaa",
         "/usr/share/fonts/truetype/comfortaa",
         {"Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf"}},
        {"Concert One", "Concert One", "concert-one", {}},
        {"Cormorant Garamond", "Cormorant Garamond", "cormorant-garamond", {}},
        {"EB Garamond", "EB Garamond", "eb-garamond", {}},
        {"Fredoka One", "Fredoka One", "fredoka-one", {}},
        {"Gravitas One", "Gravitas One", "gravitas-one", {}},
        {"Libre Baskerville", "Libre Baskerville", "libre-baskerville", {}},
        {"Limelight", "Limelight", "limelight", {}},
        {"Lobster Two",
         "Lobster Two",
         "/usr/share/fonts/opentype/lobstertwo",
         {"LobsterTwo-Regular.otf", "LobsterTwo-Bold.otf", "LobsterTwo-Italic.otf",
          "LobsterTwo-BoldItalic.otf"}},
        {"Lobster", "Lobster", "lobster", {}},
        {"Lora", "Lora", "lora", {}},
        {"Merriweather", "Merriweather", "merriweather", {}},
        {"PT Serif",
         "PT Serif",
         "/usr/share/fonts/truetype/paratype",
         {"PTF55F.ttf", "PTF75F.ttf", "PTF56F.ttf", "PTF76F.ttf"}},
        {"Passion One", "Passion One", "passion-one", {}},
        {"Patua One", "Patua One", "patua-one", {}},
        {"Playfair Display", "Playfair Display", "playfair-display", {}},
        {"Righteous", "Righteous", "righteous", {}},
        {"Special Elite", "Special Elite", "special-elite", {}},
        {"Staatliches", "Staatliches", "staatliches", {}},
        {"Tinos",
         "Tinos",
         "/usr/share/fonts/truetype/croscore",
         {"Tinos-Regular.ttf", "Tinos-Bold.ttf", "Tinos-Italic.ttf", "Tinos-BoldItalic.ttf"}},
        {"Vollkorn",
         "Vollkorn",
         "/usr/share/fonts/truetype/vollkorn",
         {"Vollkorn-Regular.ttf", "Vollkorn-Bold.ttf", "Vollkorn-Italic.ttf",
          "Vollkorn-BoldItalic.ttf"}},
        // Liberation Sans has the metrics of Arial, so texts laid out for Arial keep their
        // line breaks; the renderer also falls back to it.
        {"Arial",
         "Liberation Sans",
         "/usr/share/fonts/truetype/liberation2",
         {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
          "LiberationSans-BoldItalic.ttf"}},
    };
    return table;
}

QStringList filesOf(const Family &family)
{
    QStringList paths;
    if (family.files.empty()) {
        const QDir resources(builtInFontResourceFolder(family.folder));
        for (const QString &file : resources.entryList(
                 {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name))
            paths.push_back(resources.filePath(file));
    } else {
        for (const char *file : family.files)
            paths.push_back(QLatin1String(family.folder) + QLatin1Char('/') + QLatin1String(file));
    }
    return paths;
}

int addFontFile(const QString &path)
{
    if (!path.startsWith(QLatin1Char(':')))
        return QFontDatabase::addApplicationFont(path);
    const QResource resource(path);
    if (!resource.isValid())
        return -1;
    // Stored uncompressed in the program: Qt reads the faces where they lie, without a copy.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

// Each family is registered on its own the first time it is needed: the first text of a slide
// waits for its own faces and the fallback's, not for all thirty families.
struct Registry
{
    explicit Registry(std::size_t count) : once(count), faces(count) {}
    std::vector<std::once_flag> once;
    // The family Qt knows each entry by, once registered; nullopt when none of its files could be.
    std::vector<std::optional<QString>> faces;
};

Registry &registry()
{
    static Registry instance(families().size());
    return instance;
}

std::optional<QString> registerFamily(const Family &family)
{
    const QString face = QString::fromLatin1(family.face);
    QStringList failed;
    bool registered = false;
    for (const QString &path : filesOf(family)) {
        const int id = addFontFile(path);
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(face))
            registered = true;
        else
            failed.push_back(path);
    }
    if (!failed.isEmpty() || !registered) {
        const std::string message =
            "A face of the built-in font " + std::string(family.name) +
            (registered ? " could not be registered; its texts use another face of it."
                        : " could not be registered; its texts are drawn in the fallback.");
        logWarning(message, failed.isEmpty() ? std::string("no font file")
                                             : failed.join(QStringLiteral(", ")).toStdString());
    }
    return registered ? std::optional<QString>(face) : std::nullopt;
}

// The faces of families()[index], registering them on first use; concurrent callers wait for
// the first.
const std::optional<QString> &registeredFamily(std::size_t index)
{
    Registry &fonts = registry();
    std::call_once(fonts.once[index],
                   [&] { fonts.faces[index] = registerFamily(families()[index]); });
    return fonts.faces[index];
}

// Lower-case built-in name -> its index in families().
const std::map<QString, std::size_t> &indexByName()
{
    static const std::map<QString, std::size_t> names = [] {
        std::map<QString, std::size_t> result;
        for (std::size_t i = 0; i < families().size(); ++i)
            result.emplace(QString::fromLatin1(families()[i].name).toLower(), i);
        return result;
    }();
    return names;
}

} // namespace

const QStringList &builtInFontFamilies()
{
    static const QStringList names = [] {
        QStringList result;
        for (const Family &family : families())
            result.push_back(QString::fromLatin1(family.name));
        return result;
    }();
    return names;
}

void registerBuiltInFonts()
{
    // The fallback first, as every text may need it.
    const std::size_t count = families().size();
    for (std::size_t i = 0; i < count; ++i)
        registeredFamily((i + count - 1) % count);
}

std::optional<QString> builtInFaceFamily(const QString &name)
{
    // The fallback is the last entry; a text in any family may need it.
    registeredFamily(families().size() - 1);
    const auto it = indexByName().find(name.toLower());
    if (it == indexByName().end())
        return std::nullopt;
    return registeredFamily(it->second);
}

} // namespace tavrel
