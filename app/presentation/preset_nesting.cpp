/*
 * Turns a list of combined presets into rows of drop-downs and reports choices to the owner
 * without changing the list itself. setInputs stores the inputs, rowsOf works out what each row
 * offers and shows, and makeRow and makeSelector build the widgets. A choice or removal calls the
 * owner, which may call setInputs again before the row's signal has returned. For that reason the
 * handlers keep their own copies of the callbacks, and the old rows are hidden at once but deleted
 * later.
 */
#include "app/presentation/preset_nesting.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/controls/wheel_safe_combo_box.h"
#include "core/controls/color_tag.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

// Keeps the order: A, B, C with base B gives A, C. Without a base everything is kept.
std::vector<PresetModel> withoutBase(const std::vector<PresetModel> &presets,
                                     const std::optional<std::string> &baseId)
{
    std::vector<PresetModel> kept;
    for (const PresetModel &preset : presets)
        if (!baseId || preset.uid != *baseId)
            kept.push_back(preset);
    return kept;
}

// A preset without a tag gets a transparent colour, so its entry still has an icon of the same
// size as the others.
QColor tagColorOf(const PresetModel &preset)
{
    const std::optional<ColorModel> tag = fetchPresetColorTag(preset.colorTagIndex);
    return tag ? QColor::fromRgba(tag->toColor()) : QColor(Qt::transparent);
}

// What one row shows and does. An empty value marks the row that adds a preset, and an empty
// callback disables the control that would have called it.
struct RowInputs
{
    bool first = false;
    std::vector<PresetModel> options;
    std::optional<std::string> value;
    std::function<void(const std::string &)> onChanged;
    std::function<void()> onRemove;
};

QComboBox *makeSelector(const RowInputs &rowInputs, const QString &name, QWidget *parent)
{
    // The wheel passing over a closed one must not combine a preset.
    auto *combo = new WheelSafeComboBox(parent);
    combo->setObjectName(name);
    combo->setFixedWidth(200);
    combo->setPlaceholderText("Select");
    theme::setTextStyle(combo, theme::TextStyle::bodyMedium);
    // Stays at -1, which shows the placeholder, when the row has no value or its uid is not among
    // the options. With options A, B, C and value B it becomes 1, the count before B is added.
    int current = -1;
    for (const PresetModel &preset : rowInputs.options) {
        if (rowInputs.value && preset.uid == *rowInputs.value)
            current = combo->count();
        // The uid travels as the item's data, so two presets with the same name can still be told
        // apart.
        combo->addItem(QIcon(ColorTag::pixmap(tagColorOf(preset), 12)),
                       QString::fromStdString(preset.name), QString::fromStdString(preset.uid));
    }
    combo->setCurrentIndex(current);
    // rowInputs lives only while the rows are being built, so the connection needs a copy of its
    // own.
    auto onChanged = rowInputs.onChanged;
    // activated comes from the user's choice alone, not from setCurrentIndex, so putting the index
    // back below cannot report another choice. It also comes when the entry already shown is
    // picked again, which adds that preset once more.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, current, onChanged](int index) {
        const std::string uid = combo->itemData(index).toString().toStdString();
        // The callback may lead to the deletion of this combo box, so the uid is read before the
        // call and the box is touched afterwards only through the guard.
        QPointer<QComboBox> guard(combo);
        controls::callGuarded("Combining a preset failed", [&] {
            if (onChanged)
                onChanged(uid);
        });
        // A choice adds a preset, it never changes the row's own: whether the owner took it
        // (and handed new rows) or refused it, this row shows what it was given.
        if (guard && guard->currentIndex() != current) {
            // Example: a row showing index 1 where the user picks 2 reports the uid of entry 2 and
            // then goes back to 1, without telling listeners of an index change.
            const QSignalBlocker blocker(guard);
            guard->setCurrentIndex(current);
        }
    });
    combo->setEnabled(bool(onChanged));
    return combo;
}

QWidget *makeRow(const RowInputs &rowInputs, int index, QWidget *parent)
{
    const QString prefix = QString("presetNesting.row.%1").arg(index);
    auto *row = new QWidget(parent);
    row->setObjectName(prefix);
    // The icon of 24 with 8 around it and the remove button both come to this height of 40.
    row->setFixedHeight(40);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *icon = new QLabel(row);
    icon->setPixmap(iconPixmap(icons::mergeType, theme::colors().onSurface, 24));
    icon->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(icon);

    auto *label = new QLabel(rowInputs.first ? "Display combined with.." : "Then with..", row);
    label->setObjectName(prefix + ".label");
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(125);
    // Wider than its column in the theme's font: two lines fit the row's height.
    label->setWordWrap(true);
    theme::setTextStyle(label, theme::TextStyle::bodySmall);
    layout->addWidget(label);
    layout->addSpacing(16);

    // The selector is 200 wide and sits at the left of this 240, so with the spacing of 12 the
    // remove button starts 52 after it.
    auto *box = new QWidget(row);
    box->setFixedWidth(240);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(makeSelector(rowInputs, prefix + ".selector", box), 0, Qt::AlignLeft);
    layout->addWidget(box);
    layout->addSpacing(12);

    auto *remove = new QToolButton(row);
    remove->setObjectName(prefix + ".remove");
    remove->setAutoRaise(true);
    remove->setIcon(iconOf(icons::clear, theme::colors().onSurface, 18));
    remove->setIconSize({18, 18});
    remove->setFixedSize(40, 40);
    // The row that adds a preset has nothing to remove; its button stays in place, disabled, so
    // the columns match.
    remove->setEnabled(bool(rowInputs.onRemove));
    auto onRemove = rowInputs.onRemove;
    // Nothing of the row is used after the call, so no guard like the selector's is needed when
    // the owner hands over new rows.
    QObject::connect(remove, &QToolButton::clicked, remove, [onRemove] {
        controls::callGuarded("Removing a combined preset failed", [&] {
            if (onRemove)
                onRemove();
        });
    });
    layout->addWidget(remove);
    layout->addStretch();
    return row;
}

// With presets A, B, C, base A and B combined, this gives a row showing B with options B, C, and
// then an adding row that offers C. Once C is combined too, nothing is left and the adding row
// goes away.
std::vector<RowInputs> rowsOf(const PresetNestingInputs &inputs)
{
    const std::vector<PresetModel> options = withoutBase(inputs.allPresets, inputs.basePresetId);
    std::vector<RowInputs> rows;
    // With nothing combined the adding row is the only one, so it is marked as first to get the
    // opening label.
    if (inputs.nestedPresets.empty()) {
        rows.push_back({true, options, std::nullopt, inputs.onPresetNested, {}});
        return rows;
    }
    for (const PresetModel &nested : inputs.nestedPresets) {
        std::function<void()> onRemove;
        // The uid is copied into the callback, as nested refers to inputs that the next setInputs
        // replaces.
        if (inputs.onPresetDeNested)
            onRemove = [remove = inputs.onPresetDeNested, uid = nested.uid] { remove(uid); };
        // rows is still empty when the first of these is built, so only that one is marked first.
        // Combined rows get all options rather than those left, since a row's own preset must be
        // among them to be shown.
        rows.push_back({rows.empty(), options, nested.uid, inputs.onPresetNested, onRemove});
    }
    std::vector<PresetModel> left;
    for (const PresetModel &preset : inputs.allPresets) {
        const bool combined =
            std::any_of(inputs.nestedPresets.begin(), inputs.nestedPresets.end(),
                        [&](const PresetModel &nested) { return nested.uid == preset.uid; });
        if (!combined)
            left.push_back(preset);
    }
    left = withoutBase(left, inputs.basePresetId);
    if (!left.empty())
        rows.push_back({false, left, std::nullopt, inputs.onPresetNested, {}});
    return rows;
}

} // namespace

PresetNesting::PresetNesting(QWidget *parent) : QWidget(parent)
{
    setObjectName("presetNesting");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts from empty inputs, so there is content, the fallback text, before the owner sets
    // anything.
    setInputs({});
}

void PresetNesting::setInputs(PresetNestingInputs inputs)
{
    m_inputs = std::move(inputs);
    if (m_content) {
        // Rows are made anew: a dropdown just used keeps the focus here rather than Qt handing
        // it on along the window's chain (to an app bar button, or a field that then commits).
        // The page or dialog around gives it on from here.
        if (QWidget *focus = QApplication::focusWidget(); focus && m_content->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
        // Deletion waits for the event loop, so the old rows must be hidden and taken out of the
        // layout now, or they would share the space with the new ones until then.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    // Counts all presets, the base included: one preset has nothing to be combined with, while two
    // already give rows.
    if (m_inputs.allPresets.size() <= 1) {
        QLabel *fallback =
            controls::themedLabel("Create more then one Preset to enable Preset Combinations.",
                                  "presetNesting.fallback", theme::TextStyle::bodySmall, content);
        fallback->setAlignment(Qt::AlignCenter);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(fallback);
    } else {
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(0);
        const std::vector<RowInputs> rows = rowsOf(m_inputs);
        for (std::size_t i = 0; i < rows.size(); ++i)
            column->addWidget(makeRow(rows[i], int(i), content));
        column->addStretch();
    }
    layout()->addWidget(content);
    m_content = content;
}

} // namespace tavrel
