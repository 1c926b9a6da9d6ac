/*
 * Builds new slide elements from tools, picture refs and selections, and checks their keys,
 * rectangles and contents. It also covers the steps around an insertion: choosing a container,
 * adding children to it, finding the paste offset, pulling elements back into the slide, sorting
 * by position and storing a picture file. Tests that look at new keys pass in a counting id
 * source, which makes those keys predictable. Nested results are first wrapped in a map, so that
 * the support helpers can look them up by their full path.
 */
#include "app/utils/element_builders.h"

#include "core/image_compressor/image_processing_error.h"
#include "element_ops_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tavrel;
using namespace tavrel::ops_testing;

namespace {

// Ids id1, id2, ... in the order they are drawn.
ElementIdSource countingIds()
{
    // The counter is held by a shared pointer, so copies of the returned function go on counting
    // together. With a plain captured int, each copy would restart from its own value and could
    // hand out the same id twice.
    auto next = std::make_shared<int>(0);
    return [next] { return "id" + std::to_string(++*next); };
}

QRectF rectOf(const LayoutElementModel &e)
{
    return QRectF(e.xPos, e.yPos, e.width, e.height);
}

} // namespace

TEST(BuildNewElement, MakesEachToolsElementAtTheClickedPoint)
{
    struct Row
    {
        SlideEditorTool tool;
        QSizeF size;
        std::function<bool(const LayoutElementChild &)> content;
    };
    // Makes the content check for one shape type. The type is captured by value because the
    // parameter is gone by the time the check runs. The cast pointer is tested first, so a child
    // of another kind gives false instead of a null access.
    const auto shapeOf = [](ShapeElementType type) {
        return [type](const LayoutElementChild &c) {
            const auto *shape = c.as<ShapeElementModel>();
            return shape && shape->type == type && shape->fill == 0xffffffff &&
                   shape->lineColor == 0xff9e9e9e && shape->lineWeight == 5.0;
        };
    };
    const std::vector<Row> rows{
        {SlideEditorTool::text, QSizeF(380, 120),
         [](const LayoutElementChild &c) {
             const auto *t = c.as<TextElementModel>();
             return t && t->text == "Text" && t->style == TextElementStyle{};
         }},
        {SlideEditorTool::square, QSizeF(380, 120), shapeOf(ShapeElementType::square)},
        {SlideEditorTool::circle, QSizeF(380, 380), shapeOf(ShapeElementType::circle)},
        {SlideEditorTool::container, QSizeF(1100, 500),
         [](const LayoutElementChild &c) {
             const auto *k = c.as<ContainerElementModel>();
             return k && *k == ContainerElementModel{};
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.tool));
        const auto e = buildNewElement(row.tool, {}, "new", 30, 40);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->uid, eref("new"));
        // The clicked point becomes the top left corner, not the centre, of the new element.
        EXPECT_EQ(rectOf(*e), QRectF(QPointF(30, 40), row.size));
        EXPECT_EQ(e->rotation, 0.0);
        EXPECT_EQ(e->leftPadding + e->topPadding + e->rightPadding + e->bottomPadding, 0);
        EXPECT_TRUE(row.content(e->child));
    }
    // These two tools give no element, so callers must test the result before using it.
    EXPECT_FALSE(buildNewElement(SlideEditorTool::pointer, {}, "new", 0, 0));
    EXPECT_FALSE(buildNewElement(SlideEditorTool::image, {}, "new", 0, 0));
    // For the trio the given id is not used: the group takes the first id from the source, and its
    // parts take the following ones.
    const auto trio =
        buildNewElement(SlideEditorTool::trio, {true, true, true}, "unused", 0, 0, countingIds());
    ASSERT_TRUE(trio);
    EXPECT_EQ(trio->uid, eref("id1"));
}

TEST(BuildTrio, StacksTheChosenPartsCentredInOneGroup)
{
    struct Row
    {
        const char *name;
        TrioToolSelection selection;
        // The expected parts, in stacking order from back to front.
        std::vector<std::pair<std::string, QRectF>> parts; // slide rectangles
    };
    // The parts are stacked without gaps, each starting where the one above ends: 50 + 249.2 =
    // 299.2, then 299.2 + 53.4 = 352.6. A part left out takes no room and uses up no id, so the
    // next one moves up and gets the lower number.
    const std::vector<Row> rows{
        {"all three",
         {true, true, true},
         {{"id1/id2", QRectF(105, 50, 200, 249.2)},
          {"id1/id3", QRectF(105, 299.2, 200, 53.4)},
          {"id1/id4", QRectF(105, 352.6, 200, 53.4)}}},
        {"the track name alone stands at the click",
         {false, false, true},
         {{"id1/id2", QRectF(105, 50, 200, 53.4)}}},
        {"artist and track names",
         {false, true, true},
         {{"id1/id2", QRectF(105, 50, 200, 53.4)}, {"id1/id3", QRectF(105, 103.4, 200, 53.4)}}},
        {"headshot and track name",
         {true, false, true},
         {{"id1/id2", QRectF(105, 50, 200, 249.2)}, {"id1/id3", QRectF(105, 299.2, 200, 53.4)}}},
    };
    // All parts are 200 wide, so a centre on 205 puts their left edge at 205 - 100 = 105. The y of
    // the click, 50, is used as it is.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // At x 103 the centres (203) go to the grid line 205.
        const LayoutElementModel trio = buildTrio(row.selection, 103, 50, countingIds());
        EXPECT_EQ(trio.uid, eref("id1"));
        EXPECT_TRUE(trio.child.is<GroupElementModel>());
        const ElementMap tree = mapOf({trio});
        std::vector<std::string> paths;
        for (const auto &[path, rect] : row.parts) {
            paths.push_back(path);
            const QRectF actual = slideRect(tree, path);
            // The heights are fractions that get added up, so the sums are compared with a
            // tolerance rather than exactly.
            EXPECT_NEAR(actual.x(), rect.x(), 1e-9) << path;
            EXPECT_NEAR(actual.y(), rect.y(), 1e-9) << path;
            EXPECT_NEAR(actual.width(), rect.width(), 1e-9) << path;
            EXPECT_NEAR(actual.height(), rect.height(), 1e-9) << path;
            EXPECT_EQ(trackRefOf(at(tree, path).child), TrackRef{}) << "bound to no track";
        }
        // The loop above only looks up the expected parts; comparing the whole list also catches
        // an extra part or a wrong order.
        EXPECT_EQ(pathsOf(*childrenOf(trio.child)), paths);
        expectConsistent(tree);
    }

    const LayoutElementModel all = buildTrio({true, true, true}, 0, 0, countingIds());
    const ElementMap &parts = *childrenOf(all.child);
    EXPECT_TRUE(parts.valueAt(0).child.is<HeadshotElementModel>());
    EXPECT_EQ(parts.valueAt(1).child.as<ActorElementModel>()->style.color, kNewElementGrey);
    EXPECT_EQ(parts.valueAt(2).child.as<TrackElementModel>()->style.color, kNewElementGrey);

    // With nothing selected the click point is dropped as well: the group is empty and stands at
    // 0, 0 with no size, not at 300, 400.
    const LayoutElementModel empty = buildTrio({}, 300, 400);
    EXPECT_EQ(rectOf(empty), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(childrenOf(empty.child)->empty());
}

TEST(BuildNewContainerElement, SpansTheSlideBelowItsFirstQuarter)
{
    // The top is a quarter of the height, and a margin of 10 stays free on the other three sides:
    // 1080 / 4 = 270, 1920 - 20 = 1900 and 1080 - 270 - 10 = 800. For the upright slide this gives
    // 480, 1060 and 1430.
    const LayoutElementModel k = buildNewContainerElement(QSizeF(1920, 1080), countingIds());
    EXPECT_EQ(k.uid, eref("id1"));
    EXPECT_EQ(rectOf(k), QRectF(10, 270, 1900, 800));
    EXPECT_TRUE(childrenOf(k.child)->empty());
    EXPECT_EQ(rectOf(buildNewContainerElement(QSizeF(1080, 1920))), QRectF(10, 480, 1060, 1430));

    const LayoutElementModel image = buildImageElement(ImageRef{"u", ".png"}, "img");
    // A square of 600 centred in 1920 by 1080: (1920 - 600) / 2 = 660 and (1080 - 600) / 2 = 240.
    EXPECT_EQ(rectOf(image), QRectF(660, 240, 600, 600));
    EXPECT_EQ(image.child.as<ImageElementModel>()->ref, (ImageRef{"u", ".png"}));
}

TEST(AddChildrenToContainer, AppendsTheElementsRekeyedUnderTheContainer)
{
    const LayoutElementModel k =
        container("K", 0, 0, 500, 300, {box("K/i", 0, 0, 10, 10), box("K/j", 0, 0, 10, 10)});
    // The three cases of a new key: a group whose own child must be rekeyed too, an element whose
    // key is already taken in the container, and a plain top-level element.
    const std::vector<LayoutElementModel> elements{group("g", 70, 80, {box("g/x", 0, 0, 5, 5)}),
                                                   box("K/i", 1, 2, 99, 99), box("s", 3, 4, 5, 5)};
    const LayoutElementModel next = addChildrenToContainer(k, elements);
    const ElementMap tree = mapOf({next});
    // K/i comes second among the added elements but keeps the first place, since replacing an
    // entry does not move it. The new keys follow at the end, in the order given.
    EXPECT_EQ(pathsOf(*childrenOf(next.child)),
              (std::vector<std::string>{"K/i", "K/j", "K/g", "K/s"}));
    EXPECT_EQ(at(tree, "K/i").width, 99.0) << "an existing key is replaced where it stands";
    EXPECT_EQ(at(tree, "K/g").xPos, 70.0) << "positions stay";
    EXPECT_EQ(at(tree, "K/g/x").width, 5.0);
}

TEST(FindMatchingContainer, TakesTheGivenOneTheOnlyOneANewOneOrAsksToChoose)
{
    // The slide gains one container at a time below, so the steps must stay in this order: none,
    // then one, then two.
    SlideModel slide;
    slide.elements = mapOf({box("s", 0, 0, 1, 1)});
    // Without any container a new one is built, but it is only returned; the slide has to be given
    // it separately.
    const ContainerResult fresh = findMatchingContainer(std::nullopt, slide, countingIds());
    ASSERT_TRUE(fresh.container);
    EXPECT_FALSE(fresh.mustChoose);
    EXPECT_EQ(fresh.container->uid, eref("id1"));
    EXPECT_EQ(rectOf(*fresh.container), QRectF(10, 270, 1900, 800));

    slide.elements.insert(eref("K"), container("K", 5, 5, 50, 50, {}));
    const ContainerResult only = findMatchingContainer(std::nullopt, slide);
    ASSERT_TRUE(only.container);
    EXPECT_EQ(only.container->uid, eref("K"));
    EXPECT_FALSE(only.mustChoose);

    slide.elements.insert(eref("L"), container("L", 5, 5, 50, 50, {}));
    const ContainerResult several = findMatchingContainer(std::nullopt, slide);
    EXPECT_FALSE(several.container);
    EXPECT_TRUE(several.mustChoose);

    // The given container is not even on the slide, and two others are. It is still returned, so
    // an explicit choice comes before any search.
    const LayoutElementModel given = container("M", 0, 0, 1, 1, {});
    const ContainerResult chosen = findMatchingContainer(given, slide);
    EXPECT_EQ(chosen.container, given);
    EXPECT_FALSE(chosen.mustChoose);
}

TEST(GetPasteOffset, TheFirstRuleThatMatchesDecides)
{
    const LayoutElementModel parent = box("p", 0, 0, 600, 400);
    const LayoutElementModel flat = box("p", 0, 0, 0, 400);
    struct Row
    {
        const char *name;
        bool sameSlide;
        std::optional<LayoutElementModel> parent;
        std::optional<QPointF> position;
        bool keep;
        QPointF expected;
    };
    // Each row leaves out what would have decided the row before it. The centre of the open
    // element is 600 / 2 = 300 and 400 / 2 = 200. In the last row the offset is zero and
    // keepPositions is set, which callers can use to tell it from a real position.
    for (const Row &row : std::vector<Row>{
             {"a given position", true, parent, QPointF(7, 8), false, QPointF(7, 8)},
             {"the open element's centre", true, parent, std::nullopt, false, QPointF(300, 200)},
             {"an open element of width 0 falls through", true, flat, std::nullopt, false,
              QPointF(50, 50)},
             {"the same slide", true, std::nullopt, std::nullopt, false, QPointF(50, 50)},
             {"another slide", false, std::nullopt, std::nullopt, true, QPointF(0, 0)},
         }) {
        SCOPED_TRACE(row.name);
        const PasteOffset offset = getPasteOffset(row.sameSlide, row.parent, row.position);
        EXPECT_EQ(offset.keepPositions, row.keep);
        EXPECT_EQ(offset.position, row.expected);
    }
}

TEST(CoerceElementsIntoBounds, PullsBackOnlyWhatLiesBeyondTheRightOrBottomEdge)
{
    // The element called far is pulled back to 1080 - 100 = 980 and keeps its y of 100. The
    // element called edge starts exactly on both limits and moves on both axes, to 1080 - 40 =
    // 1040 and 1920 - 40 = 1880. A negative x is left alone.
    const ElementMap slide = mapOf({box("far", 2000, 100, 100, 50), box("left", -500, 10, 100, 50),
                                    box("low", 10, 1500, 100, 50), box("edge", 1080, 1920, 40, 40),
                                    box("in", 500, 500, 100, 100)});
    const ElementMap next = coerceElementsIntoBounds(slide, QSizeF(1080, 1920));
    EXPECT_EQ(pathsOf(next), pathsOf(slide));
    EXPECT_EQ(rectOf(next.at(eref("far"))), QRectF(980, 100, 100, 50));
    EXPECT_EQ(rectOf(next.at(eref("low"))), QRectF(10, 1500, 100, 50)) << "inside the taller slide";
    EXPECT_EQ(rectOf(next.at(eref("edge"))), QRectF(1040, 1880, 40, 40))
        << "touching the edge counts as outside";
    // Pointer equality shows that an element needing no correction is shared with the input, not
    // rebuilt.
    for (const char *path : {"left", "low", "in"})
        EXPECT_EQ(next.ptr(eref(path)), slide.ptr(eref(path))) << path;
}

TEST(SortElementsByPosition, SortsByXThenY)
{
    // a and b share x 10, so y decides between them, and b with 20 comes first. c leads by its x
    // of 5 although its y is the largest.
    const std::vector<LayoutElementModel> elements{box("a", 10, 50, 1, 1), box("b", 10, 20, 1, 1),
                                                   box("c", 5, 90, 1, 1)};
    std::vector<std::string> order;
    for (const LayoutElementModel &e : sortElementsByPosition(elements))
        order.push_back(e.uid.path());
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(AddImage, StoresAnExistingPictureUnderANewRef)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path picture = dir.filePath("photo.png").toStdString();
    QFile file(QString::fromStdString(picture.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is no real picture, and the call still succeeds: decoding is left to the storage
    // step, which here only records its arguments.
    file.write("png");
    file.close();

    std::vector<std::pair<ImageRef, std::filesystem::path>> stored;
    // The callback writes to a local vector by reference, so each future is waited for before the
    // vector is read.
    const StoreImageFile store = [&](const ImageRef &ref, const std::filesystem::path &source) {
        stored.emplace_back(ref, source);
        return QtFuture::makeReadyFuture();
    };
    QFuture<ImageRef> added = addImage(picture, store, countingIds());
    added.waitForFinished();
    EXPECT_EQ(added.result(), (ImageRef{"id1", ".png"}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().first, (ImageRef{"id1", ".png"}));
    EXPECT_EQ(stored.front().second, picture);

    // A missing file is not an error: the future finishes normally with an empty ref, which
    // callers have to check for.
    QFuture<ImageRef> missing = addImage(dir.filePath("gone.png").toStdString(), store);
    missing.waitForFinished();
    EXPECT_TRUE(missing.result().isEmpty());
    EXPECT_EQ(stored.size(), 1u) << "nothing stored for a missing file";

    // A failure of the storage step is the future's.
    const StoreImageFile failing = [](const ImageRef &, const std::filesystem::path &) {
        // The exception is stored in the future and thrown again by waitForFinished, so it reaches
        // the waiting caller and not the code that called addImage.
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(ImageProcessingError("does not decode")));
    };
    QFuture<ImageRef> broken = addImage(picture, failing);
    EXPECT_THROW(broken.waitForFinished(), ImageProcessingError);

    // An extension no show file may hold is refused before anything is stored.
    const std::filesystem::path odd = dir.filePath("photo.p-n-g").toStdString();
    // The file has to exist, or the call would end with the empty ref of a missing file before the
    // extension mattered.
    QFile oddFile(QString::fromStdString(odd.string()));
    ASSERT_TRUE(oddFile.open(QIODevice::WriteOnly));
    oddFile.close();
    QFuture<ImageRef> refused = addImage(odd, store);
    EXPECT_THROW(refused.waitForFinished(), ImageProcessingError);
    EXPECT_EQ(stored.size(), 1u);
}
