/*
 * Lets the user edit the fill, line colour and line weight shared by the selected shapes. The
 * constructor builds the controls and connects them once; apply() then stores a new view model and
 * sets the controls from it. An edit travels the other way: the handler looks up its callback in
 * m_params at that moment, so the latest apply() decides who hears of it.
 */
#include "app/screens/editor/properties/shape_properties.h"

#include "app/controls/color/color_selector.h"
#include "app/controls/guarded_call.h"
#include "app/controls/property_field.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/editor/properties/decimal_text.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kLineWeightWidth = 64;
// The two mixed colours are for display: apply() hands them to the swatches while the optional in
// m_params stays empty.
constexpr Argb kMixedFill = 0xFFFFFFFF;
constexpr Argb kMixedLineColor = 0xFF9E9E9E;

} // namespace

ShapeProperties::ShapeProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shapeProperties"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const auto addColorRow = [&](const QString &text, const QString &name) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(controls::themedLabel(text, QString(), theme::TextStyle::bodySmall, this));
        row->addStretch(1);
        auto *selector = new ColorSelector(this);
        selector->setObjectName(name);
        selector->setEnableAlpha(true);
        row->addWidget(selector);
        column->addLayout(row);
        return selector;
    };
    m_fill = addColorRow(QStringLiteral("Fill color"), QStringLiteral("shapeProperties.fill"));
    m_lineColor =
        addColorRow(QStringLiteral("Line color"), QStringLiteral("shapeProperties.lineColor"));

    m_lineWeight = new PropertyField(this);
    m_lineWeight->setObjectName(QStringLiteral("shapeProperties.lineWeight"));
    m_lineWeight->setFixedWidth(kLineWeightWidth);
    m_lineWeight->setLabel(QStringLiteral("Line Weight"));
    // The weight shows as "1.0": a digits-only filter would turn a 7 typed after "5.0" into 507.
    m_lineWeight->setInputFilters({oneDecimalPointFilter()});
    column->addWidget(m_lineWeight, 0, Qt::AlignLeft);
    // Set once: replacing a field's callback from inside its own commit would destroy the
    // function while it runs. The field guards the call.
    m_lineWeight->setOnChanged([this](const QString &text) {
        const auto onChanged = m_params.onLineWeightChanged;
        if (onChanged)
            onChanged(text);
    });

    m_fill->setOnChanged([this](Argb color) {
        // A copy, because the callback may lead to apply(), which replaces m_params and would
        // destroy the function while it runs.
        const auto onChanged = m_params.onFillChanged;
        if (onChanged)
            controls::callGuarded("fill colour chosen", [&] { onChanged(color); });
    });
    m_lineColor->setOnChanged([this](Argb color) {
        const auto onChanged = m_params.onLineColorChanged;
        if (onChanged)
            controls::callGuarded("line colour chosen", [&] { onChanged(color); });
    });
    // Has to come after the controls exist. The empty view model gives both swatches their mixed
    // colours, the weight no value and, with no callbacks, disables the three controls.
    apply({});
}

ShapeProperties::~ShapeProperties() = default;

void ShapeProperties::apply(ShapePropertiesViewModel params)
{
    // Stored first: the lines below read m_params, and the argument is moved from.
    m_params = std::move(params);
    m_fill->setColor(m_params.fill.value_or(kMixedFill));
    m_fill->setEnabled(bool(m_params.onFillChanged));
    m_lineColor->setColor(m_params.lineColor.value_or(kMixedLineColor));
    m_lineColor->setEnabled(bool(m_params.onLineColorChanged));

    // A mixed weight is passed as no value rather than 0, so it cannot be taken for a real weight
    // of 0.
    m_lineWeight->setValue(m_params.lineWeight
                               ? std::optional<QString>(shortestDecimalText(*m_params.lineWeight))
                               : std::nullopt);
    m_lineWeight->setEnabled(bool(m_params.onLineWeightChanged));
}

} // namespace tavrel
