#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/models/color_model.h"
#include "core/models/font_model.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLayout;

namespace tavrel {

class ColorSelector;
class PropertyField;

// What the text card shows: the common style of the selected texts (none where they differ)
// and where its edits go.
struct TextStylePropertiesViewModel
{
    std::optional<std::string> fontFamily;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italics;
    std::optional<bool> underline;
    std::optional<TextAlign> alignment;
    std::optional<Argb> color;
    std::optional<Argb> shadowColor;
    std::optional<double> shadowXOffset;
    std::optional<double> shadowYOffset;
    std::optional<double> shadowBlurRadius;
    // The open show's fonts, offered before the built-in families.
    std::vector<FontModel> requiredFonts;

    std::function<void(const std::string &family)> onFontFamilyChanged;
    std::function<void(const QString &text)> onFontSizeChanged;
    // The pressed toggle inverted, the other two as shown (none where the texts differ).
    std::function<void(std::optional<bool> bold, std::optional<bool> italics,
                       std::optional<bool> underline)>
        onFontStyleChanged;
    std::function<void(Argb)> onColorChanged;
    std::function<void(TextAlign)> onAlignmentChanged;
    std::function<void()> onGoToFontSetup;
    std::function<void(const QString &text)> onShadowXOffsetChanged;
    std::function<void(const QString &text)> onShadowYOffsetChanged;
    std::function<void(const QString &text)> onShadowBlurRadiusChanged;
    std::function<void(Argb)> onShadowColorChanged;
};

// Font family and size, bold, italic and underline, text colour, alignment, the link to the
// show's font setup and the text shadow. Object names start with "drawer.text.": "font",
// "size", "bold", "italics", "underline", "color", "align.<left|center|right|justify>",
// "importFont", "shadowPanel", "shadowX", "shadowY", "blurRadius", "shadowColor".
class TextStyleProperties final : public QWidget
{
public:
    explicit TextStyleProperties(QWidget *parent = nullptr);
    ~TextStyleProperties() override;

    void apply(TextStylePropertiesViewModel params);
    const TextStylePropertiesViewModel &params() const { return m_params; }

private:
    QLayout *buildFontRow();
    QLayout *buildStyleRow();
    QLayout *buildAlignRow();
    QWidget *buildShadowPanel();
    void showViewModel();
    void setFontEntries(const QStringList &families);
    void toggleStyle(int which);

    TextStylePropertiesViewModel m_params;
    QStringList m_fontEntries;
    QComboBox *m_font = nullptr;
    PropertyField *m_size = nullptr;
    std::array<QAbstractButton *, 3> m_styleToggles{};
    std::array<QAbstractButton *, 4> m_alignToggles{};
    ColorSelector *m_color = nullptr;
    PropertyField *m_shadowX = nullptr;
    PropertyField *m_shadowY = nullptr;
    PropertyField *m_blurRadius = nullptr;
    ColorSelector *m_shadowColor = nullptr;
};

} // namespace tavrel
