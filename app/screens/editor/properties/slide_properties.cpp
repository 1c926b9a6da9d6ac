/*
 * Shows the selected slide's name, background, hold time and the buttons that duplicate or delete
 * it, as a scrolling column of cards. slidePropertiesValues() turns a slide into the values of a
 * view model, the owner adds callbacks, and apply() spreads both over the fields, the buttons and
 * the nested background widget. Edits of the name, hold time, colour, picture and "same as
 * previous" all meet in report(), which sends them through the single onPropertyChanged callback.
 * Duplicating, deleting and clearing the picture have callbacks of their own.
 */
#include "app/screens/editor/properties/slide_properties.h"

#include "app/controls/guarded_call.h"
#include "app/controls/input_filters.h"
#include "app/controls/properties_drawer.h"
#include "app/controls/property_field.h"
#include "app/controls/property_group_card.h"
#include "app/screens/editor/properties/slide_background_properties.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kCardGap = 8;
constexpr int kFieldMargin = 8;
constexpr int kHoldTimeWidth = 108;
constexpr int kIconButtonSize = 40;
constexpr int kIconSize = 24;
constexpr int kIconGap = 8;

const QString kSlidePrefix = QStringLiteral("drawer.slide");

// Wraps a child in a titled card. The name is the part after the prefix: ".timing" gives the
// object name "drawer.slide.timing".
PropertyGroupCard *card(const QString &title, const QString &name, QWidget *child, QWidget *parent)
{
    auto *group = new PropertyGroupCard(parent);
    group->setObjectName(kSlidePrefix + name);
    group->setTitle(title);
    group->setChild(child);
    return group;
}

QToolButton *iconButton(const QString &name, IconGlyph glyph, const QString &tooltip,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(kSlidePrefix + name);
    button->setAutoRaise(true);
    // A click takes the focus, so a field being typed into commits before the button acts.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(iconOf(glyph, theme::colors().onSurface, kIconSize));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setFixedSize(kIconButtonSize, kIconButtonSize);
    button->setToolTip(tooltip);
    return button;
}

} // namespace

// Copies values, so the result does not depend on the slide staying alive. The callbacks are left
// empty: applied as it is, the result would disable the controls.
SlidePropertiesViewModel slidePropertiesValues(const SlideModel *selected)
{
    SlidePropertiesViewModel params;
    if (!selected)
        return params;
    params.name = selected->name;
    // The first slide has index 0 and so nothing before it; from index 1 on, "Same as previous"
    // can be offered.
    params.previousAvailable = selected->index > 0;
    params.backgroundColor = selected->backgroundColor;
    params.backgroundFileName = selected->backgroundFileName;
    params.holdTime = selected->holdTime;
    params.usePreviousBackground = selected->usePreviousBackground;
    return params;
}

QString formatHoldTime(double seconds)
{
    // Qt's conversion rounds an exact half up (2.25 to "2.3"), unlike printf.
    return QString::number(seconds, 'f', 1);
}

SlideProperties::SlideProperties(FilePanels *panels, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(kSlidePrefix);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useDrawerScrollBar(this);

    auto *content = new QWidget;
    content->setObjectName(kSlidePrefix + ".content");
    // The drawer's colour shows through.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCardGap);

    auto *details = new QWidget;
    auto *detailsRow = new QHBoxLayout(details);
    detailsRow->setContentsMargins(kFieldMargin, 0, kFieldMargin, 0);
    m_name = new PropertyField(details);
    m_name->setObjectName(kSlidePrefix + ".name");
    m_name->setLabel(QStringLiteral("Name"));
    // Connected once. The handler goes through report(), which looks the callback up at each edit,
    // so apply() never has to replace a field's function while that field may be running it.
    m_name->setOnChanged([this](const QString &text) {
        report(SlideProperty::name, ElementPropertyValue::text(text.toStdString()));
    });
    detailsRow->addWidget(m_name);
    column->addWidget(
        card(QStringLiteral("Details"), QStringLiteral(".details"), details, content));

    m_background = new SlideBackgroundProperties(panels);
    column->addWidget(card(QStringLiteral("Background"), QStringLiteral(".backgroundCard"),
                           m_background, content));

    auto *timing = new QWidget;
    auto *timingRow = new QHBoxLayout(timing);
    timingRow->setContentsMargins(0, 0, 0, 0);
    m_holdTime = new PropertyField(timing);
    m_holdTime->setObjectName(kSlidePrefix + ".holdTime");
    m_holdTime->setLabel(QStringLiteral("Hold Time"));
    m_holdTime->setSuffix(QStringLiteral("secs"));
    m_holdTime->setFixedWidth(kHoldTimeWidth);
    // It shows a decimal place, so one point can be typed; nothing else but digits.
    m_holdTime->setInputFilters({oneDecimalPointFilter()});
    m_holdTime->setOnChanged([this](const QString &text) {
        // The text is sent as typed, without being converted to a number here; reading it as
        // seconds is left to the receiver.
        report(SlideProperty::holdTime, ElementPropertyValue::text(text.toStdString()));
    });
    timingRow->addWidget(m_holdTime, 0, Qt::AlignHCenter);
    column->addWidget(card(QStringLiteral("Timing"), QStringLiteral(".timing"), timing, content));

    auto *edit = new QWidget;
    auto *editRow = new QHBoxLayout(edit);
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(kIconGap);
    m_duplicate = iconButton(QStringLiteral(".duplicate"), icons::contentCopy,
                             QStringLiteral("Duplicate"), edit);
    m_delete =
        iconButton(QStringLiteral(".delete"), icons::deleteIcon, QStringLiteral("Delete"), edit);
    editRow->addStretch();
    editRow->addWidget(m_duplicate);
    editRow->addWidget(m_delete);
    editRow->addStretch();
    column->addWidget(card(QStringLiteral("Edit"), QStringLiteral(".edit"), edit, content));
    column->addStretch();
    // Done last because QScrollArea wants the widget's layout in place before setWidget(), which
    // also takes ownership of content.
    setWidget(content);

    // Copied before they run: the apply a callback leads to replaces the parameters.
    connect(m_duplicate, &QToolButton::clicked, this, [this] {
        if (const auto duplicate = m_params.onDuplicateSlide)
            controls::callGuarded("duplicating the slide", duplicate);
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (const auto remove = m_params.onDeleteSlide)
            controls::callGuarded("deleting the slide", remove);
    });

    // Needs the fields, buttons and background widget built above, since apply() uses them without
    // null checks. Until the owner applies a slide, there are no values and the controls are
    // disabled.
    apply({});
}

SlideProperties::~SlideProperties() = default;

// Refreshes the whole drawer from one view model; nothing is merged with the earlier one, so a
// value or callback left out is gone. The background part gets a view model of its own, built anew
// on each call.
void SlideProperties::apply(SlidePropertiesViewModel params)
{
    m_params = std::move(params);
    // One callback serves five edits, so its presence enables the name and hold time here and,
    // further down, the picture, colour and "same as previous" controls.
    const bool reports = bool(m_params.onPropertyChanged);
    // A slide with an empty name still passes a value, the empty string; no value is passed only
    // when the name is absent.
    m_name->setValue(m_params.name ? std::optional(QString::fromStdString(*m_params.name))
                                   : std::nullopt);
    m_name->setEnabled(reports);
    m_holdTime->setValue(m_params.holdTime ? std::optional(formatHoldTime(*m_params.holdTime))
                                           : std::nullopt);
    m_holdTime->setEnabled(reports);
    m_duplicate->setEnabled(bool(m_params.onDuplicateSlide));
    m_delete->setEnabled(bool(m_params.onDeleteSlide));

    SlideBackgroundPropertiesViewModel background;
    background.backgroundFileName = m_params.backgroundFileName;
    background.backgroundColor = m_params.backgroundColor;
    background.previousAvailable = m_params.previousAvailable;
    background.usePreviousBackground = m_params.usePreviousBackground;
    // Passed straight through and independent of onPropertyChanged, so "Clear" can be available
    // when the other background edits are not.
    background.onClearBackgroundImage = m_params.onClearBackgroundImage;
    // Without a receiver the three callbacks stay empty, which is how the background widget knows
    // to disable their controls. Setting them regardless would leave controls enabled whose edits
    // report() drops.
    if (reports) {
        // These functions hold this rather than a copy of onPropertyChanged, so an edit reaches
        // the callback that is current when it happens.
        background.onUsePreviousBackgroundChanged = [this](bool on) {
            report(SlideProperty::usePreviousBackground, ElementPropertyValue::flag(on));
        };
        background.onBackgroundFileChosen = [this](const std::filesystem::path &file) {
            report(SlideProperty::backgroundFile, ElementPropertyValue::file(file));
        };
        background.onBackgroundColorChanged = [this](Argb color) {
            report(SlideProperty::backgroundColor, ElementPropertyValue::color(color));
        };
    }
    // May run in the middle of a background edit: its callback calls report(), the owner answers
    // with apply(), and this line replaces the callback that started it. That works because the
    // background widget calls a copy.
    m_background->apply(std::move(background));
}

// The one way out for property edits. The callback is copied before the call because the owner may
// answer with apply(), which replaces m_params. With no callback the edit is dropped.
void SlideProperties::report(SlideProperty property, const ElementPropertyValue &value)
{
    if (const auto changed = m_params.onPropertyChanged)
        controls::callGuarded("changing a slide property", [&] { changed(property, value); });
}

} // namespace tavrel
