#include "core/storage/showfile_writing.h"

#include "core/async/background_work.h"
#include "core/elements/layout_element_child.h"
#include "core/elements/layout_element_model.h"
#include "core/logging/logging_manager.h"
#include "core/models/json_fields.h"
#include "core/models/show_data_model.h"
#include "core/slides/slide_data_model.h"
#include "core/storage/file_io.h"

#include <QtConcurrent/QtConcurrentMap>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

void collectImageRefs(const ElementMap &elements, std::vector<ImageRef> &refs)
{
    for (const auto &entry : elements) {
        const LayoutElementChild &child = entry.value->child;
        if (const auto *image = child.as<ImageElementModel>())
            refs.push_back(image->ref);
        else if (const ElementMap *children = childrenOf(child))
            collectImageRefs(*children, refs);
    }
}

// folder / name as text. A plain name is appended as it is: a path built and split into its
// parts for each of a show's hundreds of media costs more than holding the file open.
std::string joinedPath(const fs::path &folder, const std::string &name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return (folder / name).native();
    std::string joined;
    joined.reserve(folder.native().size() + 1 + name.size());
    joined += folder.native();
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

// One media file to hold for the save, and how that ended. The folders are the caller's.
struct StagedCopy
{
    enum class Kind { Required, Thumbnail };
    const fs::path *sourceFolder;
    const fs::path *targetDirectory;
    std::string fileName;
    Kind kind = Kind::Required;
    bool hold = false;                    // else linked or copied into targetDirectory
    std::shared_ptr<const HeldFile> held; // null when linked or copied
    std::exception_ptr error;

    fs::path source() const { return fs::path(joinedPath(*sourceFolder, fileName)); }
};

class CopyPlan final
{
public:
    // A ref with an empty uid names no file; a file named twice is held once. The folders must
    // outlive the plan.
    void add(const fs::path &sourceFolder, const std::string &uid, std::string fileName,
             const fs::path &targetDirectory, StagedCopy::Kind kind)
    {
        if (uid.empty() || !m_seen.insert(joinedPath(targetDirectory, fileName)).second)
            return;
        m_copies.push_back(
            {&sourceFolder, &targetDirectory, std::move(fileName), kind, false, nullptr, nullptr});
    }
    std::vector<StagedCopy> &copies() { return m_copies; }

private:
    std::vector<StagedCopy> m_copies;
    std::unordered_set<std::string> m_seen;
};

// Each held file takes a descriptor until the save has packed it. A save may take half of what
// the process can still open beyond a reserve for the documents and whatever runs beside it; the
// media beyond that are linked into the staging folder.
constexpr std::size_t kReservedDescriptors = 64;

std::size_t heldFileBudget()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    std::error_code ec;
    std::size_t open = 0;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++open;
    if (ec)
        return 0;
    const std::size_t room =
        limit.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : std::size_t(limit.rlim_cur);
    return room > open + kReservedDescriptors ? (room - open - kReservedDescriptors) / 2 : 0;
}

void holdOrCopy(StagedCopy &copy, bool hold)
{
    if (hold) {
        try {
            copy.held = std::make_shared<const HeldFile>(copy.source());
            return;
        } catch (const fs::filesystem_error &error) {
            // Something beside the save took the descriptors meanwhile: a link instead.
            if (error.code() != std::errc::too_many_files_open &&
                error.code() != std::errc::too_many_files_open_in_system)
                throw;
        }
    }
    copyToStagingDir(copy.source(), *copy.targetDirectory);
}

} // namespace

std::size_t removeStaleShowfileTemporaries(const fs::path &targetFile)
{
    std::error_code ec;
    const std::vector<fs::path> stale = ZipWriter::leftoverTemporaries(targetFile);
    std::size_t removed = 0;
    for (const fs::path &file : stale) {
        if (fs::remove(file, ec)) {
            ++removed;
            LoggingManager::instance().storage().info(
                "Removed a temporary file left by an interrupted save: " + file.string());
        }
    }
    return removed;
}

ZipCompression showfileEntryCompression(std::string_view entryName)
{
    return compressionForFileName(entryName);
}

HeldFile::HeldFile(const fs::path &file)
{
    do {
        m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        throw fs::filesystem_error("Could not open the file", file,
                                   std::error_code(errno, std::generic_category()));
    struct stat st
    {
    };
    const bool statted = ::fstat(m_fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const int code = statted ? EINVAL : errno;
        ::close(m_fd);
        throw fs::filesystem_error("Could not open the file", file,
                                   std::error_code(code, std::generic_category()));
    }
}

HeldFile::~HeldFile()
{
    ::close(m_fd);
}

void compressShowfileWorker(const CompressShowfileParameters &parameters)
{
    // A save cut off by a crash left a temporary as large as the show; this one replaces it.
    removeStaleShowfileTemporaries(parameters.targetFilePath);
    const ShowStoragePaths staged(parameters.stagingDirPath);
    std::vector<const HeldMediaFile *> held;
    held.reserve(parameters.heldMedia.size());
    for (const HeldMediaFile &media : parameters.heldMedia)
        held.push_back(&media);
    std::sort(held.begin(), held.end(), [](const HeldMediaFile *a, const HeldMediaFile *b) {
        return a->fileName < b->fileName;
    });
    ZipWriter writer(parameters.targetFilePath);
    for (const fs::path &folder : staged.subDirectories()) {
        const std::string name = folder.filename().string();
        writer.addDirectoryTree(folder, name, showfileEntryCompression);
        for (const HeldMediaFile *media : held) {
            if (media->folder == name)
                writer.addOpenFile(name + "/" + media->fileName, media->file->fd(),
                                   showfileEntryCompression(media->fileName));
        }
    }
    for (const fs::path &file : staged.files()) {
        const std::string name = file.filename().string();
        writer.addFile(name, file, showfileEntryCompression(name));
    }
    writer.commit();
}

QFuture<void> compressShowfile(CompressShowfileParameters parameters)
{
    return runInBackground(
        [parameters = std::move(parameters)] { compressShowfileWorker(parameters); });
}

fs::path copyToStagingDir(const fs::path &file, const fs::path &directory)
{
    fs::create_directories(directory);
    const fs::path target = directory / file.filename();
    // A link costs no copy. The active show's media are only ever replaced by rename, never
    // written in place, so the staged name keeps the content it had when it was linked.
    if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return target;
    // Across file systems, or on any other refusal: a copy. An existing target is removed
    // first, as it may itself be a link to a file that must not be written through.
    fs::remove(target);
    fs::copy_file(file, target);
    return target;
}

std::vector<ImageRef> extractImageRefs(const SlideModel &slide)
{
    std::vector<ImageRef> refs;
    collectImageRefs(slide.elements, refs);
    return refs;
}

std::vector<HeldMediaFile> stageShowfile(const WriteCurrentShowArguments &show,
                                         const ShowStoragePaths &source,
                                         const ShowStoragePaths &staging)
{
    using Kind = StagedCopy::Kind;
    // Counted before the documents' writers open their files.
    const std::size_t budget = heldFileBudget();
    // The documents are built and written, in two halves of about the same work, while the media
    // are planned and held or copied.
    QFuture<void> documents = runInBackground([&show, &staging] {
        writeWholeFile(staging.playbackState, "{}");
        writeWholeFile(staging.manifest, json::dump(show.manifest.toMap()));
        const SlideDataModel slideData{show.slides, show.slideOrientation};
        writeWholeFile(staging.slideData, slideData.toText());
    });
    QFuture<void> showDocument = runInBackground([&show, &staging] {
        const ShowDataModel showData{show.tracks,        show.trackRefsByName, show.actors,
                                     show.presets,       show.actorIndex,      show.trackIndex,
                                     show.subtitleFields};
        writeWholeFile(staging.showData, json::dump(showData.toMap()));
    });
    // Loading the zip library costs tens of milliseconds in a process that has read no archive
    // yet; it loads while the show is staged. It holds the loader's lock, which a thread that
    // starts must wait for, so it comes after the documents' threads. So does the first touch of
    // the memory the archive goes through, readied beside it.
    runInBackground(&ZipWriter::loadLibrary);
    runInBackground(&ZipWriter::readyMemory);
    // They read the show and write into staging: neither may outlive this call, however it ends.
    struct FinishBeforeReturning
    {
        QFuture<void> &first, &second;
        ~FinishBeforeReturning()
        {
            for (QFuture<void> *half : {&first, &second}) {
                try {
                    half->waitForFinished();
                } catch (...) {
                    // Taken from them below, or lost to the error already on its way.
                }
            }
        }
    } finishDocuments{documents, showDocument};

    CopyPlan plan;
    for (const auto &actor : show.actors) {
        const ImageRef &ref = actor.value->headshotRef;
        plan.add(source.headshots, ref.uid, ref.basename(), staging.headshots, Kind::Required);
    }
    for (const auto &actor : show.actors) {
        const ImageRef &ref = actor.value->headshotRef;
        plan.add(source.thumbs, ref.uid, ref.uid + ".png", staging.thumbs, Kind::Thumbnail);
    }
    for (const auto &slide : show.slides) {
        const ImageRef &ref = slide.value->backgroundRef;
        plan.add(source.backgrounds, ref.uid, ref.basename(), staging.backgrounds, Kind::Required);
    }
    for (const auto &slide : show.slides) {
        for (const ImageRef &ref : extractImageRefs(*slide.value))
            plan.add(source.images, ref.uid, ref.basename(), staging.images, Kind::Required);
    }
    for (const FontModel &font : show.manifest.requiredFonts)
        plan.add(source.fonts, font.ref.uid, font.ref.basename(), staging.fonts, Kind::Required);

    std::vector<StagedCopy> &copies = plan.copies();
    const std::size_t heldCount = std::min(budget, copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
        copies[i].hold = i < heldCount;
    const auto stage = [](StagedCopy &copy) {
        try {
            holdOrCopy(copy, copy.hold);
        } catch (...) {
            copy.error = std::current_exception();
        }
    };
    // Holding a file is one open: hundreds of them one after the other on this thread take a
    // fraction of the time they take spread over the pool's threads, which must start first and
    // then compete with the documents' writer. The copies, which move bytes, run on the pool.
    std::for_each(copies.begin(), copies.begin() + std::ptrdiff_t(heldCount), stage);
    QtConcurrent::blockingMap(copies.begin() + std::ptrdiff_t(heldCount), copies.end(), stage);
    // Both halves are waited for, whichever fails: the staging folder is emptied after a failure.
    std::exception_ptr documentsError;
    for (QFuture<void> *half : {&documents, &showDocument}) {
        try {
            waitForResult(*half);
        } catch (...) {
            if (!documentsError)
                documentsError = std::current_exception();
        }
    }

    std::exception_ptr firstThumbnailError;
    std::exception_ptr firstError;
    for (const StagedCopy &copy : plan.copies()) {
        if (!copy.error)
            continue;
        if (copy.kind == Kind::Thumbnail) {
            if (!firstThumbnailError)
                firstThumbnailError = copy.error;
        } else if (!firstError) {
            firstError = copy.error;
        }
    }
    if (documentsError)
        std::rethrow_exception(documentsError);
    if (firstError)
        std::rethrow_exception(firstError);

    // A thumbnail can be made again from its headshot, so a missing one does not stop a save.
    if (firstThumbnailError) {
        try {
            std::rethrow_exception(firstThumbnailError);
        } catch (const fs::filesystem_error &error) {
            if (error.code() == std::errc::no_such_file_or_directory)
                LoggingManager::instance().storage().warning(
                    std::string("A thumbnail could not be located when saving the showfile. ") +
                    error.what());
        }
    }

    std::vector<HeldMediaFile> held;
    held.reserve(plan.copies().size());
    for (StagedCopy &copy : plan.copies()) {
        if (copy.held)
            held.push_back({copy.targetDirectory->filename().string(),
                            fs::path(copy.fileName).filename().string(), std::move(copy.held)});
    }
    return held;
}

} // namespace tavrel
