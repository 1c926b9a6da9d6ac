/*
 * Builds the property card of a container and keeps it in step with one set of params. The
 * constructor creates the controls once and connects their clicks; apply then stores new params
 * and pushes values, enabled states and callbacks into the controls and the nested selectors. A
 * click on an axis toggle or the wrap box never settles the state itself: it is reported through a
 * callback in m_params, and the shown value changes when the owner calls apply again. An unset
 * optional stands for a mixed value and is shown as such by the toggles and the box.
 */
#include "app/screens/editor/properties/container_properties.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/editor/properties/container_selectors.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {

// Toggle sides in pixels; a 16 icon centred in a 28 button leaves 6 on each side.
constexpr int kToggleSize = 28;
constexpr int kToggleIconSize = 16;

// Makes one of the two axis buttons. They are independent checkable buttons without an exclusive
// group, so both can be unchecked at once; showAxis relies on that when the axis is unset.
QToolButton *axisToggle(IconGlyph glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFixedSize(kToggleSize, kToggleSize);
    button->setIconSize(QSize(kToggleIconSize, kToggleIconSize));
    button->setIcon(toggleIconOf(glyph, theme::colors().onSurface, theme::colors().primaryControl,
                                 kToggleIconSize));
    theme::setToggleLook(button);
    return button;
}

// Runs a callback of the params from a click; the copy outlives a apply made inside it.
template <class F, class... Args> void report(const char *what, const F &callback, Args... args)
{
    // The reference points into m_params, which apply overwrites, so running it directly could
    // destroy the function during its own call. An empty callback is skipped silently.
    const F copy = callback;
    if (copy)
        controls::callGuarded(what, [&] { copy(args...); });
}

} // namespace

// The box's own cycle (empty, mixed, ticked) is not the card's: a click leaves the box as it is
// and the card reports the next state, which comes back through apply.
class WrapCheckBox final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this on each click before it emits clicked. Doing nothing here keeps the old state
    // while the signal still goes out, so the handler runs with the box unchanged.
    void nextCheckState() override {}
};

ContainerProperties::ContainerProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("containerProperties"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(0, 0, 0, 0);
    m_addItems = controls::themedButton(QStringLiteral("Add Items"),
                                        QStringLiteral("containerProperties.addItems"),
                                        theme::ButtonVariant::text, this);
    m_finish = controls::themedButton(QStringLiteral("Finish"),
                                      QStringLiteral("containerProperties.finish"),
                                      theme::ButtonVariant::text, this);
    addRow->addWidget(m_addItems);
    addRow->addStretch(1);
    addRow->addWidget(m_finish);
    // The row is created without a parent because addLayout hands its ownership to the column; the
    // buttons in it are already children of the card.
    column->addLayout(addRow);

    auto *editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 0, 0);
    m_editItems = controls::themedButton(QStringLiteral("Edit Items"),
                                         QStringLiteral("containerProperties.editItems"),
                                         theme::ButtonVariant::text, this);
    editRow->addWidget(m_editItems);
    editRow->addStretch(1);
    column->addLayout(editRow);
    column->addSpacing(16);

    auto *axisRow = new QHBoxLayout;
    axisRow->setContentsMargins(0, 0, 0, 0);
    axisRow->setSpacing(0);
    m_horizontal = axisToggle(icons::horizontalDistribute,
                              QStringLiteral("containerProperties.horizontal"), this);
    m_vertical =
        axisToggle(icons::verticalDistribute, QStringLiteral("containerProperties.vertical"), this);
    axisRow->addWidget(m_horizontal);
    axisRow->addWidget(m_vertical);
    axisRow->addStretch(1);
    column->addLayout(axisRow);

    // Both alignment selectors are created without a parent and passed to the shuffler, which is
    // what goes into the column; apply still addresses them directly through their members.
    m_mainAxis = new MainAxisAlignmentSelector;
    m_mainAxis->setObjectName(QStringLiteral("containerProperties.mainAxis"));
    m_crossAxis = new CrossAxisAlignmentSelector;
    m_crossAxis->setObjectName(QStringLiteral("containerProperties.crossAxis"));
    m_shuffler = new AlignmentSelectorShuffler(m_mainAxis, m_crossAxis, this);
    column->addWidget(m_shuffler, 0, Qt::AlignLeft);
    column->addSpacing(16);

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("containerProperties.divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    auto *wrapRow = new QHBoxLayout;
    wrapRow->setContentsMargins(0, 0, 0, 0);
    wrapRow->setSpacing(8);
    m_wrap = new WrapCheckBox(this);
    m_wrap->setObjectName(QStringLiteral("containerProperties.wrap"));
    m_wrap->setTristate(true);
    wrapRow->addWidget(m_wrap);
    wrapRow->addWidget(controls::themedLabel(QStringLiteral("Wrap Overflow"),
                                             QStringLiteral("containerProperties.wrapLabel"),
                                             theme::TextStyle::bodySmall, this));
    wrapRow->addStretch(1);
    column->addLayout(wrapRow);

    auto *runColumn = new QVBoxLayout;
    // Indents the wrap-dependent controls under the check box: 8 here plus the column's own 8 puts
    // them 16 from the card's left edge.
    runColumn->setContentsMargins(8, 0, 0, 0);
    runColumn->setSpacing(0);
    runColumn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_runAlignment = new WrapAlignmentSelector(this);
    m_runAlignment->setObjectName(QStringLiteral("containerProperties.runAlignment"));
    runColumn->addWidget(m_runAlignment, 0, Qt::AlignLeft);
    runColumn->addWidget(
        controls::themedLabel(QStringLiteral("Overflowed Row Spacing"),
                              QStringLiteral("containerProperties.runAlignmentLabel"),
                              theme::TextStyle::bodySmall, this));
    m_runLoading = new ContainerRunLoadingSelector(this);
    m_runLoading->setObjectName(QStringLiteral("containerProperties.runLoading"));
    runColumn->addWidget(m_runLoading, 0, Qt::AlignLeft);
    // Created empty because its text depends on the axis; apply fills it in.
    m_runLoadingLabel =
        controls::themedLabel(QString(), QStringLiteral("containerProperties.runLoadingLabel"),
                              theme::TextStyle::bodySmall, this);
    runColumn->addWidget(m_runLoadingLabel);
    column->addLayout(runColumn);

    connect(m_addItems, &QPushButton::clicked, this,
            [this] { report("add items", m_params.onAddItems); });
    connect(m_finish, &QPushButton::clicked, this,
            [this] { report("finish adding items", m_params.onFinishAddingItems); });
    connect(m_editItems, &QPushButton::clicked, this,
            [this] { report("edit items", m_params.onEditItems); });
    // A checkable button flips itself on a click; what it shows is the params' axis.
    connect(m_horizontal, &QToolButton::clicked, this, [this] {
        // The click has already flipped the button, so it is set back first. With horizontal
        // current, clicking it unchecks it, this checks it again, and horizontal is reported once
        // more. The report comes last, so nothing of the card is used after the callback returns.
        showAxis();
        report("axis chosen", m_params.onAxisChanged, Axis::horizontal);
    });
    connect(m_vertical, &QToolButton::clicked, this, [this] {
        showAxis();
        report("axis chosen", m_params.onAxisChanged, Axis::vertical);
    });
    // The comparison is true only for a set value of false; an unset value does not equal false.
    // So an empty box reports true, while a ticked and a mixed one both report false.
    connect(m_wrap, &QCheckBox::clicked, this, [this] {
        // Empty to ticked, ticked to mixed, mixed to empty; mixed is reported as false.
        const bool wrap = m_params.wrapEnabled == false;
        report("wrap chosen", m_params.onWrapChanged, wrap);
    });

    // Must stay last, since apply uses the controls created above. Default params carry no
    // callbacks, which leaves the buttons, toggles and wrap box disabled until the owner applies
    // real ones.
    apply({});
}

ContainerProperties::~ContainerProperties() = default;

// Callers get the box as a plain QCheckBox. Calling click() on it only reports, as a mouse click
// does, whereas setting its state directly would bypass the params until the next apply.
QCheckBox *ContainerProperties::wrapBox() const
{
    return m_wrap;
}

// Replaces the whole state, so a field left at its default clears what was shown before. The
// params are stored first because the code below and the click handlers read them from m_params.
void ContainerProperties::apply(ContainerPropertiesViewModel params)
{
    m_params = std::move(params);
    // The selectors need a definite axis, so an unset one counts as horizontal for them; the
    // toggles still show it as unset.
    const Axis axis = m_params.axis.value_or(Axis::horizontal);

    // While items are being added, this button is disabled and Finish appears beside it.
    m_addItems->setEnabled(!m_params.isContainerizing && bool(m_params.onAddItems));
    m_finish->setVisible(m_params.isContainerizing);
    m_finish->setEnabled(bool(m_params.onFinishAddingItems));
    m_editItems->setEnabled(m_params.canEditItems && bool(m_params.onEditItems));

    showAxis();
    m_horizontal->setEnabled(bool(m_params.onAxisChanged));
    m_vertical->setEnabled(bool(m_params.onAxisChanged));

    m_mainAxis->apply({m_params.mainAxisAlignment, axis, m_params.onMainAxisAlignmentChanged});
    // The third value is true only when wrapping is known to be off; on and mixed both pass false.
    m_crossAxis->apply({m_params.crossAxisAlignment, axis, m_params.wrapEnabled == false,
                        m_params.onCrossAxisAlignmentChanged});
    m_shuffler->setAxis(axis);

    {
        // Showing the params is not a user's choice, so the box's change signals are held back
        // while its state is set.
        const QSignalBlocker blocker(m_wrap);
        m_wrap->setCheckState(!m_params.wrapEnabled   ? Qt::PartiallyChecked
                              : *m_params.wrapEnabled ? Qt::Checked
                                                      : Qt::Unchecked);
    }
    m_wrap->setEnabled(bool(m_params.onWrapChanged));

    m_runAlignment->apply(
        {m_params.runAlignment, m_params.wrapEnabled, m_params.onRunAlignmentChanged, axis});
    m_runLoading->apply(
        {m_params.runLoading, m_params.wrapEnabled, m_params.onRunLoadingChanged, axis});
    // Follows the fallback axis, so an unset axis reads "Row Loading".
    m_runLoadingLabel->setText(axis == Axis::horizontal ? QStringLiteral("Row Loading")
                                                        : QStringLiteral("Column Loading"));
}

// Sets both toggles from the stored axis, without signals. An unset axis equals neither value and
// leaves both unchecked. Used by apply and to undo the flip after a click.
void ContainerProperties::showAxis()
{
    const QSignalBlocker horizontal(m_horizontal);
    const QSignalBlocker vertical(m_vertical);
    m_horizontal->setChecked(m_params.axis == Axis::horizontal);
    m_vertical->setChecked(m_params.axis == Axis::vertical);
}

} // namespace tavrel
