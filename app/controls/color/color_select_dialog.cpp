/*
 * Lets the user choose a colour by dragging in a saturation and value area, on hue and alpha
 * sliders, or by typing channel numbers. ColorPickerView holds hue, saturation and value beside
 * the packed colour, because the packed colour alone loses the hue of greys and blacks. Its pick
 * methods end in commitPicked, which reports the new colour, while setColor only takes one in and
 * reports nothing. ColorSelectDialog keeps the chosen colour, passes each side's changes to the
 * other and gives its result to onClose at most once.
 */
#include "app/controls/color/color_select_dialog.h"

#include "app/controls/focus_return.h"
#include "app/controls/guarded_call.h"
#include "app/controls/property_field.h"
#include "app/controls/themed_widgets.h"
#include "app/services/dialog_card_push.h"
#include "core/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

namespace {

constexpr int kAreaSize = 300;
constexpr int kSliderWidth = 24;
constexpr int kSliderGap = 12;
constexpr int kValuesGap = 16;
constexpr int kFieldWidth = 64;
constexpr int kFieldGap = 16;
constexpr int kManualMargin = 8;
// The values column is as wide as the channel fields that sit over its lower part.
constexpr int kValuesWidth = 4 * kFieldWidth + 3 * kFieldGap + 2 * kManualMargin;
// Taller than kAreaSize by 12: the picker sits at the top and the channel fields at the bottom, so
// the fields reach a little below the picker.
constexpr int kContentHeight = 312;
constexpr int kActionsInset = 8;

// The enumerator's value is the bit offset of its channel. With offset 8, 0xFF102030 gives 0x20,
// which is 32.
int channelOf(Argb color, ColorChannel channel)
{
    return int((color >> int(channel)) & 0xFFu);
}

Argb withChannel(Argb color, ColorChannel channel, int value)
{
    // The channel's byte is cleared before the new one is put in, and the value is cut to eight
    // bits so that it cannot spill into a neighbouring channel.
    const int shift = int(channel);
    return (color & ~(Argb(0xFFu) << shift)) | (Argb(value & 0xFF) << shift);
}

// Trims as a whole-number reader of typed text does; a sign is allowed, nothing else.
std::int64_t wholeNumberOr0(const QString &text)
{
    const std::string trimmed = text.trimmed().toStdString();
    // std::from_chars reads a minus but not a plus, so a leading plus is dropped first. "+-5"
    // keeps its plus and so reads as 0 instead of -5.
    std::string_view digits = trimmed;
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole text has to be a number: "12a", "1.5", an empty text and a number too large for 64
    // bits all give 0.
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return number;
}

int rounded(double value)
{
    // Halves away from zero, as every number the screens show.
    return int(std::lround(value));
}

QColor opaque(Argb color)
{
    return QColor::fromRgb(color | 0xFF000000u);
}

void drawCheckerboard(QPainter &painter, const QRect &area)
{
    constexpr int kCell = 6;
    painter.fillRect(area, Qt::white);
    // Odd rows start one cell further right, and cells are clipped to the area. In the 16 pixel
    // wide alpha bar, even rows have grey at offsets 0 and 12, the latter cut to 4 pixels, and odd
    // rows at 6.
    for (int y = area.top(); y <= area.bottom(); y += kCell) {
        for (int x = area.left() + ((y - area.top()) / kCell % 2) * kCell; x <= area.right();
             x += 2 * kCell)
            painter.fillRect(QRect(x, y, kCell, kCell).intersected(area), QColor(204, 204, 204));
    }
}

} // namespace

Argb withChannelText(Argb color, ColorChannel channel, const QString &text)
{
    // Wraps into 0 to 255 instead of clamping: "300" gives 44. The remainder of a negative number
    // is negative in C++, hence the added 256: "-1" gives 255.
    const std::int64_t number = wholeNumberOr0(text);
    return withChannel(color, channel, int(((number % 256) + 256) % 256));
}

// The saturation (left to right) and value (top to bottom) of the held hue.
class ColorPickerView::Area final : public QWidget
{
public:
    explicit Area(ColorPickerView *picker) : QWidget(picker), m_picker(picker)
    {
        setObjectName(QStringLiteral("colorPicker.area"));
        setFixedSize(kAreaSize, kAreaSize);
        // A press commits a field being typed into before the colour moves.
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF area = rect();
        // Three layers make the HSV square: the pure hue, white fading out to the right for the
        // saturation, then black growing downwards for the value. Black has to come last, so that
        // the bottom row is black at any saturation.
        painter.fillRect(area, QColor::fromHsvF(float(m_picker->m_hue / 360.0), 1.0f, 1.0f));
        QLinearGradient white(area.topLeft(), area.topRight());
        white.setColorAt(0, Qt::white);
        white.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(area, white);
        QLinearGradient black(area.topLeft(), area.bottomLeft());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, Qt::black);
        painter.fillRect(area, black);

        painter.setRenderHint(QPainter::Antialiasing);
        // The inverse of the mapping in pick, so the ring is centred on the picked point:
        // saturation 1 and value 1 put it at x 299, y 0.
        const QPointF mark(m_picker->m_saturation * (width() - 1),
                           (1 - m_picker->m_value) * (height() - 1));
        painter.setBrush(Qt::NoBrush);
        // A wide black ring under a thinner white one stays visible on both light and dark
        // colours.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(mark, 7, 7);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(mark, 7, 7);
    }
    void mousePressEvent(QMouseEvent *event) override { pick(event); }
    void mouseMoveEvent(QMouseEvent *event) override { pick(event); }

private:
    void pick(QMouseEvent *event)
    {
        // Tests buttons() and not button(), since a move event names no single button. This makes
        // a press and a drag with the left button work alike.
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // The last pixel of each side is the full value.
        const QPointF at = event->position();
        // A drag goes on sending positions after the pointer has left the widget, so both are
        // clamped: x -20 gives saturation 0 and y 299 or more gives value 0.
        m_picker->pickSaturationValue(std::clamp(at.x() / (width() - 1), 0.0, 1.0),
                                      std::clamp(1 - at.y() / (height() - 1), 0.0, 1.0));
    }

    // The parent widget, so it outlives this one. The colour is read from it at each paint and no
    // copy is kept here.
    ColorPickerView *m_picker;
};

// A vertical slider of the hue (0 at the top) or of the alpha (opaque at the top).
class ColorPickerView::Slider final : public QWidget
{
public:
    enum class Kind { hue, alpha };

    Slider(Kind kind, ColorPickerView *picker) : QWidget(picker), m_kind(kind), m_picker(picker)
    {
        setObjectName(kind == Kind::hue ? QStringLiteral("colorPicker.hue")
                                        : QStringLiteral("colorPicker.alpha"));
        setFixedSize(kSliderWidth, kAreaSize);
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Where the handle is, from 0 (top) to 1 (bottom).
    double position() const
    {
        // A hue of 90 is a quarter of the way down. The alpha is inverted, so 255 is at the top.
        if (m_kind == Kind::hue)
            return m_picker->m_hue / 360.0;
        return 1 - channelOf(m_picker->m_color, ColorChannel::alpha) / 255.0;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect bar = rect().adjusted(4, 0, -4, 0);
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        if (m_kind == Kind::hue) {
            // Stops 60 degrees apart are enough, since between them just one RGB channel changes,
            // and in a straight line. The factor keeps the last hue slightly under a full turn.
            for (int step = 0; step <= 6; ++step)
                gradient.setColorAt(step / 6.0, QColor::fromHsvF(step / 6.0f * 0.9999f, 1, 1));
        } else {
            drawCheckerboard(painter, bar);
            const QColor colour = opaque(m_picker->m_color);
            // The same colour with no alpha, so the bar fades into the checkerboard without
            // changing its tint.
            QColor clear = colour;
            clear.setAlpha(0);
            gradient.setColorAt(0, colour);
            gradient.setColorAt(1, clear);
        }
        painter.fillRect(bar, gradient);

        // The centre is held between 2 and 297 on the 300 pixel bar, so that the handle stays in
        // view at both ends.
        const int y = std::clamp(rounded(position() * height()), 2, height() - 3);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRoundedRect(QRectF(0.5, y - 2.5, width() - 1, 5), 2, 2);
    }
    void mousePressEvent(QMouseEvent *event) override { pick(event); }
    void mouseMoveEvent(QMouseEvent *event) override { pick(event); }

private:
    void pick(QMouseEvent *event)
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // On the 300 pixel bar, y 75 is a hue of 90. For the alpha, y 0 gives 255 and y 299 gives
        // 0, which needs the division by height less one.
        const double y = event->position().y();
        // The hue goes round (its bottom is its top again); the alpha's last pixel is clear.
        if (m_kind == Kind::hue)
            m_picker->pickHue(std::clamp(y / height(), 0.0, 1.0) * 360.0);
        else
            m_picker->pickAlpha(rounded((1 - std::clamp(y / (height() - 1), 0.0, 1.0)) * 255));
    }

    Kind m_kind;
    ColorPickerView *m_picker;
};

ColorPickerView::ColorPickerView(bool enableAlpha, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorPicker"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_area = new Area(this);
    row->addWidget(m_area);
    row->addSpacing(kSliderGap);
    m_hueSlider = new Slider(Slider::Kind::hue, this);
    row->addWidget(m_hueSlider);
    // Without alpha there is no such slider, which is why the other methods test m_alphaSlider
    // before they update it.
    if (enableAlpha) {
        row->addSpacing(kSliderGap);
        m_alphaSlider = new Slider(Slider::Kind::alpha, this);
        row->addWidget(m_alphaSlider);
    }
    row->addSpacing(kValuesGap);

    auto *values = new QWidget(this);
    values->setFixedSize(kValuesWidth, kAreaSize);
    auto *column = new QVBoxLayout(values);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto valueLabel = [values, column](const QString &name) {
        auto *label = new QLabel(values);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        theme::setTextStyle(label, theme::TextStyle::bodyMedium);
        column->addWidget(label);
        return label;
    };
    m_rgb = valueLabel(QStringLiteral("colorPicker.rgb"));
    m_hsv = valueLabel(QStringLiteral("colorPicker.hsv"));
    m_hsl = valueLabel(QStringLiteral("colorPicker.hsl"));
    column->addStretch();
    row->addWidget(values);
    // Fills the labels now, because setColor returns early when it is given the colour already
    // held and would leave them empty.
    showValues();
}

ColorPickerView::~ColorPickerView() = default;

void ColorPickerView::setColor(Argb color)
{
    // Reading the same colour back would replace the held hue, saturation and value with ones
    // rounded to eight bits per channel.
    if (color == m_color)
        return;
    m_color = color;
    const QColor shown = QColor::fromRgba(color);
    const float shownValue = shown.valueF();
    const float shownSaturation = shown.hsvSaturationF();
    const float shownHue = shown.hsvHueF();
    // Black has no saturation and grey no hue: keep the ones held.
    if (shownValue > 0)
        m_saturation = shownSaturation;
    if (shownValue > 0 && shownSaturation > 0 && shownHue >= 0)
        m_hue = shownHue * 360.0;
    // Unlike hue and saturation, the value is defined for black and grey too, so it is taken
    // without a test.
    m_value = shownValue;
    showValues();
    update();
    m_area->update();
    m_hueSlider->update();
    if (m_alphaSlider)
        m_alphaSlider->update();
}

void ColorPickerView::pickSaturationValue(double saturation, double value)
{
    m_saturation = saturation;
    m_value = value;
    commitPicked();
}

void ColorPickerView::pickHue(double hue)
{
    // 360 is 0 again; keep the handle at the bottom.
    m_hue = std::clamp(hue, 0.0, 359.99);
    commitPicked();
}

void ColorPickerView::pickAlpha(int alpha)
{
    // Written into m_color first, because commitPicked takes the alpha byte from there and only
    // the other three from the held HSV.
    m_color = withChannel(m_color, ColorChannel::alpha, alpha);
    commitPicked();
}

void ColorPickerView::commitPicked()
{
    // The colour is computed from the held HSV and never the other way round here, so dragging the
    // value down to black and up again brings back the same hue.
    const QColor picked =
        QColor::fromHsvF(float(m_hue / 360.0), float(m_saturation), float(m_value));
    // The picked colour is opaque, so its alpha is masked off and the held one kept: 0x80123456
    // with pure red picked becomes 0x80FF0000.
    m_color = (m_color & 0xFF000000u) | (picked.rgb() & 0x00FFFFFFu);
    showValues();
    m_area->update();
    m_hueSlider->update();
    if (m_alphaSlider)
        m_alphaSlider->update();
    // Called last, when the held colour, the labels and the pending repaints already agree.
    if (m_onChanged)
        controls::callGuarded("the colour picker's change callback", [&] { m_onChanged(m_color); });
}

void ColorPickerView::showValues()
{
    // The largest hue held, 359.99, rounds to 360 and is shown as 0.
    const int hue = rounded(m_hue) % 360;
    // HSL from the held HSV, so a grey keeps the hue it was picked with.
    const double lightness = m_value * (1 - m_saturation / 2);
    // At lightness 0 or 1 the divisor would be zero, so black and white show no saturation. With
    // saturation 0.5 and value 0.8 the lightness is 0.6 and the result 0.2 / 0.4, or 50%.
    const double hslSaturation = (lightness <= 0 || lightness >= 1)
                                     ? 0.0
                                     : (m_value - lightness) / std::min(lightness, 1 - lightness);
    m_rgb->setText(QStringLiteral("RGB  %1, %2, %3")
                       .arg(channelOf(m_color, ColorChannel::red))
                       .arg(channelOf(m_color, ColorChannel::green))
                       .arg(channelOf(m_color, ColorChannel::blue)));
    // The percent signs that no digit follows are not placeholders, so arg leaves them in the
    // text.
    m_hsv->setText(QStringLiteral("HSV  %1°, %2%, %3%")
                       .arg(hue)
                       .arg(rounded(m_saturation * 100))
                       .arg(rounded(m_value * 100)));
    m_hsl->setText(QStringLiteral("HSL  %1°, %2%, %3%")
                       .arg(hue)
                       .arg(rounded(hslSaturation * 100))
                       .arg(rounded(lightness * 100)));
}

ManualRgba::ManualRgba(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("manualRgba"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kManualMargin, kManualMargin, kManualMargin, kManualMargin);
    row->setSpacing(kFieldGap);
    row->addStretch();
    const auto addField = [this, row](ColorChannel channel, const QString &label,
                                      const QString &name) {
        auto *field = new PropertyField(this);
        field->setObjectName(QStringLiteral("manualRgba.") + name);
        field->setLabel(label);
        field->setFixedWidth(kFieldWidth);
        field->setOnChanged([this, channel](const QString &text) {
            // m_color is left as it is here. It changes when the owner hands the result back
            // through setColor, as ColorSelectDialog does in setChosen.
            const Argb changed = withChannelText(m_color, channel, text);
            if (m_onChanged)
                m_onChanged(changed);
        });
        row->addWidget(field);
        return field;
    };
    m_red = addField(ColorChannel::red, QStringLiteral("Red"), QStringLiteral("red"));
    m_green = addField(ColorChannel::green, QStringLiteral("Green"), QStringLiteral("green"));
    m_blue = addField(ColorChannel::blue, QStringLiteral("Blue"), QStringLiteral("blue"));
    m_alpha = addField(ColorChannel::alpha, QStringLiteral("Alpha"), QStringLiteral("alpha"));
    setColor(m_color);
}

void ManualRgba::setColor(Argb color)
{
    // There is no early return for an unchanged colour as in the picker, since a field may still
    // show typed text that differs from its channel.
    m_color = color;
    for (const ColorChannel channel :
         {ColorChannel::red, ColorChannel::green, ColorChannel::blue, ColorChannel::alpha}) {
        PropertyField *shown = field(channel);
        const QString text = QString::number(channelOf(color, channel));
        if (shown->value() != text) {
            shown->setValue(text);
        } else if (shown->text() != text && !shown->input()->hasFocus()) {
            // A commit that gave the channel it already had ("300" on a red of 44): the field
            // keeps its typing unless told the value anew.
            shown->setValue(std::nullopt);
            shown->setValue(text);
        }
    }
}

PropertyField *ManualRgba::field(ColorChannel channel) const
{
    switch (channel) {
    case ColorChannel::red:
        return m_red;
    case ColorChannel::green:
        return m_green;
    case ColorChannel::blue:
        return m_blue;
    case ColorChannel::alpha:
        return m_alpha;
    }
    // Reached only by a value outside the four enumerators.
    return m_alpha;
}

ColorSelectDialog::ColorSelectDialog(Argb initialColor, bool enableAlpha, OnClose onClose,
                                     QWidget *parent)
    : DialogCard(parent), m_color(initialColor), m_onClose(std::move(onClose))
{
    const QString prefix = QStringLiteral("dialog.colorSelect");
    setObjectName(prefix);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, kActionsInset, kActionsInset);
    column->setSpacing(0);

    // The channel fields lie over the empty lower part of the picker's values column.
    auto *content = new QWidget(this);
    content->setObjectName(prefix + QStringLiteral(".content"));
    content->setFixedHeight(kContentHeight);
    // Both widgets go into the same grid cell, which lets them overlap; the alignments keep one at
    // the top and the other at the bottom right.
    auto *stack = new QGridLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    m_picker = new ColorPickerView(enableAlpha, content);
    m_picker->setColor(initialColor);
    stack->addWidget(m_picker, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    m_manual = new ManualRgba(content);
    m_manual->setColor(initialColor);
    stack->addWidget(m_manual, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    auto *contentRow = new QHBoxLayout;
    // The outer column already leaves kActionsInset on the right, so it is taken off here and the
    // content ends up 24 from both sides.
    contentRow->setContentsMargins(24, 20, 24 - kActionsInset, 16);
    contentRow->addWidget(content);
    column->addLayout(contentRow);

    QPushButton *cancel =
        controls::themedButton(QStringLiteral("Cancel"), prefix + QStringLiteral(".cancel"),
                               theme::ButtonVariant::text, this);
    QPushButton *choose = m_choose =
        controls::themedButton(QStringLiteral("Choose"), prefix + QStringLiteral(".choose"),
                               theme::ButtonVariant::raised, this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(choose);
    column->addLayout(buttons);

    // The picker's own changes are passed to the fields only. Typed ones go through setChosen,
    // because the picker has to follow them and the fields have to show the wrapped number.
    m_picker->setOnChanged([this](Argb color) {
        m_color = color;
        m_manual->setColor(color);
    });
    m_manual->setOnChanged([this](Argb color) { setChosen(color); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(std::nullopt); });
    connect(choose, &QPushButton::clicked, this, [this] { close(m_color); });
    // After the fields' own filters, so this one sees Return first.
    for (const ColorChannel channel :
         {ColorChannel::red, ColorChannel::green, ColorChannel::blue, ColorChannel::alpha})
        m_manual->field(channel)->input()->installEventFilter(this);
}

bool ColorSelectDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Return in a channel field commits the typing and chooses the colour in one go; other events
    // are left to the base class.
    if (event->type() != QEvent::KeyPress)
        return DialogCard::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool commits = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    auto *input = qobject_cast<QLineEdit *>(watched);
    // Enter on the number pad carries the keypad modifier, so that one is ignored. Return with
    // Shift, Control or another modifier is not taken.
    if (!commits || !input || (key->modifiers() & ~Qt::KeypadModifier))
        return DialogCard::eventFilter(watched, event);
    // The field commits as the focus leaves it; "Choose" then closes with that colour.
    giveFocusBack(input);
    // The commit has gone through withChannelText and setChosen into m_color by now. click() emits
    // clicked at once and closes with that value, so clicking first would return the colour from
    // before the typing.
    m_choose->click();
    // Stops the key here, so it does not reach the field's own filters or the line edit as well.
    return true;
}

void ColorSelectDialog::setChosen(Argb color)
{
    m_color = color;
    // Calls no change callback, so this does not come back through the picker's handler.
    m_picker->setColor(color);
    m_manual->setColor(color);
}

void ColorSelectDialog::close(std::optional<Argb> result)
{
    if (m_closed)
        return;
    // Set before the callback runs, so a second click or a call made from within the callback
    // returns above and the result is given once.
    m_closed = true;
    if (m_onClose)
        controls::callGuarded("closing the colour dialog", [&] { m_onClose(result); });
}

QFuture<std::optional<Argb>> showColorSelectDialog(DialogHost *host, Argb initialColor,
                                                   bool enableAlpha)
{
    // Both arguments are captured by value, so the builder does not depend on this call's
    // parameters still existing. An empty result means that the dialog was cancelled.
    return showDialogCard<Argb>(host, [initialColor, enableAlpha](auto onClose) {
        return new ColorSelectDialog(initialColor, enableAlpha, std::move(onClose));
    });
}

} // namespace tavrel
