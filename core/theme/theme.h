#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QApplication;
class QPainter;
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
    // Rules and outlines between parts of a screen (decoration, not a control's boundary).
    QColor divider;
    // Text in the primary or secondary hue (text and outlined buttons, links): the swatches'
    // light shades, which read on the surface and on the background alike.
    QColor primaryText;
    QColor secondaryText;
    // Hints, suffixes and placeholders: dimmer than the text, still readable.
    QColor hint;
    // The boundary of a control the user must find: fields, unticked boxes and radios.
    QColor outline;
    // The primary hue where a control's state or boundary must show on the surface and on the
    // background alike: ticked boxes, chosen radios, pressed toggles, outlined buttons.
    QColor primaryControl;
    // The line around the slide on the editor's scaffold (the background colour): it marks the
    // slide's extent whatever colour the slide has.
    QColor slideEdge;
};

const ColorRoles &colors();

// The type scale the screens use (sizes in pixels of the 2021 Material scale).
enum class TextStyle {
    bodySmall,     // 12
    bodyMedium,    // 14, the application font
    bodyLarge,     // 16
    titleMedium,   // 16, medium weight
    headlineSmall, // 24
    displayLarge,  // 57
};

inline constexpr const char *kFontFamily = "Poppins";

// The font of a text style; pixelSize > 0 overrides the style's size (a field's text is the large
// body style at 14).
QFont font(TextStyle style, int pixelSize = 0);

// Text colours by role; normal is the palette's text colour (onSurface).
enum class TextColor {
    normal,
    primary,
    secondary,
    hint,
    error,
};

// The dynamic properties the style sheet reads a widget's text style and colour from. Under an
// application style sheet a font or palette set on a widget after it was polished is undone at
// the next polish (a new parent, a variant change): the look goes through the sheet instead.
inline constexpr const char *kTextStyleProperty = "textStyle";
inline constexpr const char *kTextColorProperty = "textColor";

void setTextStyle(QWidget *widget, TextStyle style, TextColor color = TextColor::normal);
void setTextColor(QWidget *widget, TextColor color);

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

// A checkable tool button drawn as a toggle: framed in the primary hue while on, so its state
// shows at a glance (Fusion's sunken look barely differs from off on the dark surface).
inline constexpr const char *kToggleProperty = "toggle";
void setToggleLook(QAbstractButton *button);

// A text or outlined button that lies over a photo stands on the surface colour, so that its
// label reads whatever the photo's colours.
inline constexpr const char *kOnPhotoProperty = "onPhoto";
void setOnPhotoLook(QAbstractButton *button);

// A line edit with this property set to "none" draws neither frame nor background: it sits
// inside a box that draws its own outline.
inline constexpr const char *kFieldFrameProperty = "fieldFrame";

// For a widget that paints itself: the style's focus ring around it while it holds the focus
// (drawn, as for the style's own controls, once the keyboard has moved the focus).
void paintFocusRing(QPainter &painter, const QWidget *widget);

// The Poppins faces: the two the start screen draws with (regular, and medium for its buttons),
// or all of them.
enum class FontFaces { startScreen, all };

// Registers the vendored Poppins faces (each once per process); false when a face failed to load.
bool registerFonts(FontFaces faces = FontFaces::all);

QString styleSheet();

// Fusion, the dark palette, the Poppins application font and the style sheet. Sets no
// application display name: Qt would append it to every window title. The program starts with
// the start screen's faces, which register faster, and registers the rest after its first frame.
void applyTheme(QApplication &app, FontFaces faces = FontFaces::all);

} // namespace tavrel::theme
