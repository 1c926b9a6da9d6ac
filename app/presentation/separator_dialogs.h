#pragma once

#include "app/presentation/artist_track_dialogs.h"
#include "app/presentation/setup_dialog_card.h"
#include "core/models/actor_index.h"
#include "core/models/track_index.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QListWidget;

namespace tavrel {

// A title for a separator, refused while empty or taken. Insert and edit differ in their texts
// and in how a taken title reads.
class DividerTitleDialog : public SetupDialogCard<std::string>
{
    Q_OBJECT

public:
    // The entered title, or the error text under the field.
    std::optional<std::string> check(const std::string &text) const;

protected:
    struct Texts
    {
        QString prefix;
        std::string title;
        // Shown under the title when not empty.
        std::string explanation;
        std::string affirmative;
        std::string initialText;
    };
    DividerTitleDialog(Texts texts, std::set<std::string> takenTitles, OnClose onClose,
                       QWidget *parent);
    virtual std::string takenMessage(const std::string &text) const = 0;

private:
    void commit();

    std::set<std::string> m_takenTitles;
    setup_dialog::TextFieldWithError *m_field = nullptr;
};

// "Insert separator". Named "dialog.insertDivider".
class InsertDividerDialog final : public DividerTitleDialog
{
    Q_OBJECT

public:
    // listWord: "track" or "artists".
    InsertDividerDialog(const std::string &listWord, std::set<std::string> existingTitles,
                        OnClose onClose, QWidget *parent = nullptr);

protected:
    std::string takenMessage(const std::string &text) const override;
};

// "Edit Separator"; the unchanged title is valid. Named "dialog.editDivider".
class EditDividerDialog final : public DividerTitleDialog
{
    Q_OBJECT

public:
    EditDividerDialog(const std::string &currentTitle, std::set<std::string> otherTitles,
                      OnClose onClose, QWidget *parent = nullptr);

protected:
    std::string takenMessage(const std::string &text) const override;
};

// "Delete <title> separator". Named "dialog.deleteDivider".
class DeleteDividerDialog final : public DeleteConfirmationDialog
{
    Q_OBJECT

public:
    DeleteDividerDialog(const std::string &title, OnClose onClose, QWidget *parent = nullptr);
};

// A new order of one list's separators, dragged in a list; closes with the positions of the
// separators it was given, in their new order. Named "dialog.reorderDividers", its list
// "dialog.reorderDividers.list" (one row per separator, the uid in Qt::UserRole).
class DividerOrderDialog final : public SetupDialogCard<std::vector<std::size_t>>
{
    Q_OBJECT

public:
    DividerOrderDialog(const std::string &title, const std::string &explanation,
                       std::vector<std::pair<std::string, std::string>> uidsAndTitles,
                       OnClose onClose, QWidget *parent = nullptr);

    // Moves the row at oldIndex to newIndex, counted before the row is taken out.
    void reorder(std::size_t oldIndex, std::size_t newIndex);
    const std::vector<std::size_t> &workingOrder() const { return m_order; }

private:
    void showOrder();

    std::vector<std::pair<std::string, std::string>> m_dividers;
    std::vector<std::size_t> m_order;
    QListWidget *m_list = nullptr;
    bool m_showing = false;
};

namespace divider_order {

template <class Divider>
std::vector<std::pair<std::string, std::string>> uidsAndTitles(const std::vector<Divider> &dividers)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Divider &divider : dividers)
        rows.emplace_back(divider.uid, divider.title);
    return rows;
}

// Turns the dialog's order into the separators themselves.
template <class Divider>
DividerOrderDialog::OnClose
reordered(std::vector<Divider> dividers,
          std::function<void(std::optional<std::vector<Divider>>)> onClose)
{
    return [dividers = std::move(dividers),
            onClose = std::move(onClose)](std::optional<std::vector<std::size_t>> order) {
        if (!order) {
            onClose(std::nullopt);
            return;
        }
        std::vector<Divider> result;
        for (std::size_t index : *order)
            result.push_back(dividers.at(index));
        onClose(std::move(result));
    };
}

} // namespace divider_order

inline constexpr const char *kReorderTrackDividersTitle = "Reorder Track separators";
inline constexpr const char *kReorderTrackDividersExplanation =
    "Drag to reorder Track dividers. Changing the order of the Track dividers will also move the "
    "associated Tracks.";
inline constexpr const char *kReorderActorDividersTitle = "Reorder Artist separators";
inline constexpr const char *kReorderActorDividersExplanation =
    "Drag to reorder Artist dividers. Changing the order of the artist dividers will also move "
    "the associated artists.";

// The track list's separators in a new order.
inline DividerOrderDialog *makeReorderTrackDividersDialog(
    std::vector<TrackIndexDivider> dividers,
    std::function<void(std::optional<std::vector<TrackIndexDivider>>)> onClose)
{
    auto rows = divider_order::uidsAndTitles(dividers);
    return new DividerOrderDialog(
        kReorderTrackDividersTitle, kReorderTrackDividersExplanation, std::move(rows),
        divider_order::reordered(std::move(dividers), std::move(onClose)));
}

// The artist list's separators in a new order.
inline DividerOrderDialog *makeReorderActorDividersDialog(
    std::vector<ActorIndexDivider> dividers,
    std::function<void(std::optional<std::vector<ActorIndexDivider>>)> onClose)
{
    auto rows = divider_order::uidsAndTitles(dividers);
    return new DividerOrderDialog(
        kReorderActorDividersTitle, kReorderActorDividersExplanation, std::move(rows),
        divider_order::reordered(std::move(dividers), std::move(onClose)));
}

} // namespace tavrel
