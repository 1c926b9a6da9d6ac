/*
 * Shows the presets of a show in a list and lets the selected one be edited: its texts and colour
 * tag, the presets nested with it and its cast assignments. CastChangeSetupPage::apply feeds
 * PresetList first and leaves the details alone when no preset is selected; otherwise it fills
 * PresetDetailPanel, the nesting and the assignments. Edits go out through callbacks of the view
 * model, and the members here change only when a new view model is applied. Callbacks held in
 * members are copied before the call, since the call may replace the member.
 */
#include "app/screens/ShowSetup/cast_change_setup_page.h"

#include "app/controls/guarded_call.h"
#include "app/controls/property_field.h"
#include "app/controls/themed_widgets.h"
#include "app/presentation/preset_nesting.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/setup_page_title.h"
#include "app/screens/ShowSetup/setup_row_list.h"
#include "app/screens/ShowSetup/show_setup_sub_header.h"
#include "app/screens/ShowSetup/small_icon_button.h"
#include "app/screens/ShowSetup/vertical_rule.h"
#include "core/controls/cast_change_details.h"
#include "core/controls/color_tag.h"
#include "core/controls/color_tag_selector.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kNameFieldWidth = 200;
constexpr int kDetailsFieldWidth = 400;
constexpr int kPanelGap = 12;
constexpr int kCardGap = 16;
constexpr int kActionIconSize = 20;

// The preset's tag colour; none without a tag.
std::optional<QColor> tagColorOf(const PresetModel &preset)
{
    const std::optional<ColorModel> tag = fetchPresetColorTag(preset.colorTagIndex);
    if (!tag)
        return std::nullopt;
    // fromRgba keeps the alpha part, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(tag->toColor());
}

// A frame filled with a lighter shade of the surface: lighter(120) scales the brightness by 1.2,
// so a value of 50 becomes 60. The palette colour is painted because autoFillBackground is on.
QFrame *makeCard(const QString &name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, theme::colors().surface.lighter(120));
    card->setPalette(palette);
    return card;
}

} // namespace

// The presets in show order under a "New" button; a centred "Add Preset" while there are none.
class PresetList final : public QWidget
{
public:
    // Builds the header and a stack of two pages. Nothing is known about the presets yet, so the
    // add buttons start disabled and stay so until an apply brings a callback.
    explicit PresetList(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("setup.presets.list"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        // The header bar, raised one level above the list.
        auto *header = new QFrame(this);
        header->setAutoFillBackground(true);
        QPalette palette = header->palette();
        palette.setColor(QPalette::Window, theme::colors().surface.lighter(120));
        header->setPalette(palette);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(8, 8, 8, 8);
        m_new = controls::themedButton(QStringLiteral("New"), QStringLiteral("setup.presets.new"),
                                       theme::ButtonVariant::raised, header);
        m_new->setIcon(iconOf(icons::favorite, theme::colors().onPrimary, 18));
        headerRow->addWidget(m_new);
        headerRow->addStretch(1);
        column->addWidget(header);

        m_stack = new QStackedWidget(this);
        auto *empty = new QWidget(m_stack);
        auto *emptyLayout = new QVBoxLayout(empty);
        m_addEmpty = controls::themedButton(QStringLiteral("Add Preset"),
                                            QStringLiteral("setup.presets.newEmpty"),
                                            theme::ButtonVariant::outlined, empty);
        emptyLayout->addWidget(m_addEmpty, 0, Qt::AlignCenter);
        // The order of adding fixes the page numbers apply uses: 0 is the empty page, 1 the rows.
        m_stack->addWidget(empty);
        m_rows = new SetupRowList(QStringLiteral("setup.presets"), m_stack);
        m_stack->addWidget(m_rows);
        column->addWidget(m_stack, 1);

        for (QPushButton *button : {m_new, m_addEmpty}) {
            button->setEnabled(false);
            connect(button, &QPushButton::clicked, this, [this] {
                const auto onAdd = m_onAdd;
                if (onAdd)
                    controls::callGuarded("new preset", onAdd);
            });
        }
    }

    // Stores the callbacks, presets and selection, then lets setRows bring the rows up to date.
    // The members come first because updateRow reads them.
    void apply(const ShowSetupViewModel &viewModel)
    {
        m_onAdd = viewModel.onAddNewPreset;
        m_onSelect = viewModel.onPresetSelected;
        // Must run before the two members are overwritten below. Only the presence is compared:
        // rows read the callback when pressed, so replacing one by another needs no rewiring.
        const bool callbacksChanged = bool(m_onDuplicate) != bool(viewModel.onDuplicatePreset) ||
                                      bool(m_onDelete) != bool(viewModel.onRemovePreset);
        m_onDuplicate = viewModel.onDuplicatePreset;
        m_onDelete = viewModel.onRemovePreset;
        const bool canAdd = bool(m_onAdd);
        if (m_new->isEnabled() != canAdd)
            m_new->setEnabled(canAdd);
        if (m_addEmpty->isEnabled() != canAdd)
            m_addEmpty->setEnabled(canAdd);

        m_presets = viewModel.presetList;
        m_selected = viewModel.selectedPresetId;
        std::vector<std::string> keys;
        keys.reserve(m_presets.size());
        for (const PresetModel &preset : m_presets)
            keys.push_back(preset.uid);
        m_rows->setRows(keys, [&](HoverActionListTile &tile, std::size_t index, bool created) {
            updateRow(tile, m_presets[index], created, callbacksChanged);
        });
        const int page = m_presets.empty() ? 0 : 1;
        if (m_stack->currentIndex() != page)
            m_stack->setCurrentIndex(page);
    }

private:
    // Brings one tile in line with its preset. The tap handler and the buttons are set up once for
    // a new tile; the copy and delete handlers are renewed when one of their callbacks appears or
    // vanishes; tag, texts and selection are checked or set on each call.
    void updateRow(HoverActionListTile &tile, const PresetModel &preset, bool created,
                   bool callbacksChanged)
    {
        // A copy for the handlers, as m_presets and the models in it are replaced on the next
        // apply.
        const std::string uid = preset.uid;
        if (created) {
            tile.setOnTap([this, uid] {
                const auto onSelect = m_onSelect;
                if (onSelect)
                    onSelect(uid);
            });
            auto *copy = new SmallIconButton(icons::contentCopy);
            copy->setObjectName(tile.objectName() + QStringLiteral(".copy"));
            copy->setIconSize(QSize(kActionIconSize, kActionIconSize));
            auto *remove = new SmallIconButton(icons::deleteIcon);
            remove->setObjectName(tile.objectName() + QStringLiteral(".delete"));
            remove->setIconSize(QSize(kActionIconSize, kActionIconSize));
            // The wiring below takes the copy button at place 0 and the delete button at place 1.
            tile.setActions({copy, remove});
        }
        if (created || callbacksChanged) {
            auto *copy = static_cast<SmallIconButton *>(tile.actions()[0]);
            auto *remove = static_cast<SmallIconButton *>(tile.actions()[1]);
            // Without a callback the button gets no handler. The delete button also goes without
            // one for kBuiltInPresetUid.
            copy->setOnPressed(m_onDuplicate ? std::function<void()>([this, uid] {
                const auto onDuplicate = m_onDuplicate;
                if (onDuplicate)
                    onDuplicate(uid);
            })
                                             : nullptr);
            // The built-in preset stays.
            remove->setOnPressed(m_onDelete && uid != kBuiltInPresetUid
                                     ? std::function<void()>([this, uid] {
                                           const auto onDelete = m_onDelete;
                                           if (onDelete)
                                               onDelete(uid);
                                       })
                                     : nullptr);
        }

        const std::optional<QColor> tag = tagColorOf(preset);
        // Null when the tile has no dot. Four cases follow: a tag that is gone removes the dot, a
        // new tag adds one, another colour recolours it, and no difference leaves it alone.
        auto *dot = qobject_cast<ColorTag *>(tile.leading());
        if (!tag && dot) {
            tile.setLeading(nullptr);
        } else if (tag && !dot) {
            dot = new ColorTag(*tag, 12);
            dot->setObjectName(tile.objectName() + QStringLiteral(".tag"));
            dot->setFixedSize(12, 12);
            tile.setLeading(dot);
        } else if (tag && dot->color() != *tag) {
            dot->setColor(*tag);
        }
        tile.setTitle(QString::fromStdString(preset.name));
        // An empty details text becomes no subtitle instead of an empty one.
        tile.setSubtitle(preset.details.empty()
                             ? std::nullopt
                             : std::optional<QString>(QString::fromStdString(preset.details)));
        tile.setSelected(uid == m_selected);
    }

    QPushButton *m_new = nullptr;
    QPushButton *m_addEmpty = nullptr;
    QStackedWidget *m_stack = nullptr;
    SetupRowList *m_rows = nullptr;
    // A copy of the list as last applied; updateRow is given its models from here by index, so it
    // must match the keys passed to setRows.
    std::vector<PresetModel> m_presets;
    std::string m_selected;
    std::function<void()> m_onAdd;
    std::function<void(const std::string &)> m_onSelect;
    std::function<void(const std::string &)> m_onDuplicate;
    std::function<void(const std::string &)> m_onDelete;
};

// The selected preset's name, details and colour tag.
class PresetDetailPanel final : public QWidget
{
public:
    PresetDetailPanel(std::function<void()> onFocusReturned, QWidget *parent)
        : QWidget(parent), m_onFocusReturned(std::move(onFocusReturned))
    {
        setObjectName(QStringLiteral("setup.presets.panel"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_name = new PropertyField(this);
        m_name->setObjectName(QStringLiteral("setup.presets.name"));
        m_name->setLabel(QStringLiteral("Preset Name"));
        m_name->setFixedWidth(kNameFieldWidth);
        column->addWidget(m_name, 0, Qt::AlignLeft);
        column->addSpacing(kPanelGap);
        m_details = new PropertyField(this);
        m_details->setObjectName(QStringLiteral("setup.presets.detailsText"));
        m_details->setLabel(QStringLiteral("Details"));
        m_details->setFixedWidth(kDetailsFieldWidth);
        column->addWidget(m_details, 0, Qt::AlignLeft);
        column->addSpacing(kPanelGap);
        m_tags = new ColorTagSelector(ColorTagSelectorLabelPosition::bottom, this);
        m_tags->setObjectName(QStringLiteral("setup.presets.colorTags"));
        column->addWidget(m_tags, 0, Qt::AlignLeft);

        // Both fields commit through the same method, which takes the callback and the shown text
        // by reference and so sees the members as they are at that moment.
        m_name->setOnChanged(
            [this](const QString &text) { commit(m_onNameChanged, text, m_name, m_shownName); });
        m_details->setOnChanged([this](const QString &text) {
            commit(m_onDetailsChanged, text, m_details, m_shownDetails);
        });
    }

    // Fills the fields from a preset, or clears them when preset is null. A text field without a
    // callback is disabled.
    void apply(const PresetModel *preset, const ShowSetupViewModel &viewModel)
    {
        m_onNameChanged = viewModel.onPresetNameChanged;
        m_onDetailsChanged = viewModel.onPresetDetailsChanged;
        // Remembered so that commit can compare the field with the stored text after a callback
        // has run.
        m_shownName = preset ? QString::fromStdString(preset->name) : QString();
        m_shownDetails = preset ? QString::fromStdString(preset->details) : QString();
        m_name->setValue(m_shownName);
        m_details->setValue(m_shownDetails);
        m_name->setEnabled(bool(m_onNameChanged));
        m_details->setEnabled(bool(m_onDetailsChanged));
        m_tags->setSelectedIndex(preset ? static_cast<int>(preset->colorTagIndex) : -1);
        // The tag handler holds its own copy of the callback instead of reading a member, so it
        // has to be set again on each apply.
        const auto onTagChanged = viewModel.onPresetColorTagChanged;
        m_tags->setOnChanged(onTagChanged ? std::function<void(int)>([onTagChanged](int index) {
            controls::callGuarded("preset colour tag", [&] { onTagChanged(index); });
        })
                                          : nullptr);
    }

private:
    // Reports an edit, then makes the field show what was kept. shown refers to m_shownName or
    // m_shownDetails, and an apply run by the callback updates that member, so after the call it
    // holds the new stored text. If a name is cleared and stored as "Untitled", the field holds ""
    // while shown is "Untitled", and the field is set to match. Without a callback the field falls
    // back to the old text.
    void commit(const std::function<void(const std::string &)> &callback, const QString &text,
                PropertyField *field, const QString &shown)
    {
        const auto onChanged = callback;
        if (onChanged)
            controls::callGuarded("preset text", [&] { onChanged(text.toStdString()); });
        // The store may keep a text other than the one typed (an empty name is "Untitled"),
        // also one equal to the value the field showed before the edit.
        if (field->text() != shown) {
            // Going through no value first makes the second call bring a different value, even
            // when shown equals what was set last.
            field->setValue(std::nullopt);
            field->setValue(shown);
        }
        const auto onFocusReturned = m_onFocusReturned;
        if (onFocusReturned)
            onFocusReturned();
    }

    std::function<void()> m_onFocusReturned;
    PropertyField *m_name = nullptr;
    PropertyField *m_details = nullptr;
    ColorTagSelector *m_tags = nullptr;
    QString m_shownName;
    QString m_shownDetails;
    std::function<void(const std::string &)> m_onNameChanged;
    std::function<void(const std::string &)> m_onDetailsChanged;
};

// Builds the whole page once: the list, a rule and a scroll area whose content stacks the texts
// panel, the nesting card and the assignment card. The scroll area starts hidden and appears with
// the first selected preset.
CastChangeSetupPage::CastChangeSetupPage(std::function<void()> onFocusReturned, QWidget *parent)
    : SetupPage(parent), m_onFocusReturned(std::move(onFocusReturned))
{
    setObjectName(QStringLiteral("setup.presets"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SetupPageTitle(
        QStringLiteral("Build your base cast changes. Save them to presets for quick recall later"),
        this));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new PresetList(this);
    m_list->setFixedWidth(kListWidth);
    row->addWidget(m_list);
    row->addWidget(new VerticalRule(this));

    m_details = new QScrollArea(this);
    m_details->setObjectName(QStringLiteral("setup.presets.details"));
    m_details->setFrameShape(QFrame::NoFrame);
    m_details->setWidgetResizable(true);
    m_details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_details);
    auto *detail = new QVBoxLayout(content);
    detail->setContentsMargins(8, 8, 8, 8);
    detail->setSpacing(0);
    detail->addWidget(new ShowSetupSubHeader(
        QStringLiteral("Cast Changes"),
        QStringLiteral("Fill in your Cast Change details, each Cast Change can be saved to a "
                       "preset for quick recall.\nPresets can be combined together on the fly."),
        content));
    m_panel = new PresetDetailPanel([this] { returnFocus(); }, content);
    detail->addWidget(m_panel);
    detail->addSpacing(kCardGap);

    QFrame *nestingCard = makeCard(QStringLiteral("setup.presets.nesting"), content);
    nestingCard->setFixedWidth(kNestingCardWidth);
    nestingCard->setMinimumHeight(kNestingCardMinHeight);
    auto *nestingLayout = new QVBoxLayout(nestingCard);
    nestingLayout->setContentsMargins(0, 0, 0, 0);
    m_nesting = new PresetNesting(nestingCard);
    nestingLayout->addWidget(m_nesting);
    detail->addWidget(nestingCard, 0, Qt::AlignLeft);

    QFrame *assignmentCard = makeCard(QStringLiteral("setup.presets.assignments"), content);
    assignmentCard->setFixedWidth(kAssignmentCardWidth);
    auto *assignmentLayout = new QVBoxLayout(assignmentCard);
    assignmentLayout->setContentsMargins(8, 8, 8, 8);
    m_assignments = new CastChangeDetails(QStringLiteral("setup.castChange"), assignmentCard);
    assignmentLayout->addWidget(m_assignments);
    detail->addWidget(assignmentCard, 0, Qt::AlignLeft);
    detail->addSpacing(kBottomSpace);
    detail->addStretch(1);
    m_details->setWidget(content);
    m_details->hide();
    row->addWidget(m_details, 1);
    row->addStretch(0);
    column->addLayout(row, 1);
}

CastChangeSetupPage::~CastChangeSetupPage() = default;

void CastChangeSetupPage::apply(const ShowSetupViewModel &viewModel)
{
    m_list->apply(viewModel);
    m_presets = viewModel.presets;
    m_nestedPresets = viewModel.nestedPresets;
    m_onNestedPresetsChanged = viewModel.onNestedPresetsChanged;
    m_onAssignmentChanged = viewModel.onAssignmentChanged;

    // Decided by the id alone: an id that names no preset still shows the details, with empty
    // texts and -1 as the tag index.
    const bool showDetails = !viewModel.selectedPresetId.empty();
    // isVisibleTo asks about the area's state relative to the page, so the test also works while
    // the page itself is hidden.
    if (m_details->isVisibleTo(this) != showDetails)
        m_details->setVisible(showDetails);
    if (!showDetails)
        return;

    const PresetModel *selected = m_presets ? m_presets->find(viewModel.selectedPresetId) : nullptr;
    m_panel->apply(selected, viewModel);

    // Rebuilding the rows would drop an open drop-down's focus: only a change rebuilds them.
    const bool canNest = bool(m_onNestedPresetsChanged);
    // A flat list of what the nesting rows are compared by: for preset p1 with nesting allowed it
    // begins p1, +, |. The + or - records whether the inputs carry handlers, as they do so only
    // with a callback present.
    std::vector<std::string> nestingShows = {viewModel.selectedPresetId, canNest ? "+" : "-"};
    for (const std::vector<PresetModel> *list : {&viewModel.nestedPresets, &viewModel.presetList}) {
        // Marks where a list starts, so a preset moving from the one list to the other changes the
        // result.
        nestingShows.push_back("|");
        for (const PresetModel &preset : *list) {
            // Only the uid, name and tag count, so an edit of a details text does not rebuild the
            // rows.
            nestingShows.push_back(preset.uid);
            nestingShows.push_back(preset.name);
            nestingShows.push_back(std::to_string(preset.colorTagIndex));
        }
    }
    if (m_nestingShown != nestingShows) {
        m_nestingShown = std::move(nestingShows);
        PresetNestingInputs inputs;
        inputs.basePresetId = viewModel.selectedPresetId;
        inputs.nestedPresets = viewModel.nestedPresets;
        inputs.allPresets = viewModel.presetList;
        if (canNest) {
            // The handlers get just the uid and look up the rest in the page's members, so they
            // work on the last applied presets even when the rows were not rebuilt.
            inputs.onPresetNested = [this](const std::string &uid) { handlePresetNested(uid); };
            inputs.onPresetDeNested = [this](const std::string &uid) { handlePresetDeNested(uid); };
        }
        m_nesting->setInputs(std::move(inputs));
    }

    CastChangeDetailsInputs assignments;
    assignments.assignments = buildCombinedAssignments(selected, viewModel.nestedPresets);
    assignments.trackViewModels = viewModel.trackViewModels;
    assignments.actorViewModels = viewModel.actorViewModels;
    assignments.actors = viewModel.actors;
    if (m_onAssignmentChanged) {
        assignments.onAssignmentChanged = [this](const TrackRef &track, const ActorRef &actor) {
            const auto onChanged = m_onAssignmentChanged;
            if (onChanged)
                controls::callGuarded("assignment", [&] { onChanged(track, actor); });
        };
    }
    m_assignments->apply(std::move(assignments));
}

// Appends a preset to the nested ones and reports the whole new list; m_nestedPresets itself
// changes only with the next apply. With a and b nested, choosing c reports a, b, c.
void CastChangeSetupPage::handlePresetNested(const std::string &uid)
{
    // The frame's shortcuts act again once the choice is made.
    returnFocus();
    const bool already = std::any_of(m_nestedPresets.begin(), m_nestedPresets.end(),
                                     [&](const PresetModel &preset) { return preset.uid == uid; });
    // A preset already nested, an unknown uid and a missing callback each end the method without a
    // report.
    const PresetModel *preset = m_presets ? m_presets->find(uid) : nullptr;
    const auto onChanged = m_onNestedPresetsChanged;
    if (already || !preset || !onChanged)
        return;
    std::vector<PresetModel> next = m_nestedPresets;
    next.push_back(*preset);
    onChanged(next);
}

// Reports the nested list without the first preset of this uid: a, b, c without b gives a, c. A
// uid that is not nested reports nothing.
void CastChangeSetupPage::handlePresetDeNested(const std::string &uid)
{
    returnFocus();
    const auto found = std::find_if(m_nestedPresets.begin(), m_nestedPresets.end(),
                                    [&](const PresetModel &preset) { return preset.uid == uid; });
    const auto onChanged = m_onNestedPresetsChanged;
    if (found == m_nestedPresets.end() || !onChanged)
        return;
    std::vector<PresetModel> next = m_nestedPresets;
    // found points into m_nestedPresets, not into the copy, so its distance from the start is
    // used: b at distance 1 is erased at next.begin() + 1.
    next.erase(next.begin() + (found - m_nestedPresets.begin()));
    onChanged(next);
}

void CastChangeSetupPage::returnFocus()
{
    const auto onFocusReturned = m_onFocusReturned;
    if (onFocusReturned)
        onFocusReturned();
}

} // namespace tavrel
