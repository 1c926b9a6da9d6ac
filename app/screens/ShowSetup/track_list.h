#pragma once

#include "app/view_models/show_setup_view_model.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace tavrel {

class HoverActionListTile;
class ItemDividerToolbar;
class SetupRowList;

// The track list of the tracks page: a tool panel with "New" and the separator tools, then the
// rows in track-index order (tracks and separators), or a centred "New Track" while there are
// none. Rows are dragged to a new place by their handle.
class TrackList final : public QWidget
{
    Q_OBJECT

public:
    explicit TrackList(QWidget *parent = nullptr);

    // indentTracks: tracks stand 8 px in, under their separator titles.
    void apply(const ShowSetupViewModel &viewModel, bool indentTracks);

    SetupRowList *rows() const { return m_rows; }

private:
    void updateTrackRow(HoverActionListTile &tile, const TrackModel &track, bool created);
    void updateDividerRow(HoverActionListTile &tile, const TrackIndexDivider &divider,
                          bool created);
    // The position of a row in the track index at the time of the call; -1 when it is gone.
    std::int64_t indexOfKey(const std::string &key) const;

    QPushButton *m_new = nullptr;
    QPushButton *m_newEmpty = nullptr;
    ItemDividerToolbar *m_dividerTools = nullptr;
    QStackedWidget *m_stack = nullptr;
    SetupRowList *m_rows = nullptr;

    std::vector<std::string> m_keys;
    std::vector<TrackOrDividerViewModel> m_rowModels;
    TrackRef m_selected;
    bool m_indentTracks = false;
    // Changed since the rows' buttons were last enabled or disabled.
    bool m_rowCallbacksChanged = true;

    std::function<void()> m_onAddNewTrack;
    std::function<void(const TrackRef &track)> m_onTrackSelected;
    std::function<void(const TrackRef &track)> m_onRemoveTrack;
    std::function<void(const TrackRef &track)> m_onDuplicateTrack;
    std::function<void(const std::string &title, std::int64_t index)> m_onEditTrackDivider;
    std::function<void(const std::string &title, std::int64_t index)> m_onDeleteTrackDivider;
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> m_onReorderTrack;
};

} // namespace tavrel
