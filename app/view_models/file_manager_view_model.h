#pragma once

#include "core/models/manifest_model.h"

#include <functional>
#include <string>

namespace tavrel {

// The open show file and the file operations of the file manager screen.
struct FileManagerViewModel
{
    ManifestModel manifest;
    // "" while the show has not been saved.
    std::string currentFilePath;
    std::function<void()> onNew;
    std::function<void()> onOpen;
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    // Empty while the show has no slides.
    std::function<void()> onExportSlides;
};

} // namespace tavrel
