#pragma once

#include "core/models/actor_index.h"
#include "core/models/identities.h"
#include "core/models/media_refs.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QPushButton;

namespace tavrel {

class HoverActionListTile;
class ItemDividerToolbar;
class SetupRowList;

// What the artist list reports; an empty callback disables its control.
struct ActorListCallbacks
{
    std::function<void()> onAddNewActor;
    std::function<void(const ActorRef &actor)> onActorSelected;
    std::function<void(const ActorRef &actor)> onDuplicateActor;
    std::function<void(const ActorRef &actor)> onRemoveActor;
    std::function<void()> onAddActorsFromFolder;
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> onReorderActor;
    std::function<void()> onInsertActorDivider;
    std::function<void(const std::string &title, std::int64_t index)> onEditActorDivider;
    std::function<void(const std::string &title, std::int64_t index)> onDeleteActorDivider;
    std::function<void()> onReorderActorDividers;
};

// The artists of the show in list order with their separators, under the tool panel ("New",
// "Add from Folder", the separator tools); "New Artist" alone while the list is empty. An apply
// touches only the rows whose artist, separator, place or selection changed.
class ActorList final : public QWidget
{
    Q_OBJECT

public:
    using FileLookup = std::function<std::optional<std::filesystem::path>(const ImageRef &ref)>;

    static constexpr int kWidth = 400;

    // thumbnailFileOf: the thumbnail file of a headshot ref, none when the ref names none.
    explicit ActorList(FileLookup thumbnailFileOf, QWidget *parent = nullptr);
    ~ActorList() override;

    void apply(const std::vector<ActorOrDividerViewModel> &rows, const ActorRef &selectedActor,
               const ActorListCallbacks &callbacks);

    SetupRowList *rowList() const { return m_rows; }

private:
    // What a row shows, to leave it alone when nothing changed.
    struct RowState
    {
        std::uint64_t generation = 0;
        bool isDivider = false;
        std::shared_ptr<const ActorModel> actor;
        std::string title;
        std::optional<ImageRef> headshotRef;
        std::optional<std::filesystem::path> thumbnailFile;
        std::size_t index = 0;
        bool selected = false;
        unsigned callbackMask = ~0u;
    };

    void updateActorRow(HoverActionListTile &row, RowState &state, const ActorModel &actor,
                        const std::shared_ptr<const ActorModel> &shared, bool created);
    void updateDividerRow(HoverActionListTile &row, RowState &state,
                          const ActorIndexDivider &divider, bool created);
    unsigned callbackMask() const;
    const RowState *stateOf(const std::string &key) const;

    FileLookup m_thumbnailFileOf;
    ActorListCallbacks m_callbacks;
    ActorRef m_selected;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_fromFolderButton = nullptr;
    ItemDividerToolbar *m_dividerToolbar = nullptr;
    QPushButton *m_newEmptyButton = nullptr;
    QWidget *m_emptyArea = nullptr;
    SetupRowList *m_rows = nullptr;
    std::unordered_map<std::string, RowState> m_rowStates;
    std::vector<std::string> m_keys;
    std::uint64_t m_generation = 0;
    bool m_hadInsert = true;
    bool m_hadReorder = true;
};

} // namespace tavrel
