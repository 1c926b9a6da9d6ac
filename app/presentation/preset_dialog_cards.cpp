/*
 * Provides the cards that name a new preset, confirm a deletion and edit a combination. The
 * combination card works in a loop: PresetNesting reports a uid, a handler changes a copy of the
 * list and stores it in m_edited, and showCombination hands the result back so that the rows are
 * rebuilt. The list passed in stays untouched in m_current, and edits leave the card only through
 * "Combine".
 */
#include "app/presentation/preset_dialog_cards.h"

#include "app/controls/guarded_call.h"
#include "app/presentation/dialog_button_row.h"
#include "app/presentation/preset_nesting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kPresetInset = 16;

// The pointer leads into the given vector, so it holds only while that vector is neither changed
// nor destroyed. It is null when no preset has the uid.
const PresetModel *findPreset(const std::vector<PresetModel> &presets, const std::string &uid)
{
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [&](const PresetModel &preset) { return preset.uid == uid; });
    return found == presets.end() ? nullptr : &*found;
}

} // namespace

AddNewPresetDialog::AddNewPresetDialog(OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    setObjectName("dialog.addNewPreset");
    fillMaximumSize({500, 256});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPresetInset, kPresetInset, kPresetInset, kPresetInset);
    column->setSpacing(0);
    column->addWidget(
        setup_dialog::headline("Create new preset", "dialog.addNewPreset.title", this));
    column->addStretch();
    m_name = new QLineEdit(this);
    m_name->setObjectName("dialog.addNewPreset.name");
    m_name->setPlaceholderText("Name");
    column->addWidget(m_name);
    // The two stretches share the spare height and keep the field midway, while the spacing
    // guarantees a gap of 16 above the buttons when there is none to share.
    column->addStretch();
    column->addSpacing(kPresetInset);
    column->addWidget(
        new DialogButtonRow({"Create", "Cancel", [this] { commit(); }, [this] { cancel(); }},
                            "dialog.addNewPreset", this));
    // Enter takes the same way as "Create". The guard keeps an exception from the close callback
    // inside this slot.
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { controls::callGuarded("Creating a preset failed", [this] { commit(); }); });
}

// The text goes out just as typed: it is not trimmed, and an empty name is not refused.
void AddNewPresetDialog::commit()
{
    finish(AddNewPresetDialogResult{m_name->text().toStdString()});
}

DeletePresetDialog::DeletePresetDialog(const std::string &name, OnClose onClose, QWidget *parent)
    : DeleteConfirmationDialog("dialog.deletePreset", "Delete " + name, {"Are you sure?"},
                               std::move(onClose), parent)
{}

CombinePresetsDialog::CombinePresetsDialog(const std::string &presetName,
                                           std::vector<PresetModel> nestedPresets,
                                           std::vector<PresetModel> allPresets, OnClose onClose,
                                           QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_current(std::move(nestedPresets)),
      m_allPresets(std::move(allPresets))
{
    const QString prefix = "dialog.combinePresets";
    setObjectName(prefix);
    fillMaximumSize({575, 250});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPresetInset, kPresetInset, kPresetInset, kPresetInset);
    column->setSpacing(0);
    column->addWidget(
        setup_dialog::headline("Combine " + presetName + " with..", prefix + ".title", this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(prefix + ".scroll");
    // The nesting widget takes the width of the viewport and grows in height with its rows, so
    // only vertical scrolling is offered.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget passes ownership to the scroll area. It must exist
    // before showCombination runs at the end of the constructor.
    m_nesting = new PresetNesting;
    scroll->setWidget(m_nesting);
    column->addWidget(scroll, 1);
    column->addSpacing(kPresetInset);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    QPushButton *goToSettings =
        setup_dialog::textButton("Go to Preset Setup", prefix + ".goToSettings", this);
    bottom->addWidget(goToSettings);
    // Each way out finishes with a typed result. Only commit carries a list; cancel and
    // goToSettings carry an empty one, so edits made so far are dropped.
    bottom->addWidget(new DialogButtonRow(
                          {"Combine", "Cancel",
                           [this] {
                               finish({CombinePresetsDialogResultType::commit, shownCombination()});
                           },
                           [this] {
                               finish({CombinePresetsDialogResultType::cancel, {}});
                           }},
                          prefix, this),
                      1);
    column->addLayout(bottom);
    connect(goToSettings, &QPushButton::clicked, this, [this] {
        finish({CombinePresetsDialogResultType::goToSettings, {}});
    });
    showCombination();
}

// Returns a copy that the handlers can change freely. m_edited is optional so that an emptied list
// still counts as an edit: after the last preset is removed the result is empty, and not m_current
// again.
std::vector<PresetModel> CombinePresetsDialog::shownCombination() const
{
    return m_edited ? *m_edited : m_current;
}

// Appends at the end, and ignores a uid that is not among m_allPresets. Adding A to A, B gives A,
// B, A.
void CombinePresetsDialog::onPresetNested(const std::string &uid)
{
    const PresetModel *preset = findPreset(m_allPresets, uid);
    if (!preset)
        return;
    // A preset already combined is added once more: the dialog shows what the user chose.
    std::vector<PresetModel> working = shownCombination();
    working.push_back(*preset);
    m_edited = std::move(working);
    showCombination();
}

// A row reports only its uid, so with duplicates the first match goes: removing A from A, B, A
// leaves B, A, whichever of the two rows was used.
void CombinePresetsDialog::onPresetDeNested(const std::string &uid)
{
    if (!findPreset(m_allPresets, uid))
        return;
    std::vector<PresetModel> working = shownCombination();
    const auto first = std::find_if(working.begin(), working.end(),
                                    [&](const PresetModel &preset) { return preset.uid == uid; });
    if (first != working.end())
        working.erase(first);
    m_edited = std::move(working);
    showCombination();
}

// Must follow every change to m_edited, as the rows hold copies and do not see the change
// themselves. The callbacks may capture this because the nesting widget is owned within the dialog
// and does not outlive it. basePresetId stays unset, so the options are the whole of m_allPresets.
void CombinePresetsDialog::showCombination()
{
    PresetNestingInputs inputs;
    inputs.nestedPresets = shownCombination();
    inputs.allPresets = m_allPresets;
    inputs.onPresetNested = [this](const std::string &uid) { onPresetNested(uid); };
    inputs.onPresetDeNested = [this](const std::string &uid) { onPresetDeNested(uid); };
    m_nesting->setInputs(std::move(inputs));
}

} // namespace tavrel
