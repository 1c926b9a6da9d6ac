#pragma once

#include "app/screens/ShowSetup/setup_page.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;

namespace tavrel {

class CastChangeDetails;
class PresetDetailPanel;
class PresetList;
class PresetNesting;

// The cast changes page: the preset list and, while a preset is selected, its name, details and
// colour tag, the presets combined with it and the assignment of artists to its tracks, shown
// combined with those presets. It keeps nothing of its own but what apply() last gave it.
//
// Object names: "setup.presets" for the page, "setup.presets.details" for the detail column,
// "setup.presets.nesting" and "setup.presets.assignments" for the two cards, the assignment rows
// "setup.castChange.row.<track uid>".
class CastChangeSetupPage final : public SetupPage
{
    Q_OBJECT

public:
    static constexpr int kListWidth = 320;
    static constexpr int kNestingCardWidth = 492;
    static constexpr int kNestingCardMinHeight = 64;
    static constexpr int kAssignmentCardWidth = 500;
    // Room under the last track for its dropdown's panel.
    static constexpr int kBottomSpace = 300;

    explicit CastChangeSetupPage(std::function<void()> onFocusReturned, QWidget *parent = nullptr);
    ~CastChangeSetupPage() override;

    void apply(const ShowSetupViewModel &viewModel) override;

    CastChangeDetails *assignmentEditor() const { return m_assignments; }
    QScrollArea *detailColumn() const { return m_details; }

private:
    void handlePresetNested(const std::string &uid);
    void handlePresetDeNested(const std::string &uid);
    void returnFocus();

    std::function<void()> m_onFocusReturned;
    PresetList *m_list = nullptr;
    QScrollArea *m_details = nullptr;
    PresetDetailPanel *m_panel = nullptr;
    PresetNesting *m_nesting = nullptr;
    CastChangeDetails *m_assignments = nullptr;

    // What the nesting rows last showed (uids, names and tags, not the assignments): they are
    // built anew only when it changes.
    std::optional<std::vector<std::string>> m_nestingShown;

    std::shared_ptr<const PresetMap> m_presets;
    std::vector<PresetModel> m_nestedPresets;
    std::function<void(const std::vector<PresetModel> &presets)> m_onNestedPresetsChanged;
    std::function<void(const TrackRef &track, const ActorRef &actor)> m_onAssignmentChanged;
};

} // namespace tavrel
