#pragma once

#include <QFuture>

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// A named filter of the file panels; an extension may be written with or without its dot.
struct FileType
{
    std::string label;
    std::vector<std::string> extensions;

    // The panel's form: the same label, the extensions without leading dots.
    FileType toXTypeGroup() const
    {
        FileType group{label, {}};
        for (const auto &extension : extensions)
            group.extensions.push_back(extension.starts_with('.') ? extension.substr(1)
                                                                  : extension);
        return group;
    }
};

inline const FileType kShowFileType{"Tavrel Show File", {"tavrel"}};
inline const FileType kFontFileType{"Font File", {"ttf", "otf"}};
inline const FileType kImageFileType{"Image File", {"jpg", "jpeg", "png", "bmp", "webp"}};
inline const FileType kZipArchiveType{"Zip Archive", {".zip"}};

// The outcome of the open panel.
struct FileResult
{
    bool result = false;
    std::optional<std::string> path;
    // The chosen file: the same path (a file is named by its path here).
    std::optional<std::string> file;
};

// The operating system's open, save and choose-folder panels. Each call opens one panel, modal
// to the window, and its future finishes when the user closes it; cancelling is a result, not
// an error. A failure of the panel service is the future's exception.
class FilePanels
{
public:
    virtual ~FilePanels() = default;

    // directoryPath "" lets the platform choose the start folder.
    virtual QFuture<FileResult> showOpenFileDialog(std::vector<FileType> fileTypes,
                                                   std::string confirmButtonText,
                                                   std::string directoryPath = {}) = 0;
    // The chosen path as the panel gives it, or nullopt when cancelled; a missing name
    // suggests "File". A name typed without extension gets the first type's first extension
    // before the panel asks whether to replace an existing file.
    virtual QFuture<std::optional<std::string>>
    showSaveFileDialog(std::vector<FileType> fileTypes,
                       std::optional<std::string> suggestedName) = 0;
    virtual QFuture<std::optional<std::string>>
    showOpenDirectoryDialog(std::string confirmButtonText,
                            std::optional<std::string> initialDirectoryPath = {}) = 0;
};

} // namespace tavrel
