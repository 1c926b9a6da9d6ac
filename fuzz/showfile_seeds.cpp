// Writes the seed corpus of the show-file fuzzer into the folder given as the only argument:
// show files from the real writer (so the seeds follow the format as it changes), and damaged
// ones made from their documents or their bytes.

#include "core/models/json_fields.h"
#include "core/storage/showfile_writing.h"
#include "core/storage/storage_paths.h"
#include "core/zip/zip_writer.h"
#include "tests/core/storage/show_builders.h"

#include <QByteArray>
#include <QFile>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrel;

namespace {

using Entries = std::vector<std::pair<std::string, QByteArray>>;

// Returns the whole content, and an empty array for an empty file. A file that cannot be opened
// ends the program with status 1, so callers use the result without checking it.
QByteArray readFile(const fs::path &file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    return in.readAll();
}

void writeFile(const fs::path &file, const QByteArray &bytes)
{
    QFile out(QString::fromStdString(file.string()));
    // QFile::write returns the number of bytes taken, or -1 on an error, so comparing it with the
    // size catches a short write as well as a failed one.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::exit(1);
    }
}

// Builds a real archive from the entries, in their order, and hands back its bytes. The same
// scratch file serves all calls, since commit() replaces it. Names must pass ZipWriter's checks: a
// duplicate or a ".." segment throws, so seeds with such names are packed under an accepted name
// and patched by renamed().
QByteArray pack(const fs::path &scratch, const Entries &entries,
                ZipCompression compression = ZipCompression::deflated())
{
    const fs::path file = scratch / "packed.zip";
    ZipWriter writer(file);
    for (const auto &[name, bytes] : entries)
        writer.addBytes(name, bytes, compression);
    writer.commit();
    return readFile(file);
}

// The same number of bytes in every place: the local and the central header of an entry.
QByteArray renamed(QByteArray archive, const QByteArray &from, const QByteArray &to)
{
    // Replaces all occurrences. "from" and "to" must have the same length, or the name lengths and
    // the offsets stored in the archive would no longer match. "from" must also be a text found
    // nowhere else in the archive.
    return archive.replace(from, to);
}

QByteArray withManifest(const QByteArray &manifest, const char *key, Json value)
{
    // Parsing anew for each call keeps the changes apart: a seed made here differs from the good
    // manifest in one key alone.
    Json map = json::parseDocument(std::string_view(manifest.constData(), manifest.size()));
    map[key] = std::move(value);
    return QByteArray::fromStdString(json::dump(map));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        // Status 2 marks a wrong call, against 1 for a file that cannot be read or written.
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    const fs::path scratch = out / ".scratch";
    // Clears what an interrupted run may have left, so that old files cannot slip into the new
    // seeds.
    fs::remove_all(scratch);

    // A show with a photo, a background, a picture inside a group and a font; media bytes are
    // not decoded on open, so a few bytes stand in for each.
    const ShowStoragePaths source(scratch / "source");
    fs::create_directories(scratch);
    source.createDirectories();
    const ImageRef headshot{"head-1", ".jpg"};
    const ImageRef background{"back-1", ".png"};
    const ImageRef picture{"pic-1", ".webp"};
    const FontModel font = testing::makeFont("font-1");
    writeFile(source.headshots / headshot.basename(), "headshot");
    // The thumbnail takes the photo's uid but has its own extension: "head-1.jpg" goes with
    // "head-1.png".
    writeFile(source.thumbs / (headshot.uid + ".png"), "thumb");
    writeFile(source.backgrounds / background.basename(), "background");
    writeFile(source.images / picture.basename(), "picture");
    writeFile(source.fonts / font.ref.basename(), "font");

    // The image sits one level down, so the full show also covers media that is referenced from
    // within a group.
    LayoutElementModel group = testing::makeElement(
        ElementRef::fromString("group-1"),
        GroupElementModel{
            testing::mapOf({testing::makeImage(ElementRef::fromString("image-1"), picture)})});
    LayoutElementModel text = testing::makeElement(ElementRef::fromString("text-1"),
                                                   TextElementModel{"Tonight {Role track-1}", {}});
    const std::vector<SlideModel> slides = {
        testing::makeSlide("slide-1", 0, {group, text}, background),
        testing::makeSlide("slide-2", 1),
    };
    // Runs the two steps of saving: stageShowfile prepares the show in its own staging folder
    // under scratch, then compressShowfileWorker packs that into the corpus folder. The staging
    // paths are returned so that the documents can be read back uncompressed.
    const auto write = [&](const WriteCurrentShowArguments &show, const std::string &name) {
        const ShowStoragePaths staging(scratch / name);
        staging.createDirectories();
        compressShowfileWorker({out / name, staging.root, stageShowfile(show, source, staging)});
        return staging;
    };
    // Has to come before the damaged seeds: they are built from the documents staged here, and the
    // byte-level ones from the finished full.tavrel.
    const ShowStoragePaths full =
        write(testing::makeShow({headshot}, slides, {font}, {}), "full.tavrel");
    write(testing::makeShow({}, {}, {}, {}), "empty-show.tavrel");

    const QByteArray manifest = readFile(full.manifest);
    const QByteArray showData = readFile(full.showData);
    const QByteArray slideData = readFile(full.slideData);
    const QByteArray playback = readFile(full.playbackState);
    // Takes the three documents that seeds vary and adds the good playback state. The entry names
    // come from the storage paths, so they follow a renamed document.
    const auto documents = [&](QByteArray m, QByteArray show, QByteArray slide) {
        return Entries{{full.manifest.filename().string(), std::move(m)},
                       {full.showData.filename().string(), std::move(show)},
                       {full.slideData.filename().string(), std::move(slide)},
                       {full.playbackState.filename().string(), playback}};
    };
    const auto save = [&](const std::string &name, const QByteArray &bytes) {
        writeFile(out / name, bytes);
    };

    // Documents only, stored instead of deflated.
    save("stored.tavrel",
         pack(scratch, documents(manifest, showData, slideData), ZipCompression::stored()));
    // Manifests the validation refuses or sends elsewhere.
    save("older-version.tavrel",
         pack(scratch, documents(withManifest(manifest, "fileVersion", 3), showData, slideData)));
    save("newer-version.tavrel",
         pack(scratch, documents(withManifest(manifest, "fileVersion", 99), showData, slideData)));
    save("wrong-key.tavrel", pack(scratch, documents(withManifest(manifest, "validationKey", "x"),
                                                     showData, slideData)));
    save("manifest-not-json.tavrel",
         pack(scratch, documents("{\"fileVersion\": 4", showData, slideData)));
    // The bytes FF and FE occur nowhere in valid UTF-8, so the text is broken although its JSON
    // punctuation is complete.
    save("manifest-not-utf8.tavrel",
         pack(scratch, documents("{\"showId\": \"\xff\xfe\"}", showData, slideData)));
    // Lists its entries by hand because documents() puts a manifest in. The playback state is left
    // out too.
    save("no-manifest.tavrel", pack(scratch, {{full.showData.filename().string(), showData},
                                              {full.slideData.filename().string(), slideData}}));
    // Documents the reader refuses.
    save("null-documents.tavrel", pack(scratch, documents(manifest, "null", "null")));
    // This is valid JSON, so it gets past the parser and reaches the code that expects another
    // kind of value at the top.
    save("array-documents.tavrel", pack(scratch, documents(manifest, "[]", "[1, 2]")));
    save("cut-documents.tavrel",
         pack(scratch, documents(manifest, showData.left(showData.size() / 2),
                                 slideData.left(slideData.size() / 2))));
    // Names that are one path in two spellings, made by patching the name bytes.
    Entries twice = documents(manifest, showData, slideData);
    // "manifest.jsoo" is as long as "manifest.json" and is a free name, so the writer accepts it.
    // After the patch two entries have the same name.
    twice.emplace_back("manifest.jsoo", manifest);
    save("duplicate-manifest.tavrel",
         renamed(pack(scratch, twice), "manifest.jsoo", "manifest.json"));
    Entries dotted = documents(manifest, showData, slideData);
    // The second manifest has another fileVersion, so the two entries disagree on content once
    // "x/" has become "./" and both mean the same path.
    dotted.emplace_back("x/manifest.json", withManifest(manifest, "fileVersion", 99));
    save("dotted-manifest.tavrel",
         renamed(pack(scratch, dotted), "x/manifest.json", "./manifest.json"));
    Entries escaping = documents(manifest, showData, slideData);
    // The two letters "xx" hold the place of "..", which the writer would refuse. After the patch
    // the entry points outside the folder it is extracted into.
    escaping.emplace_back("xx/headshots/a.jpg", "outside");
    save("escaping-entry.tavrel",
         renamed(pack(scratch, escaping), "xx/headshots/a.jpg", "../headshots/a.jpg"));
    // Deep folders.
    std::string deep = "images";
    // Gives "images" and 200 folders named "d", 406 characters before the file name. Each part is
    // short, so what is tested is the depth and the total length.
    for (int i = 0; i < 200; ++i)
        deep += "/d";
    Entries deepEntries = documents(manifest, showData, slideData);
    deepEntries.emplace_back(deep + "/pic.png", "picture");
    save("deep-path.tavrel", pack(scratch, deepEntries));

    // Damaged bytes of a good file.
    const QByteArray good = readFile(out / "full.tavrel");
    save("cut-half.tavrel", good.left(good.size() / 2));
    // One byte is missing from the end-of-central-directory record, which zip readers look for
    // from the back of the file.
    save("cut-end.tavrel", good.left(good.size() - 1));
    QByteArray flipped = good;
    // XOR with a value other than zero is sure to change the byte: 0x00 becomes 0x5A, for example.
    // The length stays the same.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x5a);
    save("flipped-byte.tavrel", flipped);
    // The text opens with the signature of a zip local header, so a check of the first four bytes
    // alone would take it for an archive.
    save("not-a-zip.tavrel", "PK\x03\x04 is how it starts, but this is text");
    save("empty.tavrel", QByteArray());

    // Scratch lies inside the corpus folder, so it must go, or its staged files would stay among
    // the seeds.
    fs::remove_all(scratch);
    return 0;
}
