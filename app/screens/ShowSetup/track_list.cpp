/*
 * Shows the tracks and separators of a view model as keyed rows and sends the user's actions back
 * through stored callbacks. apply copies the callbacks, row models and keys into members and then
 * hands the keys to setRows, whose updater fills a row through updateTrackRow or updateDividerRow.
 * Buttons and handlers are made when a row is created, while texts are written on every update.
 * The handlers read the members when they run, so a row that stays in place uses the newest
 * callbacks.
 */
#include "app/screens/ShowSetup/track_list.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/item_divider_toolbar.h"
#include "app/screens/ShowSetup/setup_row_list.h"
#include "app/screens/ShowSetup/small_icon_button.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kTrackIndent = 8;

// The positions of the two buttons before the drag handle: copy and delete on a track row,
// edit and delete on a separator row.
constexpr qsizetype kFirstAction = 0;
constexpr qsizetype kSecondAction = 1;

// Puts the row's own name in front, as in "<row>.copy", so the tile needs its object name before
// its buttons are made.
QString rowName(const HoverActionListTile &tile, const char *suffix)
{
    return tile.objectName() + QLatin1Char('.') + QLatin1String(suffix);
}

// Null when the row has too few actions or the widget at this place is of another type. The
// callers use the result directly, so setActions must have put the two buttons first, ahead of the
// drag handle.
SmallIconButton *actionButton(const HoverActionListTile &tile, qsizetype index)
{
    return index < tile.actions().size() ? qobject_cast<SmallIconButton *>(tile.actions()[index])
                                         : nullptr;
}

// Two std::function objects cannot be compared with each other, so this looks only at whether each
// is set. That is enough for the row buttons: they fetch the current callback at the click, and
// just their enabled state depends on its presence.
template <class Callback> bool changedPresence(const Callback &old, const Callback &next)
{
    return bool(old) != bool(next);
}

} // namespace

TrackList::TrackList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("setup.tracks.list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tool panel, raised one level above the list.
    auto *tools = new QFrame(this);
    tools->setObjectName(QStringLiteral("setup.tracks.tools"));
    tools->setAutoFillBackground(true);
    QPalette palette = tools->palette();
    palette.setColor(QPalette::Window, theme::colors().surface.lighter(120));
    tools->setPalette(palette);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(8, 8, 8, 8);
    m_new = controls::themedButton(QStringLiteral("New"), QStringLiteral("setup.tracks.new"),
                                   theme::ButtonVariant::raised, tools);
    m_new->setIcon(iconOf(icons::tram, theme::colors().onPrimary, 18));
    toolRow->addWidget(m_new);
    toolRow->addStretch(1);
    m_dividerTools = new ItemDividerToolbar(QStringLiteral("setup.tracks"), tools);
    toolRow->addWidget(m_dividerTools);
    column->addWidget(tools);

    m_stack = new QStackedWidget(this);
    auto *empty = new QWidget(m_stack);
    auto *emptyLayout = new QVBoxLayout(empty);
    m_newEmpty =
        controls::themedButton(QStringLiteral("New Track"), QStringLiteral("setup.tracks.newEmpty"),
                               theme::ButtonVariant::outlined, empty);
    emptyLayout->addWidget(m_newEmpty, 0, Qt::AlignCenter);
    // Added first, which makes it page 0 of the stack, with the rows as page 1. apply picks the
    // page by these numbers.
    m_stack->addWidget(empty);
    m_rows = new SetupRowList(QStringLiteral("setup.tracks"), m_stack);
    m_stack->addWidget(m_rows);
    column->addWidget(m_stack, 1);

    // Both buttons do the same and stay disabled until apply brings a callback for them.
    for (QPushButton *button : {m_new, m_newEmpty}) {
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this] {
            const auto onAdd = m_onAddNewTrack;
            if (onAdd)
                controls::callGuarded("new track", onAdd);
        });
    }
    m_rows->onReorder = [this](std::int64_t oldIndex, std::int64_t newIndex) {
        // Runs a copy, as the callback may lead to an apply that replaces m_onReorderTrack during
        // the call.
        const auto onReorder = m_onReorderTrack;
        if (onReorder)
            onReorder(oldIndex, newIndex);
    };
}

void TrackList::apply(const ShowSetupViewModel &viewModel, bool indentTracks)
{
    // Compared before the members are overwritten below; afterwards old and new would look the
    // same. Only the four callbacks behind the row buttons count here, since the others do not
    // decide whether a row button is enabled.
    m_rowCallbacksChanged = m_rowCallbacksChanged ||
                            changedPresence(m_onRemoveTrack, viewModel.onRemoveTrack) ||
                            changedPresence(m_onDuplicateTrack, viewModel.onDuplicateTrack) ||
                            changedPresence(m_onEditTrackDivider, viewModel.onEditTrackDivider) ||
                            changedPresence(m_onDeleteTrackDivider, viewModel.onDeleteTrackDivider);
    m_onAddNewTrack = viewModel.onAddNewTrack;
    m_onTrackSelected = viewModel.onTrackSelected;
    m_onRemoveTrack = viewModel.onRemoveTrack;
    m_onDuplicateTrack = viewModel.onDuplicateTrack;
    m_onEditTrackDivider = viewModel.onEditTrackDivider;
    m_onDeleteTrackDivider = viewModel.onDeleteTrackDivider;
    m_onReorderTrack = viewModel.onReorderTrack;

    const bool canAdd = bool(m_onAddNewTrack);
    if (m_new->isEnabled() != canAdd)
        m_new->setEnabled(canAdd);
    if (m_newEmpty->isEnabled() != canAdd)
        m_newEmpty->setEnabled(canAdd);
    m_dividerTools->apply(viewModel.onInsertTrackDivider, viewModel.onReorderTrackDividers);

    // The updater passed to setRows reads the indent, the selection and the row models from these
    // members, so they have to be in place before that call.
    m_indentTracks = indentTracks;
    m_selected = viewModel.selectedTrackRef;
    m_rowModels = viewModel.trackViewModels;
    m_keys.clear();
    m_keys.reserve(m_rowModels.size());
    // The keys run parallel to m_rowModels: a separator d1 followed by tracks a and b gives {d1,
    // a, b}. A row without a track still gets a key, an empty one, so that the indexes after it
    // stay in step.
    for (const TrackOrDividerViewModel &row : m_rowModels) {
        if (row.type == TrackOrDividerViewModelType::divider && row.divider)
            m_keys.push_back(row.divider->uid);
        else
            m_keys.push_back(row.track ? row.track->ref.uid : std::string());
    }
    // The index is a position in m_keys and therefore in m_rowModels too. created marks the first
    // fill of a tile, so that buttons and handlers are not made a second time for a row that
    // stays.
    m_rows->setRows(m_keys, [this](HoverActionListTile &tile, std::size_t index, bool created) {
        const TrackOrDividerViewModel &row = m_rowModels[index];
        if (row.type == TrackOrDividerViewModelType::divider && row.divider)
            updateDividerRow(tile, *row.divider, created);
        else if (row.track)
            updateTrackRow(tile, *row.track, created);
    });
    // Cleared only after the rows have been updated; any earlier, and rows that stay would keep
    // buttons enabled or disabled by the old callbacks.
    m_rowCallbacksChanged = false;

    const int page = m_rowModels.empty() ? 0 : 1;
    if (m_stack->currentIndex() != page)
        m_stack->setCurrentIndex(page);
}

void TrackList::updateTrackRow(HoverActionListTile &tile, const TrackModel &track, bool created)
{
    if (created) {
        // Captured by value: track refers into m_rowModels, which the next apply replaces, while
        // the tile keeps its handler.
        const TrackRef ref = track.ref;
        tile.setOnTap([this, ref] {
            const auto onSelected = m_onTrackSelected;
            if (onSelected)
                onSelected(ref);
        });
        auto *copy = new SmallIconButton(icons::contentCopy);
        copy->setObjectName(rowName(tile, "copy"));
        auto *remove = new SmallIconButton(icons::deleteIcon);
        remove->setObjectName(rowName(tile, "delete"));
        tile.setActions({copy, remove, m_rows->makeDragHandle(tile, rowName(tile, "drag"))});
    }
    // A row that stays has its buttons set again only when a callback came or went. If
    // onRemoveTrack turns null, for example, the delete button is given null here and disables
    // itself.
    if (created || m_rowCallbacksChanged) {
        const TrackRef ref = track.ref;
        SmallIconButton *copy = actionButton(tile, kFirstAction);
        SmallIconButton *remove = actionButton(tile, kSecondAction);
        copy->setOnPressed(m_onDuplicateTrack ? std::function<void()>([this, ref] {
            const auto onDuplicate = m_onDuplicateTrack;
            if (onDuplicate)
                onDuplicate(ref);
        })
                                              : nullptr);
        remove->setOnPressed(m_onRemoveTrack ? std::function<void()>([this, ref] {
            const auto onRemove = m_onRemoveTrack;
            if (onRemove)
                onRemove(ref);
        })
                                             : nullptr);
    }
    // Acts only when the wish and the present leading widget disagree. The first separator in the
    // list brings a spacer to a track row, and when the last one goes the spacer is taken off by
    // passing null.
    if (m_indentTracks != (tile.leading() != nullptr)) {
        QWidget *indent = nullptr;
        if (m_indentTracks) {
            indent = new QWidget;
            indent->setObjectName(QStringLiteral("setup.tracks.indent"));
            indent->setFixedSize(kTrackIndent, 1);
        }
        tile.setLeading(indent);
    }
    const QString internalTitle = QString::fromStdString(track.internalTitle);
    tile.setTitle(internalTitle);
    // The second line appears only when it adds something: internal title "Anna 2" with title
    // "Anna" shows both, while "Anna" with "Anna" shows one.
    tile.setSubtitle(track.title == track.internalTitle
                         ? std::nullopt
                         : std::optional<QString>(QString::fromStdString(track.title)));
    // Set for false as well as true, so that a row which loses the selection is cleared.
    tile.setSelected(track.ref == m_selected);
}

// Unlike a track row, a separator row gets no tap handler, indent or selection here. Its callbacks
// want a title and a position, which its buttons find through the uid.
void TrackList::updateDividerRow(HoverActionListTile &tile, const TrackIndexDivider &divider,
                                 bool created)
{
    if (created) {
        tile.setTitleUsesPrimaryStyle(true);
        auto *edit = new SmallIconButton(icons::edit);
        edit->setObjectName(rowName(tile, "edit"));
        auto *remove = new SmallIconButton(icons::deleteIcon);
        remove->setObjectName(rowName(tile, "delete"));
        tile.setActions({edit, remove, m_rows->makeDragHandle(tile, rowName(tile, "drag"))});
    }
    if (created || m_rowCallbacksChanged) {
        // The title and the position are read when the button is pressed: both can change
        // while the row stays.
        const std::string key = divider.uid;
        // Takes a pointer to the member instead of the callback itself, so that the click reads
        // whatever callback is stored by then. One lambda serves both buttons this way.
        const auto pressed = [this, key](auto member) {
            return [this, key, member] {
                const auto callback = this->*member;
                // With keys {d1, a, d2, b} the buttons of d2 pass position 2; once a has moved
                // behind d2, the same buttons pass 1. A uid that has left the list gives -1, and
                // nothing is called.
                const std::int64_t index = indexOfKey(key);
                if (!callback || index < 0)
                    return;
                const auto &row = m_rowModels[std::size_t(index)];
                callback(row.divider ? row.divider->title : std::string(), index);
            };
        };
        actionButton(tile, kFirstAction)
            ->setOnPressed(m_onEditTrackDivider
                               ? std::function<void()>(pressed(&TrackList::m_onEditTrackDivider))
                               : nullptr);
        actionButton(tile, kSecondAction)
            ->setOnPressed(m_onDeleteTrackDivider
                               ? std::function<void()>(pressed(&TrackList::m_onDeleteTrackDivider))
                               : nullptr);
    }
    tile.setTitle(QString::fromStdString(divider.title));
}

// Searches from the front and returns the first match, so a separator is found reliably only while
// its uid differs from the key of every row before it.
std::int64_t TrackList::indexOfKey(const std::string &key) const
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    return found == m_keys.end() ? -1 : std::int64_t(found - m_keys.begin());
}

} // namespace tavrel
