#pragma once

#include "core/models/identities.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// What the "Track" card (and the canvas's track popup) shows: the common role of the selected
// role-bound elements and the common text display of the artist-name ones (none where they
// differ; "" is the artist's name, anything else a subtitle field's uid).
struct TrackPropertiesParams
{
    std::optional<TrackRef> trackRef;
    std::optional<std::string> subtitleFieldId;
    std::vector<SubtitleFieldModel> subtitleFields;
    std::vector<TrackOrDividerViewModel> trackViewModels;
    // The selection holds at least one artist-name element.
    bool showTextDisplay = false;
    std::function<void(const TrackRef &)> onTrackChanged;
    std::function<void(const std::string &)> onSubtitleFieldChanged;
};

// The role dropdown ("Track") and, for artist names, the text display dropdown ("Text
// Display"). Object name "trackProperties".
class TrackProperties final : public QWidget
{
public:
    explicit TrackProperties(QWidget *parent = nullptr);
    ~TrackProperties() override;

    void setParams(TrackPropertiesParams params);
    const TrackPropertiesParams &params() const { return m_params; }

private:
    TrackPropertiesParams m_params;
};

} // namespace tavrel
