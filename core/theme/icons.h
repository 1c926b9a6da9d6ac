/*
 * Names the icon glyphs and declares the functions that draw them. A screen picks a constant from
 * icons and passes it with a colour to iconPixmap, iconOf or toggleIconOf; the constant carries
 * its font, so the caller never chooses one. A name can be pointed at another glyph here without
 * touching the screens.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tavrel {

// The values serve as indexes into the cache of loaded families in iconFontFamily, so they must
// run from 0 without gaps, and that array must grow with them.
enum class IconFont {
    // Material Icons (fonts-material-design-icons-iconfont).
    material,
    // The community set (fonts-materialdesignicons-webfont), in its older numbering.
    community,
};

// One glyph of an icon font.
struct IconGlyph
{
    // The font belongs to the glyph because the two sets overlap: material's downloadDone at
    // 0xF091 lies in the same range as the community's arrange glyphs from 0xF03D. A code point
    // used with the wrong font draws another picture or none.
    IconFont font = IconFont::material;
    char32_t codePoint = 0;
};

// The glyphs the screens use, by name; code points are mapped here and nowhere else.
namespace icons {
inline constexpr IconGlyph error{IconFont::material, 0xE000};
inline constexpr IconGlyph downloadDone{IconFont::material, 0xF091};
inline constexpr IconGlyph check{IconFont::material, 0xE5CA};
inline constexpr IconGlyph pets{IconFont::material, 0xE91D};
// The four arrows are spread over this list: back and upward stand in this first group, forward
// and downward among the properties drawer's glyphs.
inline constexpr IconGlyph arrowBack{IconFont::material, 0xE5C4};
inline constexpr IconGlyph clear{IconFont::material, 0xE14C};
inline constexpr IconGlyph mergeType{IconFont::material, 0xE252};
inline constexpr IconGlyph folder{IconFont::material, 0xE2C7};
inline constexpr IconGlyph videoSettings{IconFont::material, 0xEA75};
inline constexpr IconGlyph slideshow{IconFont::material, 0xE41B};
inline constexpr IconGlyph settings{IconFont::material, 0xE8B8};
inline constexpr IconGlyph connectedTv{IconFont::material, 0xE998};
inline constexpr IconGlyph permMedia{IconFont::material, 0xE8A7};
inline constexpr IconGlyph help{IconFont::material, 0xE887};
inline constexpr IconGlyph openInNew{IconFont::material, 0xE89E};
// expandMore and expandLess are neighbours in the font, 0xE5CF and 0xE5CE, so one wrong digit
// turns the arrow round. The constant expand below is a separate glyph at 0xE94F.
inline constexpr IconGlyph expandMore{IconFont::material, 0xE5CF};
inline constexpr IconGlyph expandLess{IconFont::material, 0xE5CE};
inline constexpr IconGlyph sentimentDissatisfied{IconFont::material, 0xE811};
inline constexpr IconGlyph expand{IconFont::material, 0xE94F};
inline constexpr IconGlyph lowPriority{IconFont::material, 0xE16D};
inline constexpr IconGlyph dragHandle{IconFont::material, 0xE25D};
// clear, contentCopy and contentCut take three code points in a row, 0xE14C to 0xE14E.
inline constexpr IconGlyph contentCopy{IconFont::material, 0xE14D};
inline constexpr IconGlyph contentCut{IconFont::material, 0xE14E};
inline constexpr IconGlyph personOff{IconFont::material, 0xE510};
inline constexpr IconGlyph favorite{IconFont::material, 0xE87D};
// delete is a C++ keyword and cannot be used as a name, hence the suffix.
inline constexpr IconGlyph deleteIcon{IconFont::material, 0xE872};
inline constexpr IconGlyph edit{IconFont::material, 0xE3C9};
inline constexpr IconGlyph theaterComedy{IconFont::material, 0xEA66};
inline constexpr IconGlyph tram{IconFont::material, 0xE571};
inline constexpr IconGlyph stickyNote2{IconFont::material, 0xF1FC};
inline constexpr IconGlyph displaySettings{IconFont::material, 0xEB97};
inline constexpr IconGlyph addCircle{IconFont::material, 0xE147};
inline constexpr IconGlyph moreVert{IconFont::material, 0xE5D4};
inline constexpr IconGlyph arrowUpward{IconFont::material, 0xE5D8};
// The geometry and text style cards of the properties drawer.
inline constexpr IconGlyph groupObjects{IconFont::community, 0xF2C3};
inline constexpr IconGlyph ungroupObjects{IconFont::community, 0xF550};
// The four arrange glyphs fill 0xF03D to 0xF040 in the order forward, to front, backward, to back,
// which is not the order used here. Swapping two digits still gives a valid arrange icon, so a
// mistake shows only on screen.
inline constexpr IconGlyph arrangeBringToFront{IconFont::community, 0xF03E};
inline constexpr IconGlyph arrangeSendToBack{IconFont::community, 0xF040};
inline constexpr IconGlyph arrangeBringForward{IconFont::community, 0xF03D};
inline constexpr IconGlyph arrangeSendBackward{IconFont::community, 0xF03F};
// The align and distribute glyphs lie close together from 0xE00C to 0xE015, with gaps and in no
// order of axis. verticalDistribute is the exception at 0xE076.
inline constexpr IconGlyph alignHorizontalLeft{IconFont::material, 0xE00D};
inline constexpr IconGlyph alignHorizontalCenter{IconFont::material, 0xE00F};
inline constexpr IconGlyph alignHorizontalRight{IconFont::material, 0xE010};
inline constexpr IconGlyph alignVerticalTop{IconFont::material, 0xE00C};
inline constexpr IconGlyph alignVerticalCenter{IconFont::material, 0xE011};
inline constexpr IconGlyph alignVerticalBottom{IconFont::material, 0xE015};
inline constexpr IconGlyph horizontalDistribute{IconFont::material, 0xE014};
inline constexpr IconGlyph verticalDistribute{IconFont::material, 0xE076};
inline constexpr IconGlyph arrowForward{IconFont::material, 0xE5C8};
inline constexpr IconGlyph arrowDownward{IconFont::material, 0xE5DB};
inline constexpr IconGlyph formatBold{IconFont::material, 0xE238};
inline constexpr IconGlyph formatItalic{IconFont::material, 0xE23F};
inline constexpr IconGlyph formatUnderlined{IconFont::material, 0xE249};
// In the font these four run centre, justify, left, right from 0xE234 to 0xE237, so the values
// below do not rise line by line.
inline constexpr IconGlyph formatAlignLeft{IconFont::material, 0xE236};
inline constexpr IconGlyph formatAlignCenter{IconFont::material, 0xE234};
inline constexpr IconGlyph formatAlignRight{IconFont::material, 0xE237};
inline constexpr IconGlyph formatAlignJustify{IconFont::material, 0xE235};
// The editor's slide list and tool bars.
inline constexpr IconGlyph dragIndicator{IconFont::material, 0xE945};
inline constexpr IconGlyph timer{IconFont::material, 0xE425};
inline constexpr IconGlyph addBox{IconFont::material, 0xE146};
inline constexpr IconGlyph mouse{IconFont::material, 0xE323};
inline constexpr IconGlyph title{IconFont::material, 0xE264};
inline constexpr IconGlyph photo{IconFont::material, 0xE410};
// The font has no outlined "circle"; this is the same ring.
inline constexpr IconGlyph circleOutlined{IconFont::material, 0xE40C};
inline constexpr IconGlyph square{IconFont::material, 0xEB36};
inline constexpr IconGlyph portrait{IconFont::material, 0xE416};
inline constexpr IconGlyph maximize{IconFont::material, 0xE930};
inline constexpr IconGlyph margin{IconFont::material, 0xE9BB};
inline constexpr IconGlyph undo{IconFont::material, 0xE166};
inline constexpr IconGlyph redo{IconFont::material, 0xE15A};
// The on glyph has the higher code point here, 0xE3EC against 0xE3EB for off.
inline constexpr IconGlyph gridOn{IconFont::material, 0xE3EC};
inline constexpr IconGlyph gridOff{IconFont::material, 0xE3EB};
// This pair is consecutive too, although the last two digits roll over from FF to 00.
inline constexpr IconGlyph zoomIn{IconFont::material, 0xE8FF};
inline constexpr IconGlyph zoomOut{IconFont::material, 0xE900};
inline constexpr IconGlyph fitScreen{IconFont::material, 0xEA10};
inline constexpr IconGlyph update{IconFont::material, 0xE923};
inline constexpr IconGlyph upgrade{IconFont::material, 0xF0FB};
inline constexpr IconGlyph checkCircle{IconFont::material, 0xE86C};
inline constexpr IconGlyph refresh{IconFont::material, 0xE5D5};
// Upload, folder and folderOpen are consecutive from 0xE2C6 to 0xE2C8; download sits apart at
// 0xE2C4.
inline constexpr IconGlyph fileUpload{IconFont::material, 0xE2C6};
inline constexpr IconGlyph folderOpen{IconFont::material, 0xE2C8};
inline constexpr IconGlyph fileDownload{IconFont::material, 0xE2C4};
// The three signal glyphs are not evenly spaced, so a level between them cannot be found by
// counting up from one of these values.
inline constexpr IconGlyph signalFull{IconFont::material, 0xE1D8};
inline constexpr IconGlyph signalTwoBars{IconFont::material, 0xE1BA};
inline constexpr IconGlyph signalOff{IconFont::material, 0xE1DA};
inline constexpr IconGlyph colorLens{IconFont::material, 0xE3B7};
} // namespace icons

// The glyph painted in colour on a transparent square of pixelSize (device-independent pixels).
// Needs a QGuiApplication; the icon fonts are registered on first use.
QPixmap iconPixmap(IconGlyph glyph, const QColor &color, int pixelSize);
// The pixmap inside has this one size. Qt scales an icon down for a smaller request but does not
// enlarge it, so a larger button needs its size passed here.
QIcon iconOf(IconGlyph glyph, const QColor &color, int pixelSize = 24);
// A checkable button's icon: the glyph in one colour while off, in another while on.
QIcon toggleIconOf(IconGlyph glyph, const QColor &off, const QColor &on, int pixelSize = 24);

// The font family that draws the glyphs of an icon font ("" when its file is missing).
QString iconFontFamily(IconFont font);

} // namespace tavrel
