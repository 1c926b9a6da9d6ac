/*
 * Turns a slide's position and name into the file name its picture is written under. A base name
 * is built from the number and the cleaned slide name, then fitted to the folder's byte limit
 * again for each " copy" tried. Nothing here reserves a name: exportOne holds the run's mutex
 * while it chooses one and adds it to the taken set. The pattern that recognises exported files
 * mirrors this naming, so the two must change together.
 */
#include "core/slide_export/slide_file_names.h"

#include <QRegularExpression>
#include <QString>

#include <unistd.h>

#include <system_error>
#include <vector>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxNameCharacters = 255;

bool isForbidden(char32_t c)
{
    switch (c) {
    case U'/':
    case U'?':
    case U'<':
    case U'>':
    case U'\\':
    case U':':
    case U'*':
    case U'|':
    case U'"':
        return true;
    default:
        return c <= 0x1f || (c >= 0x80 && c <= 0x9f);
    }
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The first bytes of text, at most maxBytes, never splitting a UTF-8 character.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // text[end] is the first byte left out; if it continues a character, the cut moves back to
    // that character's start. "aé" is 3 bytes, so a limit of 2 gives "a".
    while (end > 0 && isContinuationByte(text[end]))
        --end;
    return text.substr(0, end);
}

} // namespace

std::string sanitizeFilename(std::string_view name)
{
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    std::u32string chars;
    for (const char32_t c : text.toUcs4())
        chars.push_back(isForbidden(c) ? U'_' : c);

    if (!chars.empty() && chars.find_first_not_of(U'.') == std::u32string::npos)
        chars = U"_";

    // Matches the whole name or the part before its first dot, in any case: "LPT1.txt" is
    // replaced, "console" stays.
    static const QRegularExpression reserved(
        QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (reserved.match(QString::fromUcs4(chars.data(), qsizetype(chars.size()))).hasMatch())
        chars = U"_";

    // When nothing but dots and spaces is left, the whole text is the trailing run. An empty name
    // stays empty.
    const std::size_t keep = chars.find_last_not_of(U". ");
    const std::size_t trailingFrom = keep == std::u32string::npos ? 0 : keep + 1;
    if (trailingFrom < chars.size())
        chars.replace(trailingFrom, std::u32string::npos, U"_");

    // Counts code points, not bytes, so the result may still exceed a file system's byte limit;
    // fitFileName deals with that.
    if (chars.size() > kMaxNameCharacters)
        chars.resize(kMaxNameCharacters);
    return QString::fromUcs4(chars.data(), qsizetype(chars.size())).toStdString();
}

std::string getSlideName(const SlideModel *slide)
{
    if (!slide)
        return "Unknown";
    return slide->name.empty() ? "Slide " + std::to_string(slide->index + 1) : slide->name;
}

std::string getSlideFileName(const SlideModel *slide)
{
    if (!slide)
        return "Slide";
    // The zeros are a fixed prefix, not padding: index 11 gives "0012".
    std::string name = "00" + std::to_string(slide->index + 1);
    if (!slide->name.empty())
        name += "_" + sanitizeFilename(slide->name);
    return name;
}

std::size_t maxFileNameBytes(const fs::path &directory)
{
    // pathconf returns -1 both on failure and when there is no limit.
    const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : 255;
}

std::string fitFileName(std::string_view name, std::string_view suffix, std::size_t maxBytes)
{
    const std::string_view extension = kSlideImageExtension;
    const std::size_t fixed = suffix.size() + extension.size();
    if (name.size() + fixed > maxBytes) {
        // The number before the "_" stays whole; the slide's name gives way.
        const std::size_t separator = name.find('_');
        const std::size_t numberEnd = separator == std::string_view::npos ? name.size() : separator;
        const std::size_t room = maxBytes > fixed ? maxBytes - fixed : 0;
        // The name is kept only if at least one byte fits after the "_". With 255 bytes and the
        // suffix " copy", room is 255 - 10 = 245.
        if (room > numberEnd + 1)
            name = utf8Prefix(name, room);
        else
            name = name.substr(0, numberEnd);
    }
    std::string file(name);
    file += suffix;
    file += extension;
    return file;
}

std::string chooseSlideImageFileName(const fs::path &directory, std::string_view baseName,
                                     bool overwriteExisting, const std::set<std::string> &taken)
{
    const std::size_t maxBytes = maxFileNameBytes(directory);
    std::string suffix;
    for (;;) {
        std::string file = fitFileName(baseName, suffix, maxBytes);
        if (overwriteExisting)
            return file;
        std::error_code error;
        // symlink_status does not follow links, so a dangling link also counts as an existing
        // file.
        const bool exists = fs::exists(fs::symlink_status(directory / file, error));
        // The set covers names claimed by other workers whose files are not yet in place.
        if (!exists && !taken.contains(file))
            return file;
        suffix += " copy";
    }
}

bool isSlideImageFileName(std::string_view fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^00[1-9][0-9]*(_.+)?( copy)*\\.(jpeg|jpg)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(QString::fromUtf8(fileName.data(), qsizetype(fileName.size()))).hasMatch();
}

} // namespace tavrel
