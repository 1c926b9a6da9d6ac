// A text element typed in place on the canvas, on the real window, store, reducers and renderer:
// the text stays with its element and slide, the field draws it as the slide does at the zoom,
// and it is stored when the field loses the focus or the element closes.
#include "open_text_fixture.h"

#include "app/controls/properties_drawer.h"
#include "app/effects/backup/auto_backup.h"
#include "app/store/editor/editor_actions.h"
#include "core/layout-canvas/overflow_marks.h"
#include "core/rendering/element_painter.h"
#include "core/rendering/text_layout.h"
#include "support/widget_lookup.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <vector>

namespace tavrel::testing {
namespace {

// Opaque, in ARGB order. Tests that measure where letters land give the text this colour, because
// redInk finds it by its pixels.
constexpr Argb kRed = 0xffff0000;

// The pixels of an area of the canvas, as it shows it, that are nearly pure red, in the area's
// coordinates.
QRect redInk(const QRect &area, LayoutCanvas *canvas)
{
    // The canvas is grabbed with its child widgets, so the same call sees the letters of an open
    // field and, once that is closed, those the renderer paints.
    const QImage image = canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    // Starts as a null rectangle, which uniting ignores, so the result stays empty when no pixel
    // matches; callers test isEmpty() for that.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaves out the soft edges of letters: on white, red at 80 percent cover gives a
            // green of 51 and counts, at 70 percent 76 and does not. Measured ink is thus slightly
            // smaller than the glyphs.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // Grabbed at the screen's pixel ratio; the field's own coordinates are wanted.
    const double ratio = image.devicePixelRatio();
    // Rounds outwards. At a ratio of 2, ink from 5 to 11 becomes 2.5 to 5.5 and then 2 to 6, so a
    // caller's tolerance has to allow for up to a pixel on each side.
    return QRectF(ink.x() / ratio, ink.y() / ratio, ink.width() / ratio, ink.height() / ratio)
        .toAlignedRect();
}

QRect redInk(OpenTextField *field, LayoutCanvas *canvas)
{
    // The canvas is grabbed at the field's place, not the field alone, so anything that clips or
    // covers the field counts too. The result is still measured from the field's top left corner.
    return redInk(QRect(field->mapTo(canvas, QPoint()), field->size()), canvas);
}

using OpenTextElementTest = OpenTextTest;

TEST_F(OpenTextElementTest, TextTypedStaysWithItsElementAfterClickingAnotherSlideInTheList)
{
    openEditor();
    addSlide();
    const std::string first = editorState().selectedSlideId;
    const LayoutElementModel words = textElement("words", QRectF(300, 300, 500, 150), "Hello");
    addElementToSlide(words);
    addSlide();
    const std::string second = editorState().selectedSlideId;
    addElementToSlide(textElement("other", QRectF(300, 300, 500, 150), "Other"));
    QWidget *firstThumbnail =
        shown(QStringLiteral("editor.slideList.slide.") + QString::fromStdString(first));
    ASSERT_TRUE(firstThumbnail);
    QTest::mouseClick(firstThumbnail, Qt::LeftButton);
    // The first slide has to be the selected one before the text opens, as the last slide added
    // was selected until now.
    ASSERT_TRUE(eventually([&] { return editorState().selectedSlideId == first; }));

    OpenTextField *field = openText(words);
    ASSERT_TRUE(field);
    // Expecting "Hello world" below relies on the caret standing at the end of the text when an
    // element opens.
    QTest::keyClicks(field, " world");
    QWidget *thumbnail =
        shown(QStringLiteral("editor.slideList.slide.") + QString::fromStdString(second));
    ASSERT_TRUE(thumbnail);
    QTest::mouseClick(thumbnail, Qt::LeftButton);

    ASSERT_TRUE(eventually([&] { return editorState().selectedSlideId == second; }));
    // The slide is named here because the selected one is the second by now; a store aimed at the
    // current selection would miss the element.
    EXPECT_EQ(storedText("words", first), "Hello world");
    EXPECT_EQ(storedText("other", second), "Other");
    EXPECT_TRUE(editorState().openElementId.isEmpty());
    // The element's place on the canvas is drawn by the renderer again, with no field left.
    EXPECT_EQ(shown(QStringLiteral("editor.openText")), nullptr);
}

TEST_F(OpenTextElementTest, TheFieldDrawsTheTextInTheElementsFontSizeAndColourAtTheZoom)
{
    openEditor();
    addSlide();
    dispatch(SetZoomPercent{50});
    ASSERT_EQ(canvas()->config().renderScale, 0.5);
    TextElementStyle style;
    style.fontFamily = "Liberation Serif";
    style.fontSize = 48;
    style.bold = true;
    style.italics = true;
    style.underline = true;
    style.color = kRed;
    const LayoutElementModel words =
        textElement("words", QRectF(200, 200, 1200, 300), "Hello world", style);
    addElementToSlide(words);

    OpenTextField *field = openText(words);
    ASSERT_TRUE(field);
    const QFontInfo info = field->fontInfo();
    // 48 slide units at a scale of 0.5 are 24 pixels. QFontInfo tells the font really in use, so a
    // family that is not installed fails in the next check instead of passing by its requested
    // name.
    EXPECT_EQ(info.pixelSize(), 24);
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Serif"));
    EXPECT_TRUE(info.bold());
    EXPECT_TRUE(info.italic());
    EXPECT_TRUE(info.underline());
    // Laid out as the slide lays it out, scaled: the same advances.
    const auto slideText = LaidOutText::create(QStringLiteral("Hello world"), style, 1e6);
    // The layout width of 1e6 keeps the slide's text on one line, so longestLine() is its full
    // advance in slide units. Halved, it may differ by a pixel, since advances round differently
    // at 24 than at 48.
    EXPECT_NEAR(
        QFontMetricsF(field->font(), field).horizontalAdvance(QStringLiteral("Hello world")),
        slideText->longestLine() * 0.5, 1.0);
    EXPECT_EQ(field->cursorWidth(), 2);
    // The colour the user sees, not only the palette's: the window's style sheet leaves it.
    const QRect ink = redInk(field, canvas());
    EXPECT_FALSE(ink.isEmpty());
    // The lower bound shows that the whole text is red, not a few letters of it. The 20 percent of
    // slack covers side bearings and soft edges that redInk skips.
    EXPECT_GT(ink.width(), slideText->longestLine() * 0.5 * 0.8);

    // The element bigger while the field is open: the typed text stays and is drawn larger.
    QTest::keyClicks(field, "!");
    dispatch(UpdateElementProperties{{words.uid},
                                     editorState().selectedSlideId,
                                     ElementProperty::fontSize,
                                     ElementPropertyValue::text("96")});
    dispatch(SetZoomPercent{100});
    // It must be the same widget, not a new one: the "!" has not been stored yet, and a field
    // built again from the store would lose it.
    ASSERT_EQ(shown(QStringLiteral("editor.openText")), field);
    // The new size of 96 at a zoom of 100 percent; the old size would give 48, and the old zoom 48
    // as well, so both changes have to arrive.
    EXPECT_EQ(field->fontInfo().pixelSize(), 96);
    EXPECT_EQ(field->text(), QStringLiteral("Hello world!"));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(OpenTextElementTest, TwoLinesThatFitTheBlockShowBothWhileTyping)
{
    openEditor();
    addSlide();
    TextElementStyle style;
    style.fontSize = 48;
    style.color = kRed;
    // Two lines of 48 fill most of a block 120 high, more than it holds beside the top inset.
    const LayoutElementModel title =
        textElement("title", QRectF(160, 60, 1600, 120), "The Meowe\nLine2", style);
    addElementToSlide(title);
    OpenTextField *field = openText(title);
    ASSERT_TRUE(field);
    // Lets the work posted by the opening run first; a scroll to the caret on the second line
    // could otherwise come after the checks.
    drainEvents();

    EXPECT_EQ(field->verticalScrollBar()->value(), 0) << "the first line is scrolled away";
    // Starts at the viewport's top inside the field and adds the height of each block. Each "\n"
    // starts a block, so the sum is the lower edge of the second line, provided the scroll bar is
    // at 0 as checked above.
    double bottom = field->viewport()->y();
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next())
        bottom += field->document()->documentLayout()->blockBoundingRect(block).height();
    EXPECT_LE(bottom, field->height()) << "the second line is cut";
}

// The canvas's mark of a text higher than its box: nearly its colour at the middle of the mark.
bool showsOverflowMark(LayoutCanvas *canvas, const QRectF &blockOnCanvas)
{
    const QRect mark = overflowMarkRect(blockOnCanvas).toAlignedRect();
    const QImage image = canvas->grab(mark).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor expected = CanvasTheme{}.overflow;
    int matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Every channel may be off by up to 11, which allows for slight blending with what
            // lies under the mark.
            if (std::abs(c.red() - expected.red()) < 12 &&
                std::abs(c.green() - expected.green()) < 12 &&
                std::abs(c.blue() - expected.blue()) < 12)
                ++matching;
        }
    }
    // More than a third must match, so the mark may hold other colours and soft edges. A mark of
    // 30 by 10 needs 101 pixels, as 300 / 3 = 100 has to be exceeded; an empty image gives 0 > 0
    // and counts as no mark.
    return matching > image.width() * image.height() / 3;
}

// Six lines where five fit: typed, the first lines stay where the slide draws them and the sixth
// shows below the box with the caret; closed, the slide cuts the sixth and the canvas says so;
// opened again, the caret is in sight.
TEST_F(OpenTextElementTest, ATextTypedPastItsBoxGoesOnBelowItAndTheCanvasMarksItCut)
{
    openEditor();
    addSlide();
    dispatch(SetZoomPercent{50});
    TextElementStyle style;
    style.fontFamily = "Playfair Display";
    style.fontSize = 72;
    style.color = 0xff0000ff;
    const QRectF box(200, 200, 600, 500);
    const QString five = QStringLiteral("One\nTwo\nThree\nFour\nFive");
    const QString six = five + QStringLiteral("\nSix");
    // The whole test rests on the fifth line fitting and the sixth not. Should the font's metrics
    // differ, it stops here and not at a misleading check further down.
    ASSERT_LE(LaidOutText::create(five, style, box.width())->size().height(), box.height());
    ASSERT_GT(LaidOutText::create(six, style, box.width())->size().height(), box.height());
    const LayoutElementModel words = textElement("words", box, five.toStdString(), style);
    addElementToSlide(words);
    const double scale = canvas()->config().renderScale;
    // The box in canvas pixels: at 0.5 it is 300 by 250 and starts 100 right of and below the
    // corner of the slide's area, which itself need not be at the canvas's origin.
    const QRectF onCanvas(QPointF(canvas()->contentRect().topLeft()) + box.topLeft() * scale,
                          box.size() * scale);
    drainEvents();
    EXPECT_FALSE(showsOverflowMark(canvas(), onCanvas)) << "a text that fits is marked";

    OpenTextField *field = openText(words);
    ASSERT_TRUE(field);
    drainEvents();
    // The field's place and its first line are noted before the sixth line is typed, to compare
    // with afterwards.
    const QPoint fieldAt = field->mapTo(canvas(), QPoint());
    // A separate cursor at the start of the document gives the first line's place without moving
    // the caret the user types with.
    const QRect firstLine = field->cursorRect(QTextCursor(field->document()->begin()));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, "Six");
    drainEvents();

    EXPECT_EQ(field->verticalScrollBar()->value(), 0);
    // Where the slide draws them: a text higher than its box starts at the box's top, one that
    // fits stands in its middle.
    const double centredBy =
        (box.height() - LaidOutText::create(five, style, box.width())->size().height()) / 2.0;
    const QRect firstAfter = field->cursorRect(QTextCursor(field->document()->begin()));
    EXPECT_NEAR(firstAfter.top(), firstLine.top() - centredBy * scale, 1.0)
        << "the lines that fit moved";
    EXPECT_GE(firstAfter.top(), 0) << "the first line left the box";
    // The room for the sixth line is added below only; the top left corner has to stay put.
    EXPECT_EQ(field->mapTo(canvas(), QPoint()), fieldAt);
    const QRect caret = field->cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), field->height()) << "the caret is out of sight";
    // cursorRect() is in the field's own coordinates; the box and the canvas's edge can only be
    // compared with it after mapping.
    const QRect caretOnCanvas(field->mapTo(canvas(), caret.topLeft()), caret.size());
    EXPECT_GT(caretOnCanvas.bottom(), onCanvas.bottom()) << "the sixth line is not below the box";
    EXPECT_TRUE(canvas()->rect().contains(caretOnCanvas));

    press(Qt::Key_Escape);
    ASSERT_TRUE(editorState().openElementId.isEmpty());
    EXPECT_EQ(storedText("words"), six.toStdString());
    // The focus comes back to the canvas after the closing, not at once, so it is waited for
    // before the canvas is grabbed.
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    drainEvents();
    EXPECT_TRUE(showsOverflowMark(canvas(), onCanvas)) << "the cut sixth line is not marked";

    // The slide itself, as exported and in the thumbnails, keeps to its box and has no mark.
    const LayoutBlockMap &blocks = canvas()->config().elements;
    // At a scale of 0.5 this image covers 1920 by 1080 slide units. It is filled with white
    // because a new QImage holds undefined pixels.
    QImage slide(960, 540, QImage::Format_ARGB32_Premultiplied);
    slide.fill(Qt::white);
    {
        // The scope ends the painter before the pixels are read.
        QPainter painter(&slide);
        PaintContext context;
        context.renderScale.renderScale = scale;
        paintBlocks(painter, blocks, context);
    }
    // The mark's place in this image starts from the slide's own corner, so the offset of the
    // canvas's content area is left out here.
    const QRect markOnSlide =
        overflowMarkRect(QRectF(box.topLeft() * scale, box.size() * scale)).toAlignedRect();
    // bottom() and right() of a QRect are the last row and column inside it, hence the "<=" in
    // both loops.
    for (int y = markOnSlide.top(); y <= markOnSlide.bottom(); ++y) {
        for (int x = markOnSlide.left(); x <= markOnSlide.right(); ++x)
            ASSERT_NE(slide.pixelColor(x, y).red(), CanvasTheme{}.overflow.red());
    }

    OpenTextField *reopened = openText(words);
    ASSERT_TRUE(reopened);
    drainEvents();
    // Each line break counts as one caret position, as "\n" does in the string, so the end of the
    // text is position 27 in both.
    EXPECT_EQ(reopened->textCursor().position(), six.size());
    const QRect end = reopened->cursorRect();
    EXPECT_LE(end.bottom(), reopened->height()) << "reopened, the caret is below the box";
    EXPECT_TRUE(
        canvas()->rect().contains(QRect(reopened->mapTo(canvas(), end.topLeft()), end.size())));

    // Cut back to five lines, the view is the box again.
    QTest::keyClick(reopened, Qt::Key_Backspace);
    // Four presses in all: three for the letters of "Six" and one for the line break before them.
    // With fewer, an empty sixth line would remain and the text would still be too high.
    QTest::keyClick(reopened, Qt::Key_Backspace);
    QTest::keyClick(reopened, Qt::Key_Backspace);
    QTest::keyClick(reopened, Qt::Key_Backspace);
    drainEvents();
    // The parent is the view that grows with the text. Its height is the box's again, 500 * 0.5 =
    // 250 pixels.
    EXPECT_EQ(reopened->parentWidget()->height(), qRound(onCanvas.height()));
}

// A box at the slide's bottom leaves the view no room to grow below the canvas: it stops at the
// canvas's edge and the field follows the caret instead.
TEST_F(OpenTextElementTest, AtTheCanvasBottomTheTypedLineStaysInSightAllTheSame)
{
    openEditor();
    addSlide();
    dispatch(SetZoomPercent{50});
    TextElementStyle style;
    style.fontFamily = "Playfair Display";
    style.fontSize = 72;
    const LayoutElementModel words =
        textElement("words", QRectF(200, 560, 600, 500), "One\nTwo\nThree\nFour\nFive", style);
    addElementToSlide(words);
    OpenTextField *field = openText(words);
    ASSERT_TRUE(field);
    // Two lines are added and each is checked, so the second one is typed when the text has
    // already outgrown its box.
    for (const char *line : {"Six", "Seven"}) {
        SCOPED_TRACE(line);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, line);
        drainEvents();
        const QWidget *view = field->parentWidget();
        EXPECT_LE(view->geometry().bottom(), canvas()->rect().bottom());
        const QRect caret = field->cursorRect();
        // Unlike in the test above, the scroll bar is not required to be at 0: with no room to
        // grow, the field may scroll as long as the whole caret shows.
        EXPECT_GE(caret.top(), 0);
        EXPECT_LE(caret.bottom(), field->height()) << "the caret is out of sight";
    }
}

TEST_F(OpenTextElementTest, TheTextStandsAsTheElementAlignsItAndInTheMiddleOfTheBlock)
{
    openEditor();
    addSlide();
    dispatch(SetZoomPercent{50});
    struct Row
    {
        TextAlign alignment;
        const char *id;
    };
    // "end" is expected to stand at the right as "right" does, and both go through the default
    // branch below.
    const Row rows[] = {{TextAlign::left, "left"},
                        {TextAlign::center, "center"},
                        {TextAlign::right, "right"},
                        {TextAlign::end, "end"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        // Each row gets a slide of its own, so no red ink of an earlier row falls into the
        // measured area.
        addSlide();
        TextElementStyle style;
        style.alignment = row.alignment;
        style.color = kRed;
        const LayoutElementModel words =
            textElement(row.id, QRectF(200, 200, 800, 400), "Hi", style);
        addElementToSlide(words);
        OpenTextField *field = openText(words);
        ASSERT_TRUE(field);
        // The whole block: the element has no paddings.
        EXPECT_EQ(field->mapTo(canvas(), QPoint()), toCanvas(QPointF(words.xPos, words.yPos)));
        // The box of 800 by 400 at half size.
        EXPECT_EQ(field->size(), QSize(400, 200));
        // Kept as a rectangle of the canvas because it is needed again after the field has closed.
        const QRect area(field->mapTo(canvas(), QPoint()), field->size());
        const QRect ink = redInk(area, canvas());
        ASSERT_FALSE(ink.isEmpty());
        // right() is the last column inside the ink, so 1 is added to get its outer edge: ink from
        // 190 to 209 has its middle at (190 + 209 + 1) / 2 = 200, half of the field's 400.
        const double middle = (ink.left() + ink.right() + 1) / 2.0;
        switch (row.alignment) {
        case TextAlign::left:
            EXPECT_LE(ink.left(), 4);
            break;
        case TextAlign::center:
            EXPECT_NEAR(middle, field->width() / 2.0, 3.0);
            break;
        default:
            EXPECT_GE(ink.right(), field->width() - 8);
            break;
        }
        // The slack is wider than sideways because the line is centred, not its ink: "Hi" has no
        // descender, so its ink can lie off the line's middle.
        EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, field->height() / 2.0, 6.0);
        press(Qt::Key_Escape);
        ASSERT_TRUE(editorState().openElementId.isEmpty());
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));

        // The slide draws the letters where the field drew them.
        drainEvents();
        // The same area of the canvas as before, now painted by the renderer. A pixel is allowed
        // on each side, so closing the text must not make it jump.
        const QRect drawn = redInk(area, canvas());
        EXPECT_NEAR(drawn.left(), ink.left(), 1);
        EXPECT_NEAR(drawn.right(), ink.right(), 1);
        EXPECT_NEAR(drawn.top(), ink.top(), 1);
        EXPECT_NEAR(drawn.bottom(), ink.bottom(), 1);
    }
}

TEST_F(OpenTextElementTest, TheFieldBreaksAndPlacesItsLinesWhereTheSlideDoes)
{
    openEditor();
    struct Row
    {
        const char *id;
        QString text;
        std::string family;
        double fontSize;
        int zoomPercent;
        TextAlign alignment;
        // 0: a little wider than the text on one line.
        double width;
        double height;
        std::array<int, 4> paddings; // left, top, right, bottom
    };
    // The rows differ in font, zoom, alignment and paddings, and each holds a case of its own: a
    // text that barely fits, a trailing line break that leaves an empty last line, a word wider
    // than its box, and a text higher than it.
    const Row rows[] = {
        {"fitsJust", "Romeo and Juliet", "Arial", 64, 100, TextAlign::center, 0, 200, {}},
        {"fitsJustAtHalf", "Romeo and Juliet", "Poppins", 48, 50, TextAlign::left, 0, 200, {}},
        {"words",
         "The quick brown fox jumps over the lazy dog and keeps on running far away",
         "Poppins",
         40,
         75,
         TextAlign::center,
         520,
         400,
         {}},
        {"paragraphs",
         "First line here\nSecond one that is longer than the box allows\n",
         "Liberation Serif",
         36,
         130,
         TextAlign::right,
         420,
         300,
         {20, 10, 30, 10}},
        {"longWord",
         "Supercalifragilisticexpialidocious",
         "Lora",
         72,
         60,
         TextAlign::left,
         300,
         400,
         {}},
        {"justified",
         "Lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod",
         "Merriweather",
         44,
         90,
         TextAlign::justify,
         600,
         400,
         {}},
        // Higher than its box: from the top, cut at the bottom, never scrolled to the caret.
        {"tooHigh",
         "One\nTwo\nThree\nFour\nFive",
         "Lobster Two",
         60,
         100,
         TextAlign::left,
         400,
         150,
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        addSlide();
        dispatch(SetZoomPercent{row.zoomPercent});
        const double scale = row.zoomPercent / 100.0;
        ASSERT_EQ(canvas()->config().renderScale, scale);
        TextElementStyle style;
        style.fontFamily = row.family;
        style.fontSize = row.fontSize;
        style.alignment = row.alignment;
        const auto [left, top, right, bottom] = row.paddings;
        // For a width of 0 the box is made to fit the text with at most 3 units to spare: a
        // longest line of 503.4 gives 504 + 2 = 506. The slide keeps it on one line, while a field
        // that measured again at the zoom could break it.
        const double width =
            row.width > 0 ? row.width
                          : std::ceil(LaidOutText::create(row.text, style, 1e6)->longestLine()) +
                                2 + left + right;
        LayoutElementModel words =
            textElement(row.id, QRectF(60, 40, width, row.height), row.text.toStdString(), style);
        words.leftPadding = left;
        words.topPadding = top;
        words.rightPadding = right;
        words.bottomPadding = bottom;
        addElementToSlide(words);

        // As the slide lays the element out.
        const QSizeF box(width - left - right, row.height - top - bottom);
        const auto slide = LaidOutText::create(row.text, style, box.width());
        // The corner of the whole text in slide units: the padded corner plus the offset that
        // aligns the text in its box. Line places are counted from here.
        const QPointF origin = QPointF(words.xPos + left, words.yPos + top) +
                               alignTextInBox(row.alignment, box, slide->size());
        std::vector<std::string> slideLines;
        for (const QString &line : slide->lineTexts())
            slideLines.push_back(line.toStdString());
        const std::vector<LaidOutText::LinePlace> slidePlaces = slide->linePlaces();
        const QPointF canvasOrigin(toCanvas(QPointF(0, 0)));

        OpenTextField *field = openText(words);
        ASSERT_TRUE(field);
        drainEvents();
        std::vector<std::string> lines;
        std::vector<QPointF> places;
        QAbstractTextDocumentLayout *layout = field->document()->documentLayout();
        const QPointF viewport = field->viewport()->mapTo(canvas(), QPointF());
        // Line positions are relative to their block, so the heights of the blocks above are
        // summed up to place a line in the document.
        double blockTop = 0;
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
            // Asking for the height also makes the layout lay out this block, which has to happen
            // before its lines are counted.
            const double height = layout->blockBoundingRect(block).height();
            const QTextLayout *text = block.layout();
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                QString part = block.text().mid(line.textStart(), line.textLength());
                // A line separator belongs to the length of the line it ends; it is cut so that
                // only the visible text is compared.
                while (part.endsWith(QChar::LineSeparator))
                    part.chop(1);
                lines.push_back(part.toStdString());
                // The x of the line's first character, not of the line's rectangle, since a
                // centred or right-aligned line starts further in.
                places.push_back(viewport +
                                 QPointF(line.cursorToX(line.textStart()), blockTop + line.y()));
            }
            blockTop += height;
        }
        EXPECT_EQ(lines, slideLines);
        // Goes to the shorter of the two lists: a different number of lines is reported by the
        // comparison above and must not lead to reading past an end.
        for (std::size_t i = 0; i < std::min(places.size(), slidePlaces.size()); ++i) {
            SCOPED_TRACE(i);
            // Slide units become canvas pixels only here. In the "paragraphs" row the padded
            // corner (80, 50) lies at (104, 65) from the slide's corner at 1.3, before the
            // alignment offset is added.
            const QPointF expected = canvasOrigin + (origin + slidePlaces[i].position) * scale;
            EXPECT_NEAR(places[i].x(), expected.x(), 1.5);
            EXPECT_NEAR(places[i].y(), expected.y(), 1.5);
        }
        EXPECT_EQ(field->verticalScrollBar()->value(), 0);
        EXPECT_EQ(field->horizontalScrollBar()->value(), 0);

        press(Qt::Key_Escape);
        ASSERT_TRUE(editorState().openElementId.isEmpty());
        // Nothing was typed, so opening and closing must leave the text as it was, including the
        // trailing line break.
        EXPECT_EQ(storedText(row.id), row.text.toStdString());
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    }
}

// The text of each line of the field, as the user sees the lines.
std::vector<std::string> lineTextsOf(OpenTextField &field)
{
    std::vector<std::string> lines;
    QAbstractTextDocumentLayout *layout = field.document()->documentLayout();
    for (QTextBlock block = field.document()->begin(); block.isValid(); block = block.next()) {
        // Called for its effect, not its result: it has the block laid out, and without that its
        // line count may be zero or out of date.
        layout->blockBoundingRect(block);
        const QTextLayout *text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            // Spaces at a line's end are kept, so the comparison covers the exact character at
            // which each line breaks. Separators are not cut here; the text this is used with has
            // none.
            lines.push_back(block.text().mid(line.textStart(), line.textLength()).toStdString());
        }
    }
    return lines;
}

// Laid out again at the scaled font size, advances round differently and a line that just fits
// on the slide may not fit in the field: every width and zoom breaks as the slide does.
TEST(OpenTextField, BreaksItsLinesWhereTheSlideDoesAtEveryWidthAndZoom)
{
    const QString text = QStringLiteral("Romeo and Juliet, a tragedy in five acts by William "
                                        "Shakespeare, first printed in 1597");
    // A field on its own, with no editor or canvas around it and never shown, which makes
    // thousands of layouts affordable.
    OpenTextField field;
    field.resize(800, 600);
    field.setPlainText(text);
    int compared = 0;
    for (const char *family : {"Arial", "Lora", "Poppins"}) {
        // Font sizes of 14.8, 20, 24.4, 46.8 and 52 pixels.
        for (const double scale : {0.37, 0.5, 0.61, 1.17, 1.3}) {
            TextElementStyle style;
            style.fontFamily = family;
            style.fontSize = 40;
            // 1.25 is exact in binary, so the steps do not drift: 200 to 898.75 makes 560 widths
            // for each font and scale.
            for (double width = 200; width < 900; width += 1.25) {
                // The box is given in slide units along with the scale, the same width that the
                // slide's layout gets below.
                field.setTextStyle(style, scale, QSizeF(width, 600));
                std::vector<std::string> slide;
                for (const QString &line : LaidOutText::create(text, style, width)->lineTexts())
                    slide.push_back(line.toStdString());
                // An ASSERT, so the first width that breaks differently ends the test and does not
                // repeat the failure for thousands of others.
                ASSERT_EQ(lineTextsOf(field), slide)
                    << family << " at " << scale << ", " << width << " wide";
                ++compared;
            }
        }
    }
    // 3 families, 5 scales and 560 widths make 8400 comparisons. The bound catches a change to the
    // loops that would leave the test passing with little compared.
    EXPECT_GT(compared, 8000);
}

TEST_F(OpenTextElementTest, AShadowIsDrawnScaledAndOnlyWhenAnOffsetIsNotZero)
{
    openEditor();
    addSlide();
    dispatch(SetZoomPercent{50});
    struct Row
    {
        const char *id;
        double x, y, blur;
        bool drawn;
    };
    // "none" has a blur but no offset, which must draw nothing; "down" has an offset on one axis
    // and no blur, which must draw.
    const Row rows[] = {
        {"none", 0, 0, 10, false},
        {"both", 6, -4, 10, true},
        {"down", 0, 8, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        addSlide();
        TextElementStyle style;
        style.shadowXOffset = row.x;
        style.shadowYOffset = row.y;
        style.shadowBlurRadius = row.blur;
        style.shadowColor = 0x80102030;
        const LayoutElementModel words =
            textElement(row.id, QRectF(200, 200, 800, 300), "Shadow", style);
        addElementToSlide(words);
        OpenTextField *field = openText(words);
        ASSERT_TRUE(field);
        // Gives null both without an effect and with one of another kind, so the next check covers
        // the two cases.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(field->graphicsEffect());
        ASSERT_EQ(shadow != nullptr, row.drawn);
        if (shadow) {
            // Offsets scale with the zoom and keep their sign: (6, -4) becomes (3, -2), and the
            // blur of 10 becomes 5.
            EXPECT_EQ(shadow->offset(), QPointF(row.x * 0.5, row.y * 0.5));
            EXPECT_EQ(shadow->blurRadius(), row.blur * 0.5);
            // fromRgba keeps the alpha of 0x80; the plain QColor constructor for a QRgb would make
            // the colour opaque.
            EXPECT_EQ(shadow->color(), QColor::fromRgba(0x80102030));
        }
        press(Qt::Key_Escape);
        ASSERT_TRUE(editorState().openElementId.isEmpty());
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    }
}

TEST_F(OpenTextElementTest, ClickingAPropertyFieldStoresTheTextAndKeepsTheElementOpen)
{
    const LayoutElementModel words = helloWords();
    OpenTextField *field = openHelloWords();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, " there");
    auto *panel = new QWidget;
    auto *property = new QLineEdit(panel);
    property->setGeometry(10, 10, 200, 30);
    // The cast is unchecked: the editor's drawer slot has to be a PropertiesDrawer.
    static_cast<PropertiesDrawer *>(editor()->drawerSlot())->setChild(panel);
    ASSERT_TRUE(eventually([&] { return property->isVisible(); }));
    // Showing the panel must not have taken the focus yet, or the text would have been stored by
    // that and not by the click being tested.
    ASSERT_EQ(QApplication::focusWidget(), field);

    QTest::mouseClick(property, Qt::LeftButton);

    // Checked without waiting: the text has to be in the store by the time the click returns.
    EXPECT_EQ(storedText("words"), "Hello there");
    EXPECT_EQ(editorState().openElementId, words.uid);
    // Runs what the store's change has posted, since an element that is still open could pull the
    // focus back to its field.
    drainEvents();
    // The field the user went to keeps the focus.
    EXPECT_EQ(QApplication::focusWidget(), property);
}

TEST_F(OpenTextElementTest, SavingWhileTypingStoresTheTextFirstAndTheTypingGoesOn)
{
    const LayoutElementModel words = helloWords();
    OpenTextField *field = openHelloWords();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, " there");

    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    drainEvents();

    EXPECT_EQ(storedText("words"), "Hello there");
    EXPECT_EQ(editorState().openElementId, words.uid);
    // Saving may take the focus for a while, so its return to the same field is waited for.
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == field; }));

    // The keys still work as before the save: Escape stores what follows and closes the text.
    QTest::keyClicks(QApplication::focusWidget(), "!");
    // Sent to whatever has the focus, as real keys are, so it fails if the field only looks active
    // after the save.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(storedText("words"), "Hello there!");
    EXPECT_TRUE(editorState().openElementId.isEmpty());
}

TEST_F(OpenTextElementTest, ClosingTheWindowWhileTypingStoresTheTextBeforeItAsks)
{
    const LayoutElementModel words = helloWords();
    OpenTextField *field = openHelloWords();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, " there");
    // The show was saved just before the typing began.
    context().autoBackup().setUnsavedChangesStatus(false);

    // The title bar's close button.
    EXPECT_FALSE(window().close());

    // The show counted as saved, so only the typed text gives the window a reason to ask. It has
    // to be stored before the check for unsaved changes, or the window would close and the words
    // would be lost.
    EXPECT_EQ(storedText("words"), "Hello there");
    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
    pressAlertButton("Cancel");
    ASSERT_TRUE(eventually([&] { return !shown("dialog.alert"); }));
    EXPECT_TRUE(window().isVisible());
    // Cancelling the alert keeps the window open and leaves the text stored.
    EXPECT_EQ(storedText("words"), "Hello there");
}

TEST_F(OpenTextElementTest, APressOnTheBackgroundStoresTheTextAndClosesTheElement)
{
    const LayoutElementModel words = helloWords();
    OpenTextField *field = openHelloWords();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "!");

    // A point in slide units, turned into canvas pixels by toCanvas, so it hits the same spot of
    // the slide at the zoom in use.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, toCanvas(QPointF(1500, 900)));

    EXPECT_EQ(storedText("words"), "Hello!");
    EXPECT_TRUE(editorState().openElementId.isEmpty());
    EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));
}

TEST_F(OpenTextElementTest, TheTextIsStoredAsItWasWhereverTheUserDidNotTypeIt)
{
    openEditor();
    addSlide();
    struct Row
    {
        const char *id;
        std::string text;
        std::string typed;
        std::string stored;
        int lines;
    };
    // QTextDocument::toPlainText() turns a no-break space into a plain one, and a document knows
    // only one kind of line break. These rows show which of that may reach the store: neither
    // without typing, and after typing only "\r\n" as "\n".
    const Row rows[] = {
        // A no-break space stays one.
        {"nbsp", "Mr\u00a0Smith", "!", "Mr\u00a0Smith!", 1},
        {"nbspUntouched", "Mr\u00a0Smith", "", "Mr\u00a0Smith", 1},
        // One line break, as the slide draws it, and nothing stored when nothing was typed.
        {"crlf", "Act\r\nOne", "", "Act\r\nOne", 2},
        {"crlfTyped", "Act\r\nOne", "!", "Act\nOne!", 2},
    };
    // The boxes are 200 high and 250 apart, at 50, 300, 550 and 800, so the four on this slide
    // never overlap.
    double y = 50;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const LayoutElementModel words = textElement(row.id, QRectF(300, y, 600, 200), row.text);
        y += 250;
        addElementToSlide(words);
        OpenTextField *field = openText(words);
        ASSERT_TRUE(field);
        // "\r\n" has to make one break: "Act\r\nOne" gives 2 blocks, where a break for each
        // character would give 3.
        EXPECT_EQ(field->blockCount(), row.lines);
        // For the rows with nothing typed the string is empty and no key is sent.
        QTest::keyClicks(field, QString::fromStdString(row.typed));
        press(Qt::Key_Escape);
        EXPECT_EQ(storedText(row.id), row.stored);
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    }
}

// What is tested happens in the teardown, after the last line of the body; a failure shows as a
// crash there and not as an expectation.
TEST_F(OpenTextElementTest, TheWindowCanGoWhileATextIsBeingTyped)
{
    const LayoutElementModel words = helloWords();
    OpenTextField *field = openHelloWords();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, " there");
    // The window is destroyed after the test with the field holding the focus: the field's
    // losing it then must not reach the store through a connector that has gone.
    ASSERT_EQ(QApplication::focusWidget(), field);
}

TEST_F(OpenTextElementTest, ATextInsideAnOpenGroupIsTypedInPlaceAndStoredInTheGroup)
{
    openEditor();
    addSlide();
    const ElementRef groupRef = ElementRef::fromSingle("group");
    LayoutElementModel text = textElement("words", QRectF(0, 0, 400, 150), "Inside");
    // The reference names the group as well as the child, and it is the key in the group's
    // children and the value of openElementId once the text is open.
    text.uid = ElementRef::fromParent(groupRef, "words");
    LayoutElementModel box = textElement("box", QRectF(500, 0, 200, 150), "Box");
    box.uid = ElementRef::fromParent(groupRef, "box");
    // The helper builds a text element; swapping its child leaves a shape next to the text, so the
    // group holds one text only.
    box.child = ShapeElementModel{};
    GroupElementModel children;
    children.children.insert(text.uid, text);
    children.children.insert(box.uid, box);
    LayoutElementModel group = textElement("group", QRectF(300, 300, 700, 150), "");
    group.child = children;
    addElementToSlide(group);

    // The children are placed from the group's corner. (500, 375) is (200, 75) inside the group at
    // (300, 300), the middle of the text of 400 by 150.
    doubleClick(canvas(), toCanvas(QPointF(500, 375)));
    ASSERT_EQ(editorState().openElementId, groupRef);
    auto *nested = shownAs<LayoutCanvas>(QStringLiteral("editor.groupCanvas"));
    ASSERT_TRUE(nested);
    const double scale = nested->config().renderScale;
    // The open group has a canvas with its own scale and content area, so the same middle of the
    // text is worked out again from those.
    doubleClick(nested,
                (QPointF(nested->contentRect().topLeft()) + QPointF(200, 75) * scale).toPoint());
    ASSERT_EQ(editorState().openElementId, text.uid);
    OpenTextField *field = nullptr;
    // The field is found by its focus, which may come after the double click; the last call of the
    // condition leaves it in the variable.
    ASSERT_TRUE(eventually([&] {
        field = qobject_cast<OpenTextField *>(QApplication::focusWidget());
        return field != nullptr;
    }));
    EXPECT_TRUE(nested->isAncestorOf(field));
    QTest::keyClicks(field, " out");

    press(Qt::Key_Escape);

    // Read through the group on the slide: the text has to land in the group's child, not in an
    // element of the slide itself.
    const auto &stored = selectedSlide()->elements.at(groupRef).child.as<GroupElementModel>();
    EXPECT_EQ(stored->children.at(text.uid).child.as<TextElementModel>()->text, "Inside out");
}

} // namespace
} // namespace tavrel::testing
