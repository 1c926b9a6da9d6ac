#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QApplication;
class QWidget;

namespace tavrel::theme {

// The colour roles of the dark scheme: orange primary, blue-accent secondary.
struct ColorRoles
{
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    QColor error;
    QColor onError;
};

const ColorRoles &colors();

// The type scale the screens use (sizes in pixels of the 2021 Material scale).
enum class TextStyle {
    bodySmall,     // 12
    bodyMedium,    // 14, the application font
    bodyLarge,     // 16
    titleMedium,   // 16, medium weight
    headlineSmall, // 24
};

inline constexpr const char *kFontFamily = "Poppins";

// The font of a text style; pixelSize > 0 overrides the style's size (a field's text is the large
// body style at 14).
QFont font(TextStyle style, int pixelSize = 0);

// Sets the widget's font to the style and, when color is valid, its text colour.
void setTextStyle(QWidget *widget, TextStyle style, const QColor &color = QColor());
void setTextColor(QWidget *widget, const QColor &color);

enum class ButtonVariant {
    raised,
    outlined,
    text,
};

// The dynamic property the style sheet chooses a button's look by.
inline constexpr const char *kVariantProperty = "variant";

// Sets the variant and polishes the button again, as the style sheet reads the property only on
// polish.
void setButtonVariant(QAbstractButton *button, ButtonVariant variant);

// Registers the vendored Poppins faces (once per process); false when a face failed to load.
bool registerFonts();

QString styleSheet();

// Fusion, the dark palette, the Poppins application font and the style sheet. Sets no
// application display name: Qt would append it to every window title.
void applyTheme(QApplication &app);

} // namespace tavrel::theme
