/*
 * Builds a small sample show in memory, draws a picture for each of its artists and has the
 * storage layer save the whole as one show file. writeDemoShow drives it: it opens a Storage in a
 * scratch folder, takes the records from buildDemoShow, writes the pictures into that storage's
 * media folders and only then asks for the archive. The records point at each other by fixed
 * string ids, so actors and tracks are made first and the presets and slides that name them after.
 * The pictures are tied to their actors by uid alone, through the list of headshots that travels
 * beside the records.
 */
#include "tools/demo_show/demo_show_content.h"

#include "app/utils/element_builders.h"
#include "app/utils/element_property_updates.h"
#include "core/async/background_work.h"
#include "core/elements/text_element_models.h"
#include "core/storage/storage.h"

#include "tavrel_version.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <array>
#include <stdexcept>
#include <utility>

namespace tavrel::demo {

namespace fs = std::filesystem;

namespace {

constexpr double kSlideWidth = 1920.0;
constexpr double kSlideHeight = 1080.0;
constexpr Argb kTitleWhite = 0xffffffff;

// Ids drawn in order from one prefix, so the file is the same on every build.
ElementIdSource idsFrom(std::string prefix)
{
    // The counter sits behind a shared pointer, so copies of the returned function go on with one
    // sequence instead of each starting over. It is raised before use: "trio-polly" gives
    // trio-polly-1, then trio-polly-2. Each call of idsFrom starts a new count, so two calls with
    // the same prefix would hand out the same ids.
    auto next = std::make_shared<int>(0);
    return [prefix = std::move(prefix), next] { return prefix + "-" + std::to_string(++*next); };
}

ActorModel artist(const std::string &uid, const std::string &name)
{
    ActorModel actor;
    actor.ref = ActorRef{uid};
    actor.name = name;
    // writeDemoShow saves the photo under this same uid and extension, for example
    // headshot-artist-noodle.jpg; change one and the other must follow.
    actor.headshotRef = ImageRef{"headshot-" + uid, ".jpg"};
    return actor;
}

LayoutElementModel textElement(const std::string &uid, const std::string &text, double y,
                               double height)
{
    TextElementModel content;
    content.text = text;
    content.style.color = kTitleWhite;
    LayoutElementModel element;
    element.uid = ElementRef::fromSingle(uid);
    // With the width below this leaves equal margins: 160 on the left, 1600 of text, 160 on the
    // right of a 1920 slide.
    element.xPos = 160.0;
    element.yPos = y;
    element.width = kSlideWidth - 320.0;
    element.height = height;
    element.child = content;
    return element;
}

// A trio (photo, name, track) bound to the track, top-left at (x, y).
LayoutElementModel trio(const TrackRef &track, double x, double y, const std::string &idPrefix)
{
    // Built without a track first, then bound through the property update, which returns an empty
    // optional when it yields no element. That stops the build with an exception, so no unbound
    // trio reaches a slide.
    const LayoutElementModel unbound =
        buildTrio(TrioToolSelection{true, true, true}, x, y, idsFrom(idPrefix));
    std::optional<LayoutElementModel> bound =
        applyPropertyUpdate(unbound, ElementProperty::trackAssignment, ElementPropertyValue{track});
    if (!bound)
        throw std::logic_error("a trio could not be bound to its track");
    return *bound;
}

SlideModel slide(const std::string &uid, std::int64_t index, const std::string &name)
{
    SlideModel model;
    model.uid = uid;
    model.index = index;
    model.name = name;
    return model;
}

void addElement(SlideModel &slide, const LayoutElementModel &element)
{
    slide.elements.insert(element.uid, element);
}

PresetModel preset(std::string uid, std::string name, std::string details,
                   std::vector<std::pair<TrackRef, ActorRef>> assignments, std::int64_t tag)
{
    PresetModel model;
    model.uid = std::move(uid);
    model.name = std::move(name);
    model.details = std::move(details);
    model.colorTagIndex = tag;
    // withUpdatedAssignment returns the changed value, so each result is stored back before the
    // next pair is added to it.
    for (auto &[track, actor] : assignments)
        model.castChange = model.castChange.withUpdatedAssignment(track, actor);
    return model;
}

} // namespace

QImage drawPlaceholderHeadshot(const QColor &fur, const QColor &ground, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn in a square of 100 by 100 units. At size 600 the factor is 6, so
    // the head's left edge at 18 lands on pixel 108. Later shapes cover earlier ones, so the order
    // runs from back to front.
    painter.scale(size / 100.0, size / 100.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fur);
    // Ears, head, then the face on it.
    QPainterPath ears;
    // The corners at the base of each ear lie inside the head's ellipse, which leaves no gap
    // between the two.
    ears.addPolygon(QPolygonF({QPointF(22, 40), QPointF(28, 12), QPointF(46, 30)}));
    ears.addPolygon(QPolygonF({QPointF(78, 40), QPointF(72, 12), QPointF(54, 30)}));
    painter.drawPath(ears);
    painter.drawEllipse(QRectF(18, 24, 64, 58));
    // Shoulders: the ellipse runs from 80 to 120, past the lower edge at 100, so just its upper
    // half shows.
    painter.drawEllipse(QRectF(10, 80, 80, 40));
    painter.setBrush(QColor(250, 240, 200));
    painter.drawEllipse(QRectF(32, 44, 12, 12));
    painter.drawEllipse(QRectF(56, 44, 12, 12));
    painter.setBrush(QColor(30, 30, 30));
    painter.drawEllipse(QRectF(36, 46, 4, 8));
    painter.drawEllipse(QRectF(60, 46, 4, 8));
    painter.setBrush(QColor(230, 120, 140));
    painter.drawPolygon(QPolygonF({QPointF(46, 62), QPointF(54, 62), QPointF(50, 67)}));
    painter.setPen(QPen(QColor(40, 40, 40), 1.2));
    // Tripling dy at the outer end fans the whiskers out. On the left, dy -2 goes from y 64 to 57
    // and dy 2 from 68 to 69; the right side mirrors this about x 50.
    for (const double dy : {-2.0, 2.0}) {
        painter.drawLine(QPointF(40, 66 + dy), QPointF(22, 63 + 3 * dy));
        painter.drawLine(QPointF(60, 66 + dy), QPointF(78, 63 + 3 * dy));
    }
    return image;
}

DemoShow buildDemoShow()
{
    DemoShow demo;
    WriteCurrentShowArguments &show = demo.show;

    const std::array<std::pair<ActorModel, std::pair<QColor, QColor>>, 4> artists = {{
        {artist("artist-catniss", "Catniss"), {QColor(240, 150, 60), QColor(40, 70, 110)}},
        {artist("artist-maximillion", "Maximillion"), {QColor(90, 90, 95), QColor(120, 40, 60)}},
        {artist("artist-sherlock", "Sherlock Bones"), {QColor(150, 110, 70), QColor(40, 100, 70)}},
        {artist("artist-noodle", "Noodle"), {QColor(235, 235, 225), QColor(90, 60, 120)}},
    }};
    // The order of the array is also the order of actorIndex.
    for (const auto &[actor, colours] : artists) {
        show.actors.insert(actor.ref, actor);
        show.actorIndex.push_back(ActorIndex{actor.ref});
        demo.headshots.push_back({actor.headshotRef.uid, colours.first, colours.second});
    }
    // These are taken by position, so reordering the array above would silently recast the tracks.
    const ActorRef catniss = artists[0].first.ref;
    const ActorRef max = artists[1].first.ref;
    const ActorRef sherlock = artists[2].first.ref;
    const ActorRef noodle = artists[3].first.ref;

    // Appends to trackIndex on each call, so the order of the calls, with the divider put in
    // between them, is the order of the list. Titles must differ, because they are also the keys
    // of trackRefsByName.
    auto addTrack = [&show](const std::string &uid, const std::string &title) {
        TrackModel track;
        track.ref = TrackRef{uid};
        track.title = title;
        track.internalTitle = title;
        show.tracks.insert(track.ref, track);
        show.trackRefsByName.insert(track.internalTitle, track.ref);
        show.trackIndex.push_back(TrackIndex{track.ref});
        return track.ref;
    };
    const TrackRef polly = addTrack("track-polly", "Polly");
    const TrackRef elijah = addTrack("track-elijah", "Elijah");
    // The ensemble under its heading.
    show.trackIndex.push_back(TrackIndexDivider{"divider-meowers", "Meowers"});
    const TrackRef meower1 = addTrack("track-meower-1", "Meower 1");
    const TrackRef meower2 = addTrack("track-meower-2", "Meower 2");
    const TrackRef meower3 = addTrack("track-meower-3", "Meower 3");

    // Max holds two tracks here, Elijah and Meower 3, which is why his absence below touches more
    // than one.
    const std::vector<std::pair<TrackRef, ActorRef>> fullCast = {
        {polly, catniss}, {elijah, max}, {meower1, sherlock}, {meower2, noodle}, {meower3, max}};
    // Takes the uid and name of the built-in preset, so this cast is stored under that identity
    // and not as one more preset beside it.
    PresetModel defaults =
        preset(PresetModel::builtIn().uid, PresetModel::builtIn().name, "", fullCast, -1);
    show.presets.insert(defaults.uid, defaults);
    // Sherlock moves up to Elijah, which empties his own Meower 1; that track and Max's Meower 3
    // are cut.
    const PresetModel maxOff = preset("preset-max-off", "Max Off", "Sherlock Bones covers Elijah.",
                                      {{polly, catniss},
                                       {elijah, sherlock},
                                       {meower1, ActorRef::cut()},
                                       {meower2, noodle},
                                       {meower3, ActorRef::cut()}},
                                      3);
    show.presets.insert(maxOff.uid, maxOff);
    PresetModel noodleOff =
        preset("preset-noodle-off", "Noodle Off", "Noodle is off tonight.", fullCast, 7);
    // Starts from the full cast and changes one track, so the other four stay as in the defaults.
    noodleOff.castChange = noodleOff.castChange.withUpdatedAssignment(meower2, ActorRef::cut());
    show.presets.insert(noodleOff.uid, noodleOff);

    SlideModel welcome = slide("slide-welcome", 0, "Welcome");
    addElement(welcome, textElement("text-title", kDemoShowName, 380.0, 160.0));
    addElement(welcome, textElement("text-subtitle", "Please silence your phones", 620.0, 80.0));
    show.slides.insert(welcome.uid, welcome);

    SlideModel leads = slide("slide-leads", 1, "Polly and Elijah");
    addElement(leads, trio(polly, 560.0, 200.0, "trio-polly"));
    addElement(leads, trio(elijah, 1060.0, 200.0, "trio-elijah"));
    show.slides.insert(leads.uid, leads);

    SlideModel ensemble = slide("slide-meowers", 2, "The Meowers");
    addElement(ensemble, textElement("text-meowers", "The Meowers", 60.0, 120.0));
    // Each trio needs its own prefix, since numbering restarts for each and equal prefixes would
    // give equal ids.
    const std::vector<LayoutElementModel> members = {
        trio(meower1, 0.0, 0.0, "trio-meower-1"),
        trio(meower2, 0.0, 0.0, "trio-meower-2"),
        trio(meower3, 0.0, 0.0, "trio-meower-3"),
    };
    // The trios reach the slide only inside this container; they are not added to it on their own.
    const LayoutElementModel container = addChildrenToContainer(
        buildNewContainerElement(QSizeF(kSlideWidth, kSlideHeight), idsFrom("container-meowers")),
        members);
    addElement(ensemble, container);
    show.slides.insert(ensemble.uid, ensemble);

    show.manifest.showId = "demo-show-sunday-in-the-park";
    show.manifest.fileName = kDemoShowName;
    show.manifest.created = "2024-01-01T12:00:00.000";
    show.manifest.modified = "2024-01-01T12:00:00.000";
    // Unlike the fixed id and dates, the two version fields follow the program's constants.
    show.manifest.createdByVersion = kApplicationVersion;
    show.manifest.fileVersion = kCurrentShowFileVersion;
    show.manifest.isDemoShow = true;
    show.slideOrientation = SlideOrientation::landscape;
    return demo;
}

void writeDemoShow(const fs::path &target)
{
    // Declared first so that it is destroyed last: the folder is removed after this function has
    // let go of the storage working in it.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("no scratch folder for the demo show");
    // Blocks until the background creation is done; a null result means there is no storage to
    // write with.
    const std::shared_ptr<Storage> writer =
        waitForResult(Storage::create(fs::path(scratch.path().toStdString())));
    if (!writer)
        throw std::runtime_error("no storage to write the demo show");
    DemoShow demo = buildDemoShow();
    const ShowStoragePaths &media = writer->activeShowPaths();
    fs::create_directories(media.headshots);
    fs::create_directories(media.thumbs);
    for (const DemoHeadshot &headshot : demo.headshots) {
        const QImage photo = drawPlaceholderHeadshot(headshot.fur, headshot.ground);
        const fs::path photoFile = media.headshots / (headshot.uid + ".jpg");
        const fs::path thumbFile = media.thumbs / (headshot.uid + ".png");
        // A failed photo skips its thumbnail, and either failure throws before the archive is
        // begun, so no show is written with a picture missing.
        if (!photo.save(QString::fromStdString(photoFile.string()), "JPEG", 85) ||
            !photo.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                 .save(QString::fromStdString(thumbFile.string()), "PNG"))
            throw std::runtime_error("a demo headshot could not be written");
    }
    // buildDemoShow leaves the destination unset; it has to be filled in before the records go to
    // the writer.
    demo.show.targetFile = target;
    fs::create_directories(target.parent_path());
    // Waiting here keeps the storage and its scratch folder alive until the write has ended, and
    // turns a reported failure into an exception carrying its message.
    const FileWriteResult result = waitForResult(writer->writeCurrentShowToArchive(demo.show));
    if (!result.success)
        throw std::runtime_error("the demo show was not written: " + result.message);
}

} // namespace tavrel::demo
