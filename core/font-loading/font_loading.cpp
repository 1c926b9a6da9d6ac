/*
 * Registers a font's bytes with Qt and makes the show's family name lead to the family found in
 * them, through a QFont substitution and s_registrations. Candidates pass through loadFonts, which
 * fills in their results, and then loadedFontUids picks the successes. One mutex guards the table
 * for both loadFont and registeredFace.
 */
#include "core/font-loading/font_loading.h"

#include "core/models/font_model.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <map>
#include <mutex>

namespace tavrel {

namespace {

struct Registration
{
    QByteArray bytes;
    RegisteredFontFace face;
};

std::mutex s_mutex;
std::map<std::string, Registration> s_registrations;

} // namespace

FontLoadCandidate makeFontLoadCandidate(const FontModel &font, QByteArray bytes)
{
    return {font.uid, font.familyName, std::move(bytes), std::nullopt};
}

FontLoadingResult FontLoading::loadFont(const std::string &familyName, const QByteArray &bytes)
{
    if (familyName.empty())
        throw FontLoadingError("No familyName was provided to loadFont. A family name is required");

    // Held to the end, so that checking the table, registering with Qt and storing the entry form
    // one step.
    std::lock_guard lock(s_mutex);
    if (auto it = s_registrations.find(familyName);
        it != s_registrations.end() && it->second.bytes == bytes)
        return {true};

    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        return {false};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        // Without a family name nothing could refer to this font, so its registration is undone.
        QFontDatabase::removeApplicationFont(id);
        return {false};
    }

    // Only the first family in the file is used. The size 12 merely lets QRawFont load the bytes;
    // just the style name is kept.
    RegisteredFontFace face{families.front(), QRawFont(bytes, 12).styleName()};
    const QString showName = QString::fromStdString(familyName);
    // A later font under the same show name takes its place.
    QFont::removeSubstitutions(showName);
    // No substitution is needed when the names differ only in case, as Qt ignores case in family
    // names.
    if (showName.compare(face.family, Qt::CaseInsensitive) != 0)
        QFont::insertSubstitution(showName, face.family);
    s_registrations[familyName] = {bytes, face};
    return {true};
}

std::vector<FontLoadCandidate> FontLoading::loadFonts(std::vector<FontLoadCandidate> candidates)
{
    std::optional<FontLoadingError> firstError;
    for (FontLoadCandidate &candidate : candidates) {
        try {
            candidate.result = loadFont(candidate.familyName, candidate.bytes);
        } catch (const FontLoadingError &error) {
            // The loop goes on after an error: with the second of three candidates unnamed, the
            // first and third are still tried before the throw, but their results are not
            // returned.
            if (!firstError)
                firstError = error;
        }
    }
    if (firstError)
        throw *firstError;
    return candidates;
}

std::vector<std::string>
FontLoading::loadedFontUids(const std::vector<FontLoadCandidate> &candidates)
{
    std::vector<std::string> uids;
    for (const FontLoadCandidate &candidate : candidates) {
        // Skips candidates not yet tried (no result) as well as those that failed.
        if (candidate.result && candidate.result->success)
            uids.push_back(candidate.uid);
    }
    return uids;
}

std::optional<RegisteredFontFace> FontLoading::registeredFace(const std::string &familyName)
{
    std::lock_guard lock(s_mutex);
    const auto it = s_registrations.find(familyName);
    if (it == s_registrations.end())
        return std::nullopt;
    // Returns a copy, which stays valid after the lock is released and the entry replaced.
    return it->second.face;
}

} // namespace tavrel
