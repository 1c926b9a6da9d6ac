/*
 * Fills the preset drop-down from a view model and passes the user's choices to its callbacks.
 * apply() stores the model, rebuilds the entries only if the presets changed, then sets the
 * selection and what is enabled or visible. An entry carries its preset's uid as item data, which
 * links the selection in the model to the entry and the chosen entry back to the callback.
 */
#include "app/screens/editor/toolbars/preset_selector.h"

#include "app/controls/guarded_call.h"
#include "app/controls/wheel_safe_combo_box.h"
#include "core/controls/color_tag.h"
#include "core/theme/theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kColorTagSize = 12;

QColor tagColorOf(const PresetModel &preset)
{
    // A preset without a tag gets a transparent icon and not none, so the names in the list stay
    // aligned.
    const std::optional<ColorModel> tag = fetchPresetColorTag(preset.colorTagIndex);
    return tag ? QColor::fromRgba(tag->toColor()) : QColor(Qt::transparent);
}

} // namespace

PresetSelector::PresetSelector(std::function<void()> onReturnFocus, QWidget *parent)
    : QWidget(parent), m_onReturnFocus(std::move(onReturnFocus))
{
    setObjectName(QStringLiteral("editor.presetSelector"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The wheel passing over it must not switch tonight's cast.
    m_dropdown = new WheelSafeComboBox(this);
    m_dropdown->setObjectName(QStringLiteral("editor.presetSelector.dropdown"));
    m_dropdown->setFixedSize(kDropdownWidth, kDropdownHeight);
    m_dropdown->setIconSize(QSize(kColorTagSize, kColorTagSize));
    m_dropdown->view()->setTextElideMode(Qt::ElideRight);
    theme::setTextStyle(m_dropdown, theme::TextStyle::bodyLarge);
    column->addWidget(m_dropdown, 0, Qt::AlignRight);

    m_combine = new QPushButton(QStringLiteral("Display combined with.."), this);
    m_combine->setObjectName(QStringLiteral("editor.presetSelector.combine"));
    // An auto-default button could be pressed by Enter when it sits in a dialog.
    m_combine->setAutoDefault(false);
    theme::setButtonVariant(m_combine, theme::ButtonVariant::text);
    m_combine->hide();
    column->addWidget(m_combine, 0, Qt::AlignRight);

    // activated comes only from the user, and also when the present entry is chosen again;
    // setCurrentIndex() in apply() does not emit it.
    connect(m_dropdown, &QComboBox::activated, this, [this](int index) {
        // The uid and both callbacks are copied before anything is called, since either call may
        // bring an apply() that rebuilds the entries and replaces m_params.
        const std::string uid = m_dropdown->itemData(index).toString().toStdString();
        const auto returnFocus = m_onReturnFocus;
        const auto onSelected = m_params.onPresetSelected;
        controls::callGuarded("preset selected", [&] {
            if (returnFocus)
                returnFocus();
            if (onSelected)
                onSelected(uid);
        });
    });
    connect(m_combine, &QPushButton::clicked, this, [this] {
        const auto returnFocus = m_onReturnFocus;
        const auto onCombine = m_params.onCombinePresets;
        controls::callGuarded("combine presets", [&] {
            if (returnFocus)
                returnFocus();
            if (onCombine)
                onCombine();
        });
    });
}

void PresetSelector::apply(PresetSelectorViewModel params)
{
    m_params = std::move(params);
    // Rebuilding and selecting emit currentIndexChanged, which would look like a choice to
    // listeners attached through dropdown().
    const QSignalBlocker blocker(m_dropdown);
    // The count matters for the first apply(): with no presets both lists are equal, and without
    // it the "Select Preset" entry would never be added.
    if (m_shownPresets != m_params.presets || m_dropdown->count() == 0) {
        m_shownPresets = m_params.presets;
        m_dropdown->clear();
        m_dropdown->addItem(QStringLiteral("Select Preset"), QString());
        // Only the first entry gets the smaller text style; the others follow the font of the box.
        m_dropdown->setItemData(0, theme::font(theme::TextStyle::bodyMedium), Qt::FontRole);
        for (const PresetModel &preset : m_shownPresets) {
            m_dropdown->addItem(QIcon(ColorTag::pixmap(tagColorOf(preset), kColorTagSize)),
                                QString::fromStdString(preset.name),
                                QString::fromStdString(preset.uid));
        }
    }
    // A preset id that names no preset shows no entry.
    m_dropdown->setCurrentIndex(
        m_dropdown->findData(QString::fromStdString(m_params.selectedPresetId)));
    // Without a callback a choice would have no effect, so the box is disabled.
    m_dropdown->setEnabled(bool(m_params.onPresetSelected));

    m_combine->setVisible(m_params.canCombine);
    m_combine->setEnabled(bool(m_params.onCombinePresets));
}

} // namespace tavrel
