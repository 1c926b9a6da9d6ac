#pragma once

#include "app/view_models/show_setup_view_model.h"
#include "core/models/media_refs.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrel {

class FilePanels;
class HeadshotPicker;
class PropertyField;
class Subtitles;

// What the details of the selected artist show and report.
struct ActorDetailsViewModel
{
    std::string name;
    ImageRef headshotRef;
    std::function<void(const std::string &name)> onNameChanged;
    std::function<void(const std::filesystem::path &file)> onHeadshotChanged;
    std::function<void()> onClearHeadshot;
    SubtitlesViewModel subtitlesViewModel;
};

// The selected artist: the headshot photo beside the name field and the subtitle fields.
class ActorDetails final : public QWidget
{
    Q_OBJECT

public:
    using FileLookup = std::function<std::optional<std::filesystem::path>(const ImageRef &ref)>;

    static constexpr int kPickerWidth = 300;
    static constexpr int kPickerHeight = 450;
    static constexpr int kNameWidth = 200;
    static constexpr int kSubtitlesHeight = 372;

    // headshotFileOf: the photo file of a headshot ref, none when the ref names none.
    ActorDetails(FilePanels &panels, FileLookup headshotFileOf, QWidget *parent = nullptr);
    ~ActorDetails() override;

    void apply(const ActorDetailsViewModel &viewModel);

    HeadshotPicker *picker() const { return m_picker; }
    PropertyField *nameField() const { return m_name; }
    Subtitles *subtitles() const { return m_subtitles; }

private:
    FileLookup m_headshotFileOf;
    ActorDetailsViewModel m_viewModel;
    std::optional<ImageRef> m_shownRef;
    bool m_canRename = false;
    HeadshotPicker *m_picker = nullptr;
    PropertyField *m_name = nullptr;
    Subtitles *m_subtitles = nullptr;
};

} // namespace tavrel
