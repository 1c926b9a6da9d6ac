#pragma once

#include "app/services/dialog_card.h"
#include "core/models/color_model.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tavrel {

class DialogHost;
class PropertyField;

// One 8-bit channel of an ARGB colour, by its shift in the 32-bit value.
enum class ColorChannel {
    alpha = 24,
    red = 16,
    green = 8,
    blue = 0,
};

// The colour with one channel set from a typed text: the text is read as a whole decimal
// number (anything else, the empty text included, counts as 0) and only its lowest 8 bits are
// kept, so 300 gives 44 and -1 gives 255. The other channels stay as in color.
Argb withChannelText(Argb color, ColorChannel channel, const QString &text);

// The colour picker: a saturation and value area 300 by 300 with a hue slider beside it, an
// alpha slider only when asked for, and the colour's values in RGB, HSV and HSL. It keeps the hue
// of a colour that has none (grey, black), so dragging the value down and up again does not
// lose it. Reports only what the user moves. Object name "colorPicker"; its parts ".area",
// ".hue", ".alpha", ".rgb", ".hsv", ".hsl".
class ColorPickerView final : public QWidget
{
public:
    using OnChanged = std::function<void(Argb color)>;

    explicit ColorPickerView(bool enableAlpha, QWidget *parent = nullptr);
    ~ColorPickerView() override;

    void setColor(Argb color);
    Argb color() const { return m_color; }
    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }

    // Hue in degrees [0, 360), saturation and value in [0, 1], as the picker holds them.
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

private:
    class Area;
    class Slider;
    friend class Area;
    friend class Slider;

    void pickSaturationValue(double saturation, double value);
    void pickHue(double hue);
    void pickAlpha(int alpha);
    // Takes the colour of the held hue, saturation, value and alpha, and reports it.
    void commitPicked();
    void showValues();

    Argb m_color = 0xFFFFFFFF;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 1;
    OnChanged m_onChanged;
    Area *m_area = nullptr;
    Slider *m_hueSlider = nullptr;
    Slider *m_alphaSlider = nullptr;
    QLabel *m_rgb = nullptr;
    QLabel *m_hsv = nullptr;
    QLabel *m_hsl = nullptr;
};

// The four channel fields under the picker, right aligned: "Red", "Green", "Blue" and "Alpha",
// each showing its channel (0 to 255) and, when it loses the focus, reporting the colour with
// that channel read from its text (withChannelText). Object name "manualRgba"; the fields
// ".red", ".green", ".blue", ".alpha".
class ManualRgba final : public QWidget
{
public:
    using OnChanged = std::function<void(Argb color)>;

    explicit ManualRgba(QWidget *parent = nullptr);

    void setColor(Argb color);
    Argb color() const { return m_color; }
    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }

    PropertyField *field(ColorChannel channel) const;

private:
    Argb m_color = 0xFFFFFFFF;
    OnChanged m_onChanged;
    PropertyField *m_red = nullptr;
    PropertyField *m_green = nullptr;
    PropertyField *m_blue = nullptr;
    PropertyField *m_alpha = nullptr;
};

// The one colour chooser: the picker with the channel fields at its bottom right, "Cancel"
// (closes with no colour) and "Choose" (closes with the colour being chosen). Return in a channel
// field commits it and presses "Choose". No title. Named
// "dialog.colorSelect"; its parts ".picker" (the ColorPickerView), ".manual" (the ManualRgba),
// ".cancel", ".choose".
class ColorSelectDialog final : public DialogCard
{
    Q_OBJECT

public:
    using OnClose = std::function<void(std::optional<Argb>)>;

    ColorSelectDialog(Argb initialColor, bool enableAlpha, OnClose onClose,
                      QWidget *parent = nullptr);

    // The barrier or Escape closed it.
    void dismiss() { close(std::nullopt); }
    Argb color() const { return m_color; }

    ColorPickerView *picker() const { return m_picker; }
    ManualRgba *manual() const { return m_manual; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setChosen(Argb color);
    void close(std::optional<Argb> result);

    Argb m_color;
    OnClose m_onClose;
    bool m_closed = false;
    ColorPickerView *m_picker = nullptr;
    ManualRgba *m_manual = nullptr;
    QPushButton *m_choose = nullptr;
};

// Shows the dialog on the host; the future finishes with the chosen colour, or with none when
// it was cancelled or dismissed by a press beside it (or when there is no host).
QFuture<std::optional<Argb>> showColorSelectDialog(DialogHost *host, Argb initialColor,
                                                   bool enableAlpha);

} // namespace tavrel
