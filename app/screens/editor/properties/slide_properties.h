#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "core/models/color_model.h"
#include "core/slides/slide_model.h"

#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QToolButton;

namespace tavrel {

class FilePanels;
class PropertyField;
class SlideBackgroundProperties;

// What the slide properties show, all from the selected slide: with none selected the values
// are absent and the flags false. An absent callback disables its controls.
struct SlidePropertiesViewModel
{
    std::optional<std::string> name;
    // The slide has one before it.
    bool previousAvailable = false;
    std::optional<Argb> backgroundColor;
    // The picture's name as the user chose it, without folder and extension; "" when none.
    std::string backgroundFileName;
    // Seconds.
    std::optional<double> holdTime;
    bool usePreviousBackground = false;
    // The name and hold time travel as the field's text, a chosen picture as a file, the
    // colour as a colour and "same as previous" as a flag.
    std::function<void(SlideProperty, const ElementPropertyValue &)> onPropertyChanged;
    std::function<void()> onDeleteSlide;
    std::function<void()> onDuplicateSlide;
    std::function<void()> onClearBackgroundImage;
};

// The values of the parameters for the selected slide (null: none selected); the callbacks are
// the caller's.
SlidePropertiesViewModel slidePropertiesValues(const SlideModel *selected);

// The hold time as the field shows it: one decimal place, halves rounded up (5 shows as "5.0",
// 2.25 as "2.3").
QString formatHoldTime(double seconds);

// The drawer's content while it shows the slide rather than elements: a scrolling column of the
// cards "Details" (the name), "Background" (SlideBackgroundProperties), "Timing" (the hold time)
// and "Edit" (duplicate and delete), 8 apart. Object name "drawer.slide"; the name field
// ".name", the hold time field ".holdTime", the buttons ".duplicate" and ".delete", the cards
// ".details", ".backgroundCard", ".timing", ".edit".
class SlideProperties final : public QScrollArea
{
public:
    // panels: the open panel of the background's "Choose" (null: disabled); must outlive this.
    explicit SlideProperties(FilePanels *panels, QWidget *parent = nullptr);
    ~SlideProperties() override;

    void apply(SlidePropertiesViewModel params);
    const SlidePropertiesViewModel &params() const { return m_params; }

    PropertyField *nameField() const { return m_name; }
    PropertyField *holdTimeField() const { return m_holdTime; }
    SlideBackgroundProperties *background() const { return m_background; }

private:
    void report(SlideProperty property, const ElementPropertyValue &value);

    SlidePropertiesViewModel m_params;
    PropertyField *m_name = nullptr;
    SlideBackgroundProperties *m_background = nullptr;
    PropertyField *m_holdTime = nullptr;
    QToolButton *m_duplicate = nullptr;
    QToolButton *m_delete = nullptr;
};

} // namespace tavrel
