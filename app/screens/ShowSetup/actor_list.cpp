/*
 * Fills a column with the artists and separators of a show and reports clicks on them through
 * callbacks. An apply stores the callbacks and the selection, derives one key per row and hands
 * the keys to SetupRowList, which calls back with a tile and its index; updateActorRow or
 * updateDividerRow then compares the new data with the RowState kept under that key and sets what
 * differs. Row buttons are wired for the presence of a callback and look it up in m_callbacks when
 * pressed, so replacing a callback needs no rewiring. A generation counter marks the states in
 * use, so the rest can be dropped.
 */
#include "app/screens/ShowSetup/actor_list.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/ShowSetup/actor_avatar.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/item_divider_toolbar.h"
#include "app/screens/ShowSetup/setup_row_list.h"
#include "app/screens/ShowSetup/small_icon_button.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kToolPanelPadding = 8;
constexpr int kButtonIconSize = 18;

const QString kPrefix = QStringLiteral("setup.artists");

// Which callbacks the row buttons stand for: a row re-wires its buttons only when this changes.
enum CallbackBit : unsigned {
    // Each value is one bit, so a set of callbacks fits in one number: select and remove together
    // give 1 | 4 = 5.
    kSelect = 1u << 0,
    kDuplicate = 1u << 1,
    kRemove = 1u << 2,
    kEditDivider = 1u << 3,
    kDeleteDivider = 1u << 4,
};

// The tool panel, raised one level above the page.
class ToolPanel final : public QWidget
{
public:
    explicit ToolPanel(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), theme::colors().surface.lighter(115));
    }
};

QPushButton *toolButton(const QString &text, theme::ButtonVariant variant, const QString &name,
                        QWidget *parent)
{
    QPushButton *button = controls::themedButton(text, name, variant, parent);
    // Reached with Tab; a click leaves the focus where it was, on the frame's shortcuts.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Joins the prefix, the row key and the part: key "a1" with part "copy" gives
// "setup.artists.row.a1.copy".
QString artistRowName(const std::string &key, const char *part)
{
    return kPrefix + QStringLiteral(".row.") + QString::fromStdString(key) + QLatin1Char('.') +
           QLatin1String(part);
}

// Calls a copy: the callback may apply a new view model, replacing the one it came from.
template <class Callback, class... Args>
void callCopy(const char *what, const Callback &callback, const Args &...args)
{
    if (!callback)
        return;
    const Callback copy = callback;
    controls::callGuarded(what, [&] { copy(args...); });
}

// The key that ties a row to its tile and its RowState. A row whose record is missing gets the
// empty key, and artists and separators share one key space, so their uids must differ within a
// list.
std::string keyOf(const ActorOrDividerViewModel &row)
{
    if (row.type == ActorOrDividerViewModelType::divider)
        return row.divider ? row.divider->uid : std::string();
    return row.actor ? row.actor->ref.uid : std::string();
}

} // namespace

ActorList::ActorList(FileLookup thumbnailFileOf, QWidget *parent)
    : QWidget(parent), m_thumbnailFileOf(std::move(thumbnailFileOf))
{
    setObjectName("setup.artists.list");
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *panel = new ToolPanel(this);
    panel->setObjectName("setup.artists.toolPanel");
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(kToolPanelPadding, kToolPanelPadding, kToolPanelPadding, 0);
    panelColumn->setSpacing(0);
    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    m_newButton = toolButton("New", theme::ButtonVariant::raised, kPrefix + ".new", panel);
    m_newButton->setIcon(iconOf(icons::theaterComedy, theme::colors().onPrimary, kButtonIconSize));
    buttons->addWidget(m_newButton);
    buttons->addStretch();
    m_fromFolderButton = toolButton("Add from Folder", theme::ButtonVariant::text,
                                    kPrefix + ".addFromFolder", panel);
    buttons->addWidget(m_fromFolderButton);
    panelColumn->addLayout(buttons);
    m_dividerToolbar = new ItemDividerToolbar(kPrefix, panel);
    panelColumn->addWidget(m_dividerToolbar);
    column->addWidget(panel);

    // The empty area and the row list share the space below the panel with the same stretch; apply
    // shows one and hides the other, and until the first apply the empty area stands there.
    m_emptyArea = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(m_emptyArea);
    m_newEmptyButton = toolButton("New Artist", theme::ButtonVariant::outlined,
                                  kPrefix + ".newEmpty", m_emptyArea);
    emptyLayout->addWidget(m_newEmptyButton, 0, Qt::AlignCenter);
    column->addWidget(m_emptyArea, 1);

    m_rows = new SetupRowList(kPrefix, this);
    m_rows->hide();
    // The handler is set once and reads m_callbacks when it runs, so later applies need not touch
    // it. The same holds for the three buttons connected below.
    m_rows->onReorder = [this](std::int64_t oldIndex, std::int64_t newIndex) {
        callCopy("Reordering the artists failed", m_callbacks.onReorderActor, oldIndex, newIndex);
    };
    column->addWidget(m_rows, 1);

    const auto addNew = [this] { callCopy("Adding an artist failed", m_callbacks.onAddNewActor); };
    connect(m_newButton, &QPushButton::clicked, this, addNew);
    connect(m_newEmptyButton, &QPushButton::clicked, this, addNew);
    connect(m_fromFolderButton, &QPushButton::clicked, this, [this] {
        callCopy("Adding artists from a folder failed", m_callbacks.onAddActorsFromFolder);
    });
}

ActorList::~ActorList() = default;

// Sums up which row callbacks are present. With only onActorSelected and onRemoveActor set it
// gives 1 | 4 = 5; an artist row masks that to 5, a separator row to 0.
unsigned ActorList::callbackMask() const
{
    unsigned mask = 0;
    mask |= m_callbacks.onActorSelected ? kSelect : 0u;
    mask |= m_callbacks.onDuplicateActor ? kDuplicate : 0u;
    mask |= m_callbacks.onRemoveActor ? kRemove : 0u;
    mask |= m_callbacks.onEditActorDivider ? kEditDivider : 0u;
    mask |= m_callbacks.onDeleteActorDivider ? kDeleteDivider : 0u;
    return mask;
}

const ActorList::RowState *ActorList::stateOf(const std::string &key) const
{
    const auto found = m_rowStates.find(key);
    return found == m_rowStates.end() ? nullptr : &found->second;
}

// Takes over the callbacks first, as the wiring below reads them through m_callbacks. Then come
// the fixed buttons, the separator toolbar, the rows, and last the choice between rows and empty
// area.
void ActorList::apply(const std::vector<ActorOrDividerViewModel> &rows,
                      const ActorRef &selectedActor, const ActorListCallbacks &callbacks)
{
    m_callbacks = callbacks;
    m_selected = selectedActor;

    m_newButton->setEnabled(bool(m_callbacks.onAddNewActor));
    m_newEmptyButton->setEnabled(bool(m_callbacks.onAddNewActor));
    m_fromFolderButton->setEnabled(bool(m_callbacks.onAddActorsFromFolder));
    const bool hasInsert = bool(m_callbacks.onInsertActorDivider);
    const bool hasReorder = bool(m_callbacks.onReorderActorDividers);
    // m_generation is 0 only before the first apply, which therefore sets up the toolbar whatever
    // the flags say. Later the toolbar is set again only when one of its callbacks appears or goes
    // away.
    if (m_generation == 0 || hasInsert != m_hadInsert || hasReorder != m_hadReorder) {
        m_hadInsert = hasInsert;
        m_hadReorder = hasReorder;
        std::function<void()> insert;
        std::function<void()> reorder;
        if (hasInsert)
            insert = [this] {
                callCopy("Inserting a separator failed", m_callbacks.onInsertActorDivider);
            };
        if (hasReorder)
            reorder = [this] {
                callCopy("Reordering the separators failed", m_callbacks.onReorderActorDividers);
            };
        m_dividerToolbar->apply(std::move(insert), std::move(reorder));
    }

    ++m_generation;
    // The keys are filled before setRows runs, because its callback finds the state of a row
    // through m_keys[index].
    m_keys.clear();
    m_keys.reserve(rows.size());
    for (const ActorOrDividerViewModel &row : rows)
        m_keys.push_back(keyOf(row));

    m_rows->setRows(m_keys, [&](HoverActionListTile &tile, std::size_t index, bool created) {
        RowState &state = m_rowStates[m_keys[index]];
        // A new tile starts from a fresh state, even if an entry with its key was left over. That
        // puts callbackMask back to ~0u, which no masked value equals, so the handlers of the new
        // tile are wired.
        if (created)
            state = RowState();
        state.generation = m_generation;
        state.index = index;
        const ActorOrDividerViewModel &row = rows[index];
        if (row.type == ActorOrDividerViewModelType::divider) {
            static const ActorIndexDivider kNoDivider;
            updateDividerRow(tile, state, row.divider ? *row.divider : kNoDivider, created);
        } else {
            static const ActorModel kNoActor;
            updateActorRow(tile, state, row.actor ? *row.actor : kNoActor, row.actor, created);
        }
    });
    // With distinct keys, equal sizes mean that no state is left over. If a, b and c become a and
    // c, three states face two keys, and b goes because its generation was not renewed.
    if (m_rowStates.size() != m_keys.size()) {
        std::erase_if(m_rowStates, [this](const auto &entry) {
            return entry.second.generation != m_generation;
        });
    }

    const bool empty = rows.empty();
    m_emptyArea->setVisible(empty);
    m_rows->setVisible(!empty);
}

// Brings one artist row up to date. A new tile gets its avatar and buttons; after that the
// handlers, the artist data and the selection are each compared with the state, as one can change
// without the others.
void ActorList::updateActorRow(HoverActionListTile &row, RowState &state, const ActorModel &actor,
                               const std::shared_ptr<const ActorModel> &shared, bool created)
{
    const std::string key = actor.ref.uid;
    ActorAvatar *avatar = nullptr;
    if (created) {
        state.isDivider = false;
        avatar = new ActorAvatar();
        avatar->setObjectName(artistRowName(key, "avatar"));
        row.setLeading(avatar);
        QList<QWidget *> actions;
        auto *copy = new SmallIconButton(icons::contentCopy);
        copy->setObjectName(artistRowName(key, "copy"));
        auto *remove = new SmallIconButton(icons::deleteIcon);
        remove->setObjectName(artistRowName(key, "delete"));
        // The order is a contract: the wiring below takes the copy button from place 0 and the
        // delete button from place 1.
        actions << copy << remove << m_rows->makeDragHandle(row, artistRowName(key, "drag"));
        row.setActions(actions);
    } else {
        avatar = static_cast<ActorAvatar *>(row.leading());
    }

    const unsigned mask = callbackMask() & (kSelect | kDuplicate | kRemove);
    if (mask != state.callbackMask) {
        state.callbackMask = mask;
        // The handlers keep a copy of the ref, as the model behind actor may be gone when they
        // run.
        const ActorRef ref = actor.ref;
        row.setOnTap(mask & kSelect ? std::function<void()>([this, ref] {
            callCopy("Selecting an artist failed", m_callbacks.onActorSelected, ref);
        })
                                    : std::function<void()>());
        const QList<QWidget *> &actions = row.actions();
        static_cast<SmallIconButton *>(actions.at(0))
            ->setOnPressed(mask & kDuplicate ? std::function<void()>([this, ref] {
                callCopy("Duplicating an artist failed", m_callbacks.onDuplicateActor, ref);
            })
                                             : std::function<void()>());
        static_cast<SmallIconButton *>(actions.at(1))
            ->setOnPressed(mask & kRemove ? std::function<void()>([this, ref] {
                callCopy("Removing an artist failed", m_callbacks.onRemoveActor, ref);
            })
                                          : std::function<void()>());
    }

    // The state shares unchanged artists, so the same record means the same row.
    if (created || !shared || shared != state.actor) {
        // Holding the pointer keeps the old record alive, so its address cannot be reused by a new
        // record and the comparison above stays reliable.
        state.actor = shared;
        if (created || state.title != actor.name) {
            state.title = actor.name;
            row.setTitle(QString::fromStdString(actor.name));
        }
        if (created || state.headshotRef != actor.headshotRef) {
            // The file is looked up only when the ref changes, and an empty ref gives no file
            // without a lookup.
            state.headshotRef = actor.headshotRef;
            state.thumbnailFile = (m_thumbnailFileOf && !actor.headshotRef.isEmpty())
                                      ? m_thumbnailFileOf(actor.headshotRef)
                                      : std::nullopt;
        }
    }
    // The avatar asks again whether its file exists, batched with every other row's.
    avatar->apply(state.thumbnailFile, QString::fromStdString(state.title));

    // Selection is checked outside the block above, because it can move while the artist records
    // stay the same.
    const bool selected = actor.ref == m_selected;
    if (created || selected != state.selected) {
        state.selected = selected;
        row.setSelected(selected);
    }
}

// Brings one separator row up to date. Separators have no avatar, cannot be tapped and are not
// selected, so those parts are set once, when the tile is new.
void ActorList::updateDividerRow(HoverActionListTile &row, RowState &state,
                                 const ActorIndexDivider &divider, bool created)
{
    const std::string key = divider.uid;
    if (created) {
        state.isDivider = true;
        row.setLeading(nullptr);
        row.setTitleUsesPrimaryStyle(true);
        row.setSelected(false);
        row.setOnTap({});
        auto *edit = new SmallIconButton(icons::edit);
        edit->setObjectName(artistRowName(key, "edit"));
        auto *remove = new SmallIconButton(icons::deleteIcon);
        remove->setObjectName(artistRowName(key, "delete"));
        row.setActions({edit, remove, m_rows->makeDragHandle(row, artistRowName(key, "drag"))});
    }
    if (created || state.title != divider.title) {
        state.title = divider.title;
        row.setTitle(QString::fromStdString(divider.title));
    }

    const unsigned mask = callbackMask() & (kEditDivider | kDeleteDivider);
    if (mask != state.callbackMask) {
        state.callbackMask = mask;
        // The title and the place are read when pressed: the row may have moved since.
        const auto pressed = [this, key](auto pick, const char *what) {
            return [this, key, pick, what] {
                const RowState *now = stateOf(key);
                if (!now)
                    return;
                // A copy, because the callback may run apply, which can change or erase the state
                // behind now.
                const std::string title = now->title;
                callCopy(what, pick(m_callbacks), title, std::int64_t(now->index));
            };
        };
        const QList<QWidget *> &actions = row.actions();
        static_cast<SmallIconButton *>(actions.at(0))
            ->setOnPressed(mask & kEditDivider
                               ? std::function<void()>(pressed(
                                     [](const ActorListCallbacks &c) -> const auto & {
                                         return c.onEditActorDivider;
                                     },
                                     "Editing a separator failed"))
                               : std::function<void()>());
        static_cast<SmallIconButton *>(actions.at(1))
            ->setOnPressed(mask & kDeleteDivider
                               ? std::function<void()>(pressed(
                                     [](const ActorListCallbacks &c) -> const auto & {
                                         return c.onDeleteActorDivider;
                                     },
                                     "Deleting a separator failed"))
                               : std::function<void()>());
    }
}

} // namespace tavrel
