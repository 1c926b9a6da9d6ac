/*
 * Writes show archives for tests to open, one complete and one lacking its manifest. The complete
 * one is filled in as models and handed to a storage service in a temporary folder, so it gets the
 * format that service writes. The other is put together with libzip directly. Both functions throw
 * std::runtime_error when the archive is not written.
 */
#include "show_files.h"

#include "core/async/background_work.h"
#include "core/elements/layout_element_model.h"
#include "core/storage/storage.h"

#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>

extern "C" {
#include <zip.h>
}

namespace tavrel::testing {

namespace fs = std::filesystem;

void writeShowFile(const fs::path &target, const ShowFileContents &contents)
{
    // Declared before the writer, so the folder is removed only after the writer pointer is
    // released.
    QTemporaryDir scratch;
    const std::shared_ptr<Storage> writer =
        waitForResult(Storage::create(fs::path(scratch.path().toStdString())));
    if (!writer)
        throw std::runtime_error("no storage to write the test show");

    WriteCurrentShowArguments show;
    ActorModel actor;
    actor.ref = ActorRef{"actor-1"};
    actor.name = "Ada Lovelace";
    if (contents.withHeadshot) {
        actor.headshotRef = ImageRef{kHeadshotUid, ".jpg"};
        // The temporary stream is flushed and closed at the end of this statement, before the
        // archive is written. The file name has to match the uid and extension in headshotRef.
        std::ofstream(writer->activeShowPaths().headshots / (std::string(kHeadshotUid) + ".jpg"),
                      std::ios::binary)
            << "\xFF\xD8\xFF\xE0 not really a picture";
    }
    show.actors.insert(actor.ref, actor);
    show.actorIndex.push_back(ActorIndex{actor.ref});
    for (int s = 0; s < contents.slides; ++s) {
        SlideModel slide;
        slide.uid = "slide-" + std::to_string(s);
        slide.index = s;
        slide.name = "Slide " + std::to_string(s);
        TextElementModel text;
        text.text = "Tonight";
        LayoutElementModel element;
        element.uid = ElementRef::fromSingle(kTextElementPrefix + std::to_string(s));
        element.xPos = 100;
        element.yPos = 100;
        element.width = 400;
        element.height = 100;
        element.child = text;
        slide.elements.insert(element.uid, element);
        show.slides.insert(slide.uid, slide);
    }
    show.manifest.showId = contents.showId;
    show.manifest.fileName = fs::path(target).stem().string();
    // 0 or less selects the current version; a positive number is written as it is.
    show.manifest.fileVersion =
        contents.fileVersion > 0 ? contents.fileVersion : kCurrentShowFileVersion;
    show.targetFile = target;
    const FileWriteResult result = waitForResult(writer->writeCurrentShowToArchive(show));
    if (!result.success)
        throw std::runtime_error("the test show was not written");
}

void writeZipWithoutManifest(const fs::path &target)
{
    int error = 0;
    zip_t *archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open failed");
    static const char kContent[] = "{}";
    // The size leaves out the terminating null, giving 2 bytes. The final 0 keeps libzip from
    // freeing the buffer, which must stay valid until zip_close() has read it.
    zip_source_t *source = zip_source_buffer(archive, kContent, sizeof(kContent) - 1, 0);
    // The entry reaches the disk only in zip_close(), so its result counts as much as the others.
    if (!source || zip_file_add(archive, "showdata.json", source, ZIP_FL_OVERWRITE) < 0 ||
        zip_close(archive) != 0)
        throw std::runtime_error("the zip archive was not written");
}

} // namespace tavrel::testing
