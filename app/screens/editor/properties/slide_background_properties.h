#pragma once

#include "core/models/color_model.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavrel {

class ColorSelector;
class FilePanels;

// What the background part of the slide properties shows and whom it tells. An absent callback
// disables its control.
struct SlideBackgroundPropertiesViewModel
{
    // The picture's name as the user chose it, without folder and extension; "" when none.
    std::string backgroundFileName;
    // None: no slide; the swatch shows white.
    std::optional<Argb> backgroundColor;
    // The slide has one before it.
    bool previousAvailable = false;
    bool usePreviousBackground = false;
    std::function<void(bool)> onUsePreviousBackgroundChanged;
    std::function<void(const std::filesystem::path &)> onBackgroundFileChosen;
    std::function<void(Argb)> onBackgroundColorChanged;
    std::function<void()> onClearBackgroundImage;
};

// The slide's background: the picture's name with "Choose" and "Clear", the colour swatch
// (without alpha) and "Same as previous". While the slide shows the previous background the
// picture and colour controls are disabled and their texts greyed. "Choose" asks for a picture
// with the open panel. Object name "drawer.slide.background"; its parts ".fileName", ".choose",
// ".clear", ".colorLabel", ".color", ".usePreviousLabel", ".usePrevious".
class SlideBackgroundProperties final : public QWidget
{
public:
    // panels: the open panel "Choose" uses (null: "Choose" is disabled); must outlive this.
    explicit SlideBackgroundProperties(FilePanels *panels, QWidget *parent = nullptr);
    ~SlideBackgroundProperties() override;

    void apply(SlideBackgroundPropertiesViewModel params);
    const SlideBackgroundPropertiesViewModel &params() const { return m_params; }

private:
    void choosePicture();

    FilePanels *m_panels;
    SlideBackgroundPropertiesViewModel m_params;
    QLabel *m_fileName = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_colorLabel = nullptr;
    ColorSelector *m_color = nullptr;
    QLabel *m_usePreviousLabel = nullptr;
    QCheckBox *m_usePrevious = nullptr;
};

} // namespace tavrel
