#pragma once

#include "core/controls/search_dropdown.h"
#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/combined_assignments.h"
#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/track_index.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace tavrel {

// True on phone and tablet platforms, where the assignment editor and the search dropdown take
// their touch layout; the desktop application always takes the desktop one.
bool isMobileLayout(const QWidget &context);

struct CastChangeDetailsInputs
{
    CombinedAssignments assignments;
    std::vector<TrackOrDividerViewModel> trackViewModels;
    std::vector<ActorOrDividerViewModel> actorViewModels;
    std::shared_ptr<const OrderedMap<ActorRef, ActorModel>> actors;
    // Empty: every dropdown is disabled.
    std::function<void(const TrackRef &track, const ActorRef &actor)> onAssignmentChanged;
};

// The text shown in place of the assignment editor while the show has neither tracks nor artists.
class NoTracksOrArtistsFallback final : public QLabel
{
    Q_OBJECT

public:
    explicit NoTracksOrArtistsFallback(QWidget *parent = nullptr);

protected:
    // Layouts size a wrapped label by its one-line hint; it asks for the height its lines take.
    void resizeEvent(QResizeEvent *event) override;
};

// The assignment editor: one row per track, in track-list order, with a searchable dropdown of
// the artist who covers it (or Unassigned, or Track Cut), and the track list's separators as
// headings. A row whose value comes from a nested preset shows a merge icon, whose tooltip names
// that preset, and cannot be changed. It reports choices only; apply() keeps every row whose key
// stays, so an open dropdown survives a change elsewhere.
//
// Object names: prefix + ".row.<track uid>" with ".title", ".merge" and ".dropdown";
// prefix + ".divider.<uid>"; prefix + ".fallback".
class CastChangeDetails final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDropdownMaxWidth = 150;
    static constexpr int kTooltipDelayMs = 250;

    explicit CastChangeDetails(QString objectNamePrefix = QStringLiteral("castChange"),
                               QWidget *parent = nullptr);
    ~CastChangeDetails() override;

    void apply(CastChangeDetailsInputs inputs);

    // A track's dropdown; nullptr when the track has no row.
    SearchDropdown *dropdownOf(const std::string &trackUid) const;

    // The options of every dropdown: Unassigned and Track Cut, then the artists, the separators
    // of the artist list as headings that cannot be chosen.
    static std::vector<SearchDropdownItem>
    buildOptions(const std::vector<ActorOrDividerViewModel> &actorViewModels,
                 const QWidget &context);

private:
    struct Row;

    void updateTrackRow(Row &row, const TrackModel &track);
    Row makeTrackRow(const std::string &key, const TrackRef &track);
    Row makeDividerRow(const std::string &key);

    QString m_prefix;
    CastChangeDetailsInputs m_inputs;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_rowsBox = nullptr;
    NoTracksOrArtistsFallback *m_fallback = nullptr;
    std::vector<std::string> m_keys;
    std::unordered_map<std::string, std::unique_ptr<Row>> m_rows;
    bool m_canChange = false;
};

} // namespace tavrel
