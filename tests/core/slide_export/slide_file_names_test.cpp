/*
 * Checks the way from a slide's name to the name of its picture on disk. The name is cleaned, put
 * behind the slide's number, cut to a byte limit together with suffix and extension, and compared
 * with the names already taken. The reverse is checked too: telling from a name alone whether an
 * export could have written it.
 */
#include "core/slide_export/slide_file_names.h"

#include <QTemporaryDir>

#include <fstream>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(SlideFileNames, SlideNamesAreCleaned)
{
    // Each forbidden character becomes one underscore, so the seven after the q give seven. Dots
    // and spaces at the end merge into a single one, while dots inside a name stay. A device name
    // is replaced whole, together with its extension. The U+0085 literal is split because the "a"
    // of "after" would otherwise be read as part of the hex escape.
    const struct
    {
        std::string name;
        std::string cleaned;
    } cases[] = {
        {"Finale", "Finale"},
        {"a/b:c", "a_b_c"},
        {"q?<>\\*|\"", "q_______"},
        {"tab\there\x01", "tab_here_"},
        {"before\xc2\x85"
         "after",
         "before_after"}, // U+0085, a C1 control
        {"Act 1 \xe2\x80\x94 Sc\xc3\xa8ne", "Act 1 \xe2\x80\x94 Sc\xc3\xa8ne"},
        {"...", "_"},
        {".", "_"},
        {"CON", "_"},
        {"con.txt", "_"},
        {"Lpt7", "_"},
        {"com1.anything.else", "_"},
        {"com10", "com10"},
        {"Console", "Console"},
        {"Intro. ", "Intro_"},
        {"Intro. . .", "Intro_"},
        {"a..b", "a..b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitizeFilename(c.name), c.cleaned);
    }
}

TEST(SlideFileNames, CleanedNamesKeep255Characters)
{
    EXPECT_EQ(sanitizeFilename(std::string(300, 'x')), std::string(255, 'x'));
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "\xc3\xa9";
    std::string kept;
    for (int i = 0; i < 255; ++i)
        kept += "\xc3\xa9";
    // The limit counts characters, not bytes: 255 accents of two bytes each are kept, 510 bytes in
    // all. The cut by bytes is fitFileName's.
    EXPECT_EQ(sanitizeFilename(accents), kept);
}

TEST(SlideFileNames, TheNumberIsTheSlidesPositionInTheShow)
{
    const auto slide = [](std::int64_t index, std::string name) {
        SlideModel model;
        model.index = index;
        model.name = std::move(name);
        return model;
    };
    // The number is index + 1 behind a fixed "00", not padded to a width: 0 gives 001, 11 gives
    // 0012, 99 gives 00100. An empty name drops the underscore too, and a name cleaned to "_"
    // gives two in a row.
    const struct
    {
        SlideModel slide;
        std::string fileName;
    } cases[] = {
        {slide(0, "Intro"), "001_Intro"}, {slide(2, "Finale"), "003_Finale"},
        {slide(11, ""), "0012"},          {slide(99, "X"), "00100_X"},
        {slide(4, "a/b:c"), "005_a_b_c"}, {slide(0, "CON"), "001__"},
        {slide(0, "..."), "001__"},       {slide(0, "Intro. "), "001_Intro_"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(getSlideFileName(&c.slide), c.fileName);
    }
    EXPECT_EQ(getSlideFileName(nullptr), "Slide");
}

TEST(SlideFileNames, ALongNameIsShortenedKeepingItsNumberSuffixAndExtension)
{
    const std::string name = "012_" + std::string(251, 'n');
    // 255 bytes of name and 5 of extension make 260, so five n are dropped: 4 + 246 + 5.
    const std::string fitted = fitFileName(name, "", 255);
    EXPECT_EQ(fitted.size(), 255u);
    EXPECT_TRUE(fitted.starts_with("012_nnn"));
    EXPECT_TRUE(fitted.ends_with("n.jpeg"));

    const std::string copy = fitFileName(name, " copy copy", 255);
    EXPECT_EQ(copy.size(), 255u);
    EXPECT_TRUE(copy.starts_with("012_nnn"));
    EXPECT_TRUE(copy.ends_with("n copy copy.jpeg"));

    // Cut between characters, never inside one.
    std::string accents = "001_";
    for (int i = 0; i < 200; ++i)
        accents += "\xc3\xa9";
    const std::string cut = fitFileName(accents, "", 255);
    EXPECT_LE(cut.size(), 255u);
    // Less the 4 bytes of the number and the 5 of the extension, an even count must remain, as
    // each accent takes two.
    EXPECT_EQ((cut.size() - 4 - 5) % 2, 0u);
    EXPECT_TRUE(cut.ends_with("\xc3\xa9.jpeg"));

    // A short name is left as it is.
    EXPECT_EQ(fitFileName("001_Intro", " copy", 255), "001_Intro copy.jpeg");
}

TEST(SlideFileNames, WithoutOverwritingAFreeNameIsFoundByAppendingCopy)
{
    QTemporaryDir temp;
    const fs::path folder = temp.path().toStdString();
    std::ofstream(folder / "003_Finale.jpeg") << "old";
    std::ofstream(folder / "003_Finale copy.jpeg") << "older";

    EXPECT_EQ(chooseSlideImageFileName(folder, "003_Finale", true, {}), "003_Finale.jpeg");
    EXPECT_EQ(chooseSlideImageFileName(folder, "003_Finale", false, {}),
              "003_Finale copy copy.jpeg");
    EXPECT_EQ(chooseSlideImageFileName(folder, "001_Intro", false, {}), "001_Intro.jpeg");
    // A name another slide of the same export took counts as taken.
    EXPECT_EQ(chooseSlideImageFileName(folder, "001_Intro", false, {"001_Intro.jpeg"}),
              "001_Intro copy.jpeg");
}

TEST(SlideFileNames, OnlyNamesTheExportWritesCountAsItsOwn)
{
    // 0001_ is refused because the number 1 is written 001. An underscore needs a name after it,
    // and the extension counts in lower case only.
    const struct
    {
        std::string fileName;
        bool own;
    } cases[] = {
        {"001_Intro.jpeg", true}, {"0012_Finale.jpeg", true},
        {"00100.jpeg", true},     {"003_Finale copy copy.jpeg", true},
        {"001_Intro.jpg", true},  {"001.jpg", true},
        {"001_Intro.JPG", false}, {"IMG_0001.jpg", false},
        {"holiday.jpeg", false},  {"0001_Intro.jpeg", false},
        {"01_Intro.jpeg", false}, {"001_Intro.png", false},
        {"001_.jpeg", false},     {"DSC00123.JPEG", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(isSlideImageFileName(c.fileName), c.own);
    }
}

} // namespace
} // namespace tavrel::testing
