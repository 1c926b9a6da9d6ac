#pragma once

#include "core/models/identities.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace tavrel {

class ElidingComboBox;

// What the "Track" card (and the canvas's track popup) shows: the common role of the selected
// role-bound elements and the common text display of the artist-name ones (none where they
// differ; "" is the artist's name, anything else a subtitle field's uid).
struct TrackPropertiesViewModel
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
// Display"). The role list is "Unassigned" (the empty TrackRef), then the show's rows in order:
// tracks by internal title, dividers by title, which cannot be chosen. The text display list is
// "Artist's Name" (""), a separator that cannot be chosen, and the subtitle fields. A value that
// no entry carries shows no choice. A dropdown whose callback is absent is disabled.
//
// Object names: "trackProperties"; the dropdowns "trackProperties.role" and
// "trackProperties.textDisplay" (QComboBox), their labels "trackProperties.roleLabel" and
// "trackProperties.textDisplayLabel"; the text display dropdown and its label sit in
// "trackProperties.textDisplayPart", hidden unless showTextDisplay.
class TrackProperties final : public QWidget
{
public:
    explicit TrackProperties(QWidget *parent = nullptr);
    ~TrackProperties() override;

    void apply(TrackPropertiesViewModel params);
    const TrackPropertiesViewModel &params() const { return m_params; }

    QComboBox *roleDropdown() const;
    QComboBox *textDisplayDropdown() const;

    // The text display's choice: "" for the artist's name, the uid of an existing field, or none
    // (mixed, or a field that no longer exists).
    static std::optional<std::string> textDisplayValue(const TrackPropertiesViewModel &params);
    // Disabled only when the elements show the artist's name and the show has no fields.
    static bool textDisplayEnabled(const TrackPropertiesViewModel &params);

private:
    struct RoleRow
    {
        bool divider = false;
        QString value;
        QString text;
        friend bool operator==(const RoleRow &, const RoleRow &) = default;
    };

    static std::vector<RoleRow> roleRowsOf(const std::vector<TrackOrDividerViewModel> &rows);
    void applyRoles();
    void applyTextDisplay();

    TrackPropertiesViewModel m_params;
    // What the dropdowns list, so that they are refilled only when it changes.
    std::vector<RoleRow> m_shownRoles;
    std::vector<SubtitleFieldModel> m_shownFields;
    ElidingComboBox *m_role = nullptr;
    QWidget *m_textDisplayPart = nullptr;
    ElidingComboBox *m_textDisplay = nullptr;
};

} // namespace tavrel
