#pragma once

#include "app/services/waiting_dialogs.h"
#include "core/enum-converters/element_enums.h"
#include "core/models/last_orvant_export_settings_model.h"
#include "core/models/ordered_set.h"
#include "core/slides/slide_model.h"

#include <QFuture>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// What the export options dialog closes with when the user starts the export.
struct SlideExportPreDialogResult
{
    bool overwriteExisting = true;
    // JPEG quality, 10 to 100 in steps of 10.
    std::int64_t compressionRatio = 90;
    ImageInterpolationType interpolationType = ImageInterpolationType::average;
    // The slides to export, in deck order.
    std::vector<std::string> slideIds;
    // The excluded set when the dialog closed, kept for the next export.
    OrderedSet<std::string> disabledSlideIds;
    bool clearExisting = false;

    friend bool operator==(const SlideExportPreDialogResult &,
                           const SlideExportPreDialogResult &) = default;
};

// The progress dialog of a running export: it covers the window and cannot be closed by the
// user; only its handle closes it.
class SlideExportProgress : public OpenDialog
{
public:
    // The name of the slide in hand.
    virtual void showSlide(const std::string &name) = 0;
};

// The two dialogs of slide export. Neither is dismissed by a press beside it.
class SlideExportDialogs
{
public:
    virtual ~SlideExportDialogs() = default;

    // SlideExportPreDialog: the folder, the quality, the overwrite and clean-up options and the
    // slides to include. Nullopt on "Cancel", or at once when no dialog host is mounted.
    virtual QFuture<std::optional<SlideExportPreDialogResult>>
    showSlideExportPreDialog(std::string destinationPath,
                             LastOrvantExportSettingsModel lastSettings,
                             std::vector<SlideModel> slides) = 0;
    // SlideExportDialog showing the first slide's name. Null when no dialog host is mounted.
    virtual std::unique_ptr<SlideExportProgress> openSlideExportDialog(std::string slideName) = 0;
};

} // namespace tavrel
