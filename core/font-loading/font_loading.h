#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {

struct FontModel;

struct FontLoadingResult
{
    bool success = false;
};

// One font to register: the show's font uid, the family its text elements name, the file's
// bytes, and the outcome once tried.
struct FontLoadCandidate
{
    std::string uid;
    std::string familyName;
    QByteArray bytes;
    std::optional<FontLoadingResult> result;
};

FontLoadCandidate makeFontLoadCandidate(const FontModel &font, QByteArray bytes);

// A call without a family name.
class FontLoadingError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    std::string message() const { return what(); }
};

// The face that a show's family name stands for: the family Qt registered from the font file
// (the name inside the file, not the show's) and the file's style.
struct RegisteredFontFace
{
    QString family;
    QString styleName;
};

// Registers font files from a show with Qt's font database at run time, under the show's family
// name. Qt knows a font by the family written inside its file, so each show name is also
// installed as a QFont substitution of that family and kept in a table (registeredFace) for the
// renderer: a lookup by the show's name finds the font either way. Registrations last for the
// life of the process; the same bytes under the same name are registered once. Needs a
// QGuiApplication; call on its thread.
class FontLoading final
{
public:
    // Throws FontLoadingError for an empty family name; bytes that are not a font give
    // success false.
    static FontLoadingResult loadFont(const std::string &familyName, const QByteArray &bytes);

    // Tries every candidate and returns them in the given order, each with its result. A
    // candidate without a family name makes the call throw FontLoadingError, after all the
    // others have been registered.
    static std::vector<FontLoadCandidate> loadFonts(std::vector<FontLoadCandidate> candidates);

    // The uids of the candidates that were registered.
    static std::vector<std::string>
    loadedFontUids(const std::vector<FontLoadCandidate> &candidates);

    // The face registered under a show's family name, or nullopt when none was.
    static std::optional<RegisteredFontFace> registeredFace(const std::string &familyName);
};

} // namespace tavrel
