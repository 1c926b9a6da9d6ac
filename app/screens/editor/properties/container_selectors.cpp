/*
 * Fills the dropdowns of the container card and stacks two of them to suit the axis. Each
 * selector's apply() stores its view model, picks the labels for the axis and hands entries, shown
 * value, enabled state and wrapped callback to present(), which relabels or rebuilds the list. A
 * user's choice takes the way back: the enum's number, kept as item data, goes to the callback
 * last presented, which casts it to the enum again. Callbacks may apply the same selector while
 * they run, so they are copied before they are called.
 */
#include "app/screens/editor/properties/container_selectors.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "core/theme/theme.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace tavrel {

namespace {

constexpr int kTextSize = 14;

bool isHorizontal(Axis axis)
{
    return axis == Axis::horizontal;
}

// Wrapping on or mixed: the overflowed rows exist for some container.
bool wrapControlsEnabled(std::optional<bool> wrapEnabled)
{
    return wrapEnabled.value_or(true);
}

// Enums travel as plain ints because one present() serves all the selectors. None stays none and
// ends up as "no entry chosen".
template <class E> std::optional<int> asInt(std::optional<E> value)
{
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// Wraps a typed callback for present(): the copy taken here outlives a apply made from
// inside the callback.
template <class E> std::function<void(int)> typed(const std::function<void(E)> &onChanged)
{
    // An empty callback has to stay empty. Wrapped in the lambda below it would test as set, so
    // present() would enable the dropdown and a choice would call an empty std::function, which
    // throws.
    if (!onChanged)
        return {};
    return [onChanged](int value) { onChanged(E(value)); };
}

} // namespace

AlignmentDropdown::AlignmentDropdown(QWidget *parent) : ElidingComboBox(parent)
{
    setFixedWidth(kWidth);
    setFont(theme::font(theme::TextStyle::bodyLarge, kTextSize));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Qt sends activated for choices made by the user, not for setCurrentIndex(), and sends it
    // also when the entry already shown is picked again.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The callback may lead to another present(), which replaces m_onChosen; running the copy
        // keeps the closure alive until it returns.
        const std::function<void(int)> onChosen = m_onChosen;
        if (!onChosen || index < 0)
            return;
        // Read before the call, as the callback may rebuild the list and make the index stale.
        const int value = itemData(index).toInt();
        controls::callGuarded("container layout chosen", [&] { onChosen(value); });
    });
}

void AlignmentDropdown::present(const std::vector<Entry> &entries, std::optional<int> value,
                                bool enabled, std::function<void(int)> onChosen)
{
    // Keeps the combo box's own signals, such as currentIndexChanged, silent while the list is
    // brought up to date.
    const QSignalBlocker blocker(this);
    // Only the values and their order are compared, not the labels. After an axis change they are
    // the same, so the texts are replaced in place; on the first call count() is 0 and the entries
    // are added.
    bool sameValues = count() == int(entries.size());
    for (int i = 0; sameValues && i < count(); ++i)
        sameValues = itemData(i).toInt() == entries[std::size_t(i)].value;
    if (sameValues) {
        for (int i = 0; i < count(); ++i) {
            if (itemText(i) != entries[std::size_t(i)].label)
                setItemText(i, entries[std::size_t(i)].label);
        }
    } else {
        clear();
        for (const Entry &entry : entries)
            addItem(entry.label, entry.value);
    }
    // findData() also gives -1 for a value that is not listed, so that shows as no choice too.
    setCurrentIndex(value ? findData(*value) : -1);
    m_onChosen = std::move(onChosen);
    // Tests the member, since onChosen has just been moved from.
    setEnabled(enabled && bool(m_onChosen));
}

MainAxisAlignmentSelector::MainAxisAlignmentSelector(QWidget *parent) : AlignmentDropdown(parent)
{
    // Lists the entries at once; with no callback yet, the dropdown stays disabled until a later
    // apply() brings one.
    apply({});
}

void MainAxisAlignmentSelector::apply(MainAxisAlignmentSelectorViewModel params)
{
    m_params = std::move(params);
    const bool h = isHorizontal(m_params.axis);
    using M = MainAxisAlignment;
    present({{int(M::start), h ? QStringLiteral("Left") : QStringLiteral("Top")},
             {int(M::center), h ? QStringLiteral("Center") : QStringLiteral("Middle")},
             {int(M::end), h ? QStringLiteral("Right") : QStringLiteral("Bottom")},
             {int(M::spaceEvenly), QStringLiteral("Space Evenly")},
             {int(M::spaceBetween), QStringLiteral("Space Between")},
             {int(M::spaceAround), QStringLiteral("Space Around")}},
            asInt(m_params.value), true, typed(m_params.onChanged));
}

CrossAxisAlignmentSelector::CrossAxisAlignmentSelector(QWidget *parent) : AlignmentDropdown(parent)
{
    setToolTip(kTooltip);
    apply({});
}

void CrossAxisAlignmentSelector::apply(CrossAxisAlignmentSelectorViewModel params)
{
    m_params = std::move(params);
    // This spacing runs at right angles to the axis, so the labels are the reverse of the main
    // axis ones: start reads "Top" on a horizontal axis and "Left" on a vertical one.
    const bool h = isHorizontal(m_params.axis);
    using C = CrossAxisAlignment;
    // Wrapping lines the items up by the overflowed rows' spacing: the stored value does not
    // apply, and the disabled box says so by showing the centre.
    const std::optional<C> shown = m_params.enabled ? m_params.value : C::center;
    present({{int(C::start), h ? QStringLiteral("Top") : QStringLiteral("Left")},
             {int(C::center), h ? QStringLiteral("Middle") : QStringLiteral("Center")},
             {int(C::end), h ? QStringLiteral("Bottom") : QStringLiteral("Right")},
             {int(C::stretch), QStringLiteral("Fill")}},
            asInt(shown), m_params.enabled, typed(m_params.onChanged));
}

WrapAlignmentSelector::WrapAlignmentSelector(QWidget *parent) : AlignmentDropdown(parent)
{
    apply({});
}

void WrapAlignmentSelector::apply(WrapAlignmentSelectorViewModel params)
{
    m_params = std::move(params);
    const bool h = isHorizontal(m_params.axis);
    using R = RunAlignment;
    // Rows stack across the axis, hence the same label order as for the cross axis. A mixed
    // wrapEnabled (none) leaves the dropdown enabled; only false disables it.
    present({{int(R::start), h ? QStringLiteral("Top") : QStringLiteral("Left")},
             {int(R::center), h ? QStringLiteral("Middle") : QStringLiteral("Center")},
             {int(R::end), h ? QStringLiteral("Bottom") : QStringLiteral("Right")},
             {int(R::spaceEvenly), QStringLiteral("Space Evenly")},
             {int(R::spaceBetween), QStringLiteral("Space Between")},
             {int(R::spaceAround), QStringLiteral("Space Around")}},
            asInt(m_params.value), wrapControlsEnabled(m_params.wrapEnabled),
            typed(m_params.onChanged));
}

ContainerRunLoadingSelector::ContainerRunLoadingSelector(QWidget *parent)
    : AlignmentDropdown(parent)
{
    apply({});
}

void ContainerRunLoadingSelector::apply(ContainerRunLoadingSelectorViewModel params)
{
    m_params = std::move(params);
    const bool h = isHorizontal(m_params.axis);
    using L = ContainerRunLoading;
    present(
        {{int(L::topOrLeftHeavy), h ? QStringLiteral("Top Heavy") : QStringLiteral("Left Heavy")},
         {int(L::bottomOrRightHeavy),
          h ? QStringLiteral("Bottom Heavy") : QStringLiteral("Right Heavy")}},
        asInt(m_params.value), wrapControlsEnabled(m_params.wrapEnabled),
        typed(m_params.onChanged));
}

// Both dropdowns must be non-null; they become children of this widget, which then owns them. The
// layout is built here directly because setAxis() returns early for the horizontal axis that
// m_axis starts with.
AlignmentSelectorShuffler::AlignmentSelectorShuffler(MainAxisAlignmentSelector *mainAxis,
                                                     CrossAxisAlignmentSelector *crossAxis,
                                                     QWidget *parent)
    : QWidget(parent), m_mainAxis(mainAxis), m_crossAxis(crossAxis)
{
    setObjectName(QStringLiteral("alignmentSelectorShuffler"));
    m_mainAxis->setParent(this);
    m_crossAxis->setParent(this);
    m_horizontalLabel =
        controls::themedLabel(QStringLiteral("Horizontal Spacing"),
                              QStringLiteral("alignmentSelectorShuffler.horizontalLabel"),
                              theme::TextStyle::bodySmall, this);
    m_verticalLabel =
        controls::themedLabel(QStringLiteral("Vertical Spacing"),
                              QStringLiteral("alignmentSelectorShuffler.verticalLabel"),
                              theme::TextStyle::bodySmall, this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layoutChildren();
}

void AlignmentSelectorShuffler::setAxis(Axis axis)
{
    if (axis == m_axis)
        return;
    m_axis = axis;
    layoutChildren();
}

void AlignmentSelectorShuffler::layoutChildren()
{
    // Deletes only the layout items. The widgets remain children of this one and are added again
    // below.
    while (m_column->count() > 0)
        delete m_column->takeAt(0);
    QWidget *first = m_mainAxis;
    QWidget *second = m_crossAxis;
    // Only the dropdowns trade places. The labels stay put, because on a vertical axis it is the
    // cross-axis dropdown that sets the horizontal spacing.
    if (!isHorizontal(m_axis))
        std::swap(first, second);
    m_column->addWidget(first, 0, Qt::AlignLeft);
    m_column->addWidget(m_horizontalLabel, 0, Qt::AlignLeft);
    m_column->addWidget(second, 0, Qt::AlignLeft);
    m_column->addWidget(m_verticalLabel, 0, Qt::AlignLeft);
}

} // namespace tavrel
