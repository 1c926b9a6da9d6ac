/*
 * Loads fonts under names chosen by a show and checks that Qt then finds them, although the files
 * carry a family name of their own. The link is a Qt font substitution next to a record of the
 * registered face, and the tests look at both. Bytes that are no font give a result without
 * success, while a missing name throws. Registrations outlast a single test, so the tests use
 * different names.
 */
#include "core/font-loading/font_loading.h"

#include "core/models/font_model.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>

#include <random>

namespace tavrel {
namespace {

// From the Debian package fonts-liberation2 (scripts/setup installs it).
QByteArray liberation(const char *fileName)
{
    // The function returns a value, so it can only record a failure and go on; a file that did not
    // open then yields no bytes.
    QFile file(QString("/usr/share/fonts/truetype/liberation2/") + fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName;
    return file.readAll();
}

QByteArray randomBytes()
{
    // The fixed seed gives the same bytes on each run, so the noise cannot turn into something a
    // font reader accepts by chance.
    std::mt19937 random(7);
    QByteArray bytes(4096, '\0');
    for (char &c : bytes)
        c = char(random());
    return bytes;
}

TEST(FontLoadingTest, ShowFamilyNameFindsTheFontRegisteredUnderItsOwnFamily)
{
    const FontLoadingResult result =
        FontLoading::loadFont("Playbill Mono", liberation("LiberationMono-Regular.ttf"));
    EXPECT_TRUE(result.success);

    const std::optional<RegisteredFontFace> face = FontLoading::registeredFace("Playbill Mono");
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->family.toStdString(), "Liberation Mono");
    EXPECT_EQ(face->styleName.toStdString(), "Regular");
    // Qt keeps substitutions in lower case.
    EXPECT_EQ(QFont::substitute("Playbill Mono").toStdString(), "liberation mono");

    // A plain lookup by the show's name lands on the font, not on a fallback.
    const QFontInfo info(QFont("Playbill Mono"));
    EXPECT_EQ(info.family().toStdString(), "Liberation Mono");
    EXPECT_TRUE(info.fixedPitch());

    EXPECT_EQ(FontLoading::registeredFace("Never Loaded"), std::nullopt);
}

TEST(FontLoadingTest, EmptyFamilyNameIsRefused)
{
    try {
        FontLoading::loadFont("", liberation("LiberationSerif-Regular.ttf"));
        // Reached when no error was thrown; without it the test would pass on a silent return.
        FAIL();
    } catch (const FontLoadingError &error) {
        EXPECT_EQ(error.message(),
                  "No familyName was provided to loadFont. A family name is required");
    }
}

TEST(FontLoadingTest, BytesThatAreNoFontFailOnlyTheirOwnCandidate)
{
    EXPECT_TRUE(FontLoading::loadFonts({}).empty());
    EXPECT_FALSE(FontLoading::loadFont("Empty", QByteArray()).success);

    const std::vector<FontLoadCandidate> loaded = FontLoading::loadFonts(
        {{"uid-serif", "Lobby Serif", liberation("LiberationSerif-Italic.ttf"), std::nullopt},
         {"uid-noise", "Noise", randomBytes(), std::nullopt}});
    // Both candidates come back in the order given, the failed one included. The count is asserted
    // because the entries are read by index below.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].uid, "uid-serif");
    // The candidates went in without a result; the call fills it in for success and failure alike.
    ASSERT_TRUE(loaded[0].result.has_value());
    EXPECT_TRUE(loaded[0].result->success);
    EXPECT_EQ(loaded[1].uid, "uid-noise");
    ASSERT_TRUE(loaded[1].result.has_value());
    EXPECT_FALSE(loaded[1].result->success);
    EXPECT_EQ(FontLoading::loadedFontUids(loaded), std::vector<std::string>{"uid-serif"});
    EXPECT_EQ(FontLoading::registeredFace("Lobby Serif")->styleName.toStdString(), "Italic");
    EXPECT_EQ(FontLoading::registeredFace("Noise"), std::nullopt);
}

TEST(FontLoadingTest, CandidateWithoutNameFailsTheCallAfterTheOthersAreRegistered)
{
    // The nameless candidate stands between two good ones, so the third face being registered
    // shows that loading went on past it before the error was thrown.
    FontModel first{"uid-1", "First Face", {"uid-1", ".ttf"}, FontEncoding::ttf};
    std::vector<FontLoadCandidate> candidates = {
        makeFontLoadCandidate(first, liberation("LiberationSans-Bold.ttf")),
        {"uid-2", "", liberation("LiberationSans-Regular.ttf"), std::nullopt},
        {"uid-3", "Third Face", liberation("LiberationSerif-Bold.ttf"), std::nullopt},
    };
    EXPECT_THROW(FontLoading::loadFonts(candidates), FontLoadingError);
    EXPECT_EQ(FontLoading::registeredFace("First Face")->family.toStdString(), "Liberation Sans");
    EXPECT_EQ(FontLoading::registeredFace("Third Face")->family.toStdString(), "Liberation Serif");
}

TEST(FontLoadingTest, ALaterFileUnderTheSameNameTakesItsPlace)
{
    // The same file loaded twice must leave a single substitution. The joined list shows this: a
    // duplicate would read "liberation serif,liberation serif".
    EXPECT_TRUE(
        FontLoading::loadFont("Marquee", liberation("LiberationSerif-Regular.ttf")).success);
    EXPECT_TRUE(
        FontLoading::loadFont("Marquee", liberation("LiberationSerif-Regular.ttf")).success);
    EXPECT_EQ(QFont::substitutes("Marquee").join(",").toStdString(), "liberation serif");

    // Another file under the same name has to remove the old substitution as well as add its own,
    // since Qt tries substitutes in order and would find the old family first.
    EXPECT_TRUE(FontLoading::loadFont("Marquee", liberation("LiberationMono-Bold.ttf")).success);
    EXPECT_EQ(FontLoading::registeredFace("Marquee")->family.toStdString(), "Liberation Mono");
    EXPECT_EQ(FontLoading::registeredFace("Marquee")->styleName.toStdString(), "Bold");
    EXPECT_EQ(QFont::substitutes("Marquee").join(",").toStdString(), "liberation mono");

    // A file that is no font leaves the working registration alone.
    EXPECT_FALSE(FontLoading::loadFont("Marquee", randomBytes()).success);
    EXPECT_EQ(FontLoading::registeredFace("Marquee")->family.toStdString(), "Liberation Mono");
}

} // namespace
} // namespace tavrel
