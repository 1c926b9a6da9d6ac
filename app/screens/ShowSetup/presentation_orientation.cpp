/*
 * Shows three orientation radios beside a turned frame, and either reports a choice at once or
 * holds it until it is confirmed. apply() stores the model and settles the staged value, the click
 * handlers change the staged value or call back, and render() alone brings the widgets in line
 * with both. The handlers never write the model's orientation: a reported choice shows up as
 * current only when a later apply() brings it back.
 */
#include "app/screens/ShowSetup/presentation_orientation.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <numbers>

namespace tavrel {

namespace {

// Ties an orientation to its visible label and to the last part of its radio's object name.
struct Choice
{
    SlideOrientation orientation;
    const char *label;
    const char *name;
};

// The order is the order of the rows from top to bottom. An entry's index is also its radio's
// index in m_radios, and the constructor and render() both loop over 3, so a further entry needs
// the array sizes and both loops changed together.
constexpr Choice kChoices[3] = {
    {SlideOrientation::landscape, "Landscape", "landscape"},
    {SlideOrientation::portrait, "Portrait", "portrait"},
    {SlideOrientation::portraitInverted, "Portrait Inverted", "portraitInverted"},
};

// Clockwise, about the centre.
double turnOf(SlideOrientation orientation)
{
    switch (orientation) {
    case SlideOrientation::portrait:
        return std::numbers::pi / 2.0;
    case SlideOrientation::portraitInverted:
        return 3.0 * std::numbers::pi / 2.0;
    case SlideOrientation::landscape:
        break;
    }
    return 0.0;
}

} // namespace

OrientationIcon::OrientationIcon(QWidget *parent) : QWidget(parent)
{
    // A square, because the 96 px long side lies across for landscape and upright for portrait; it
    // leaves 2 px free at each end.
    setFixedSize(100, 100);
}

void OrientationIcon::setOrientation(SlideOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    update();
}

void OrientationIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre, the rotation turns about the middle and the shapes below can
    // use symmetric coordinates.
    painter.translate(width() / 2.0, height() / 2.0);
    // rotate() takes degrees: portrait gives pi / 2 * 180 / pi = 90, so the frame stands upright
    // and the arrow points right.
    painter.rotate(turnOf(m_orientation) * 180.0 / std::numbers::pi);
    // A 2 px pen paints 1 px to each side of its path. The path therefore runs from -47 to 47, and
    // the outer edge falls on -48 and 48.
    QPen pen(theme::colors().divider, 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The border lies inside the 96 by 54 frame.
    painter.drawRect(QRectF(-48.0 + 1.0, -27.0 + 1.0, 96.0 - 2.0, 54.0 - 2.0));
    const QColor arrowColor = palette().color(QPalette::Disabled, QPalette::WindowText);
    const QPixmap arrow = iconPixmap(icons::arrowUpward, arrowColor, 24);
    // Half of the 24 px icon lies on each side of the origin, and as the painter is still rotated
    // the arrow turns with the frame.
    painter.drawPixmap(QPointF(-12.0, -12.0), arrow);
}

PresentationOrientation::PresentationOrientation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("setup.orientation"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *selector = new QHBoxLayout;
    selector->setSpacing(0);
    auto *radios = new QVBoxLayout;
    radios->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        const Choice &choice = kChoices[i];
        const QString name = QStringLiteral("setup.orientation.") + choice.name;
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *radio = new QRadioButton(this);
        radio->setObjectName(name);
        // Checked only through render(): a click reports, the model decides.
        radio->setAutoExclusive(false);
        row->addWidget(radio);
        row->addSpacing(16);
        row->addWidget(controls::themedLabel(QString::fromUtf8(choice.label),
                                             name + QStringLiteral(".label"),
                                             theme::TextStyle::bodyMedium, this));
        row->addStretch();
        radios->addLayout(row);
        m_radios[i] = radio;
        // The lambda holds its orientation by value, so the handler needs neither the sender nor
        // an index.
        connect(radio, &QRadioButton::clicked, this, [this, orientation = choice.orientation] {
            controls::callGuarded("Choosing the orientation failed",
                                  [&] { handleOrientationChosen(orientation); });
        });
    }
    selector->addLayout(radios);
    selector->addSpacing(56);
    m_icon = new OrientationIcon(this);
    m_icon->setObjectName(QStringLiteral("setup.orientation.icon"));
    selector->addWidget(m_icon);
    selector->addStretch();
    column->addLayout(selector);

    m_commitRow = new QWidget(this);
    m_commitRow->setObjectName(QStringLiteral("setup.orientation.commit"));
    m_commitRow->setFixedWidth(576);
    auto *buttons = new QHBoxLayout(m_commitRow);
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch();
    m_cancel =
        controls::themedButton(QStringLiteral("Cancel"), QStringLiteral("setup.orientation.cancel"),
                               theme::ButtonVariant::text, m_commitRow);
    buttons->addWidget(m_cancel);
    buttons->addSpacing(16);
    m_update =
        controls::themedButton(QStringLiteral("Update"), QStringLiteral("setup.orientation.update"),
                               theme::ButtonVariant::raised, m_commitRow);
    buttons->addWidget(m_update);
    column->addWidget(m_commitRow, 0, Qt::AlignLeft);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        controls::callGuarded("Dropping the orientation failed", [&] { handleCancel(); });
    });
    connect(m_update, &QPushButton::clicked, this, [this] {
        controls::callGuarded("Updating the orientation failed", [&] { handleUpdate(); });
    });
    // Stays hidden until render() sees a model that requires confirmation.
    m_commitRow->hide();
}

void PresentationOrientation::apply(Model model)
{
    // A choice staged against another orientation than the store's now would offer a stale
    // change: the store's orientation moved on, so the staged one goes with it.
    if (!m_applied || model.current != m_model.current)
        m_staged = model.current;
    // Without this flag a first model equal to the default one would pass for a repeat of an
    // earlier apply().
    m_applied = true;
    // Replaced only after the comparison above, which needs the old orientation. With landscape
    // current and portrait staged, another landscape model keeps portrait, while a
    // portraitInverted model stages portraitInverted.
    m_model = std::move(model);
    render();
}

// Qt has already flipped the clicked radio when this runs, and without auto-exclusion a click even
// unchecks a checked one. Both paths therefore call render() to put the radios right.
void PresentationOrientation::handleOrientationChosen(SlideOrientation orientation)
{
    if (m_model.confirmationRequired) {
        m_staged = orientation;
        render();
        return;
    }
    // Nothing staged: the radios show the store's orientation, whatever the call did.
    render();
    if (m_model.onChanged) {
        // Called through a copy: the callback may lead back to apply(), which replaces m_model and
        // would destroy the function while it runs.
        const auto onChanged = m_model.onChanged;
        onChanged(orientation);
    }
}

void PresentationOrientation::handleCancel()
{
    // Makes the two values equal, so render() disables both buttons again.
    m_staged = m_model.current;
    render();
}

void PresentationOrientation::handleUpdate()
{
    // The staged choice stays: once the store holds it, the two match.
    if (m_model.onConfirmed) {
        // Copied for the same reason as in handleOrientationChosen().
        const auto onConfirmed = m_model.onConfirmed;
        onConfirmed(m_staged);
    }
}

void PresentationOrientation::render()
{
    const bool staging = m_model.confirmationRequired;
    const SlideOrientation shown = staging ? m_staged : m_model.current;
    for (int i = 0; i < 3; ++i) {
        QRadioButton *radio = m_radios[i];
        // setChecked() would emit toggled(), which a listener could not tell from a user's choice.
        const QSignalBlocker blocker(radio);
        radio->setChecked(kChoices[i].orientation == shown);
        // While staging, a choice only changes m_staged and needs no callback; otherwise it is of
        // use only with onChanged.
        radio->setEnabled(staging || bool(m_model.onChanged));
    }
    m_icon->setOrientation(shown);
    m_commitRow->setVisible(staging);
    // Landscape current and portrait staged enables Cancel, and Update too if onConfirmed is set.
    // Choosing landscape again disables both.
    const bool differs = m_staged != m_model.current;
    m_cancel->setEnabled(differs);
    m_update->setEnabled(differs && bool(m_model.onConfirmed));
}

} // namespace tavrel
