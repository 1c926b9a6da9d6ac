/*
 * Gives the application its dark look. applyTheme loads the fonts, then installs the style, the
 * palette, the default font and the style sheet, with colours taken from colors(). Single widgets
 * are varied afterwards by the setters, which store a named property on the widget and polish it
 * again so that the matching rule of the sheet takes effect. The property names and values in the
 * setters must therefore match the selectors in styleSheet and textStyleRules. The code keeps its
 * state in function statics and belongs on the UI thread.
 */
#include "core/theme/theme.h"

#include "core/theme/contrast.h"
#include "core/theme/theme_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <array>
#include <iterator>
#include <optional>

// Defined by the resource object; naming it links the object wherever this file is.
int qInitResources_tavrel_fonts();

namespace tavrel::theme {

namespace {

// Orange 500 and its lighter and darker shades for hover and press.
const QColor kOrange400(0xFF, 0xA7, 0x26);
// The pressed fill of raised buttons; the lighter shade above is their hover fill.
const QColor kOrange600(0xFB, 0x8C, 0x00);

// The start screen's faces first.
const char *const kFontFiles[] = {
    ":/tavrel/fonts/Poppins-Regular.ttf", ":/tavrel/fonts/Poppins-Medium.ttf",
    ":/tavrel/fonts/Poppins-Italic.ttf",  ":/tavrel/fonts/Poppins-SemiBold.ttf",
    ":/tavrel/fonts/Poppins-Bold.ttf",
};
// Counts from the front of kFontFiles, here Regular and Medium. Reordering that list changes which
// faces the start screen gets.
constexpr std::size_t kStartScreenFontFiles = 2;

// Writes a colour in the form the style sheet reads, with alpha as a whole number up to 255: the
// hint colour becomes rgba(255, 255, 255, 204).
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The colour is taken by value, so the shared role it came from keeps its own alpha.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// The palette serves what the style sheet has no rule for and code that paints with palette
// colours. Both draw on the same roles, so a changed role reaches them together.
QPalette darkPalette()
{
    const ColorRoles &c = colors();
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    QPalette palette;
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::WindowText, c.onBackground);
    palette.setColor(QPalette::Base, c.surface);
    // 115 means 115 % of the brightness, a step just visible between alternating rows.
    palette.setColor(QPalette::AlternateBase, c.surface.lighter(115));
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::PlaceholderText, c.hint);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.onSurface);
    palette.setColor(QPalette::BrightText, c.error);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::Link, c.secondaryText);
    palette.setColor(QPalette::LinkVisited, c.secondaryText);
    palette.setColor(QPalette::ToolTipBase, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::ToolTipText, c.onSurface);
    // The bevel shades are computed from the surface, so they keep their distance when that colour
    // changes.
    palette.setColor(QPalette::Light, c.surface.lighter(150));
    palette.setColor(QPalette::Midlight, c.surface.lighter(125));
    palette.setColor(QPalette::Mid, c.surface.darker(125));
    palette.setColor(QPalette::Dark, c.surface.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        // setColor without a group writes to the active, inactive and disabled groups alike. These
        // disabled entries must follow the general ones above or they would be overwritten.
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, 0.12));
    return palette;
}

} // namespace

// Built on the first call and shared from then on, so the returned reference stays valid while the
// program runs. The roles ending in Text are paler than the fills they are named after, because
// the plain accents are too dim for letters on the greys.
const ColorRoles &colors()
{
    // ColorScheme built from the orange swatch for a dark theme, blue accent as secondary.
    static const ColorRoles roles{
        .primary = QColor(0xFF, 0x98, 0x00),
        .onPrimary = QColor(0x00, 0x00, 0x00),
        .secondary = QColor(0x44, 0x8A, 0xFF),
        .onSecondary = QColor(0xFF, 0xFF, 0xFF),
        .background = QColor(0x61, 0x61, 0x61),
        .onBackground = QColor(0xFF, 0xFF, 0xFF),
        .surface = QColor(0x42, 0x42, 0x42),
        .onSurface = QColor(0xFF, 0xFF, 0xFF),
        // A pale red: red 700 reads at 2:1 on the surface, red 200 below 3:1 on the page grey.
        .error = QColor(0xFF, 0xD6, 0xD9),
        .onError = QColor(0x00, 0x00, 0x00),
        // The dark scheme's divider: white at 12 %.
        .divider = QColor(255, 255, 255, 31),
        // Orange 100 and light blue 100: orange 500 reads at 2.9:1 on the background, blue
        // accent 200 at 1.9:1.
        .primaryText = QColor(0xFF, 0xE0, 0xB2),
        .secondaryText = QColor(0xB3, 0xE5, 0xFC),
        .hint = QColor(255, 255, 255, 204),
        .outline = QColor(255, 255, 255, 153),
        .primaryControl = kOrange400,
        .slideEdge = QColor(0x00, 0x00, 0x00),
    };
    return roles;
}

// A pixelSize above 0 replaces the size only: titleMedium at 20 keeps its Medium weight and its
// spacing of 0.15. Zero or a negative value means the style's own size.
QFont font(TextStyle style, int pixelSize)
{
    QFont result(QString::fromLatin1(kFontFamily));
    int size = 14;
    QFont::Weight weight = QFont::Normal;
    qreal letterSpacing = 0;
    switch (style) {
    case TextStyle::bodySmall:
        size = 12;
        letterSpacing = 0.4;
        break;
    case TextStyle::bodyMedium:
        size = 14;
        letterSpacing = 0.25;
        break;
    case TextStyle::bodyLarge:
        size = 16;
        letterSpacing = 0.5;
        break;
    case TextStyle::titleMedium:
        size = 16;
        weight = QFont::Medium;
        letterSpacing = 0.15;
        break;
    case TextStyle::headlineSmall:
        size = 24;
        break;
    case TextStyle::displayLarge:
        size = 57;
        letterSpacing = -0.25;
        break;
    }
    result.setPixelSize(pixelSize > 0 ? pixelSize : size);
    result.setWeight(weight);
    // Absolute spacing is a distance in pixels, so it does not grow when pixelSize enlarges the
    // text.
    result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

namespace {

// These words are written to the widget property and into the selectors by the same function, so
// setter and sheet cannot drift apart.
const char *textStyleName(TextStyle style)
{
    switch (style) {
    case TextStyle::bodySmall:
        return "bodySmall";
    case TextStyle::bodyMedium:
        return "bodyMedium";
    case TextStyle::bodyLarge:
        return "bodyLarge";
    case TextStyle::titleMedium:
        return "titleMedium";
    case TextStyle::headlineSmall:
        return "headlineSmall";
    case TextStyle::displayLarge:
        return "displayLarge";
    }
    return "bodyMedium";
}

// normal has a name but no rule in textStyleRules. Setting it makes the coloured rules stop
// matching, and the widget returns to its ordinary colour.
const char *textColorName(TextColor color)
{
    switch (color) {
    case TextColor::normal:
        return "normal";
    case TextColor::primary:
        return "primary";
    case TextColor::secondary:
        return "secondary";
    case TextColor::hint:
        return "hint";
    case TextColor::error:
        return "error";
    }
    return "normal";
}

// Sets a property the style sheet selects by; true when it changed.
bool setStyleProperty(QWidget *widget, const char *property, const char *value)
{
    // A widget that never had the property yields an empty string, which differs from the names
    // used here, so the first call counts as a change.
    if (widget->property(property).toString() == QLatin1String(value))
        return false;
    widget->setProperty(property, QString::fromLatin1(value));
    return true;
}

// The sheet reads the properties only on polish.
void repolish(QWidget *widget)
{
    // unpolish must come first, to drop what the old property value had set before the rules are
    // matched again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString textStyleRules()
{
    QString rules;
    for (const TextStyle style :
         {TextStyle::bodySmall, TextStyle::bodyMedium, TextStyle::bodyLarge, TextStyle::titleMedium,
          TextStyle::headlineSmall, TextStyle::displayLarge}) {
        // Size and weight are read back from font(), so a label styled by property and text
        // painted with the QFont agree. Letter spacing is not part of the rule.
        const QFont f = font(style);
        rules += QStringLiteral("*[%1=\"%2\"] { font-size: %3px; font-weight: %4; }\n")
                     .arg(QLatin1String(kTextStyleProperty), QLatin1String(textStyleName(style)))
                     .arg(f.pixelSize())
                     .arg(int(f.weight()));
    }
    const ColorRoles &c = colors();
    const std::pair<TextColor, QColor> textColors[] = {
        {TextColor::primary, c.primaryText},
        {TextColor::secondary, c.secondaryText},
        {TextColor::hint, c.hint},
        {TextColor::error, c.error},
    };
    // The selector starts with *, so it fits a widget of whatever class, as long as the property
    // has this value.
    for (const auto &[role, color] : textColors) {
        rules += QStringLiteral("*[%1=\"%2\"] { color: %3; }\n")
                     .arg(QLatin1String(kTextColorProperty), QLatin1String(textColorName(role)),
                          rgba(color));
    }
    return rules;
}

} // namespace

void setTextStyle(QWidget *widget, TextStyle style, TextColor color)
{
    // Both calls are made before the test; joined directly by || the second would be skipped once
    // the first reported a change. This way one repolish covers both.
    const bool styleChanged = setStyleProperty(widget, kTextStyleProperty, textStyleName(style));
    const bool colorChanged = setStyleProperty(widget, kTextColorProperty, textColorName(color));
    if (styleChanged || colorChanged)
        repolish(widget);
}

// Leaves the text style as it is, for a label that only changes its state, such as to error.
void setTextColor(QWidget *widget, TextColor color)
{
    if (setStyleProperty(widget, kTextColorProperty, textColorName(color)))
        repolish(widget);
}

void setButtonVariant(QAbstractButton *button, ButtonVariant variant)
{
    // raised is also the look of a QPushButton without the property, while a QToolButton gets a
    // variant's look only once it is set.
    const char *name = "raised";
    switch (variant) {
    case ButtonVariant::raised:
        break;
    case ButtonVariant::outlined:
        name = "outlined";
        break;
    case ButtonVariant::text:
        name = "text";
        break;
    }
    if (setStyleProperty(button, kVariantProperty, name))
        repolish(button);
}

// The property is only ever switched on here. The checked look needs a checkable QToolButton,
// because the toggle rules name that class.
void setToggleLook(QAbstractButton *button)
{
    if (setStyleProperty(button, kToggleProperty, "true"))
        repolish(button);
}

// Gives a QPushButton an opaque fill. The onPhoto rules stand after the variant rules and weigh
// the same, so they win over the transparent fill of an outlined or text button while its border
// and text colour stay.
void setOnPhotoLook(QAbstractButton *button)
{
    if (setStyleProperty(button, kOnPhotoProperty, "true"))
        repolish(button);
}

bool registerFonts(FontFaces faces)
{
    // The static runs the resource initialiser once, and it must do so before the first ":/" path
    // below is opened.
    static const int registered = qInitResources_tavrel_fonts();
    Q_UNUSED(registered);
    // Per face: not tried yet, or whether it loaded. The UI thread only.
    static std::array<std::optional<bool>, std::size(kFontFiles)> loaded;
    // A call for the start screen followed by one for all faces loads two and then the other
    // three.
    const std::size_t count = faces == FontFaces::all ? loaded.size() : kStartScreenFontFiles;
    bool all = true;
    for (std::size_t i = 0; i < count; ++i) {
        // A face that failed is remembered as false and not tried again, so later calls report the
        // same failure.
        if (!loaded[i])
            loaded[i] = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFiles[i])) >= 0;
        // The loop goes on after a failure, so one bad face does not keep the others from loading.
        all = *loaded[i] && all;
    }
    return all;
}

QString styleSheet()
{
    const ColorRoles &c = colors();
    const QString primary = rgba(c.primary);
    // The disabled fill and text are the surface's text colour at 12 % and 38 %, as in
    // darkPalette.
    const QString disabledFill = rgba(withAlpha(c.onSurface, 0.12));
    const QString disabledText = rgba(withAlpha(c.onSurface, 0.38));
    const QString outline = rgba(c.primaryControl);
    // Translucent overlays suit the buttons without a fill: whatever lies behind them shows
    // through, tinted.
    const QString hoverOverlay = rgba(withAlpha(c.primary, 0.08));
    const QString pressOverlay = rgba(withAlpha(c.primary, 0.16));
    // Compact density: buttons 28 high with 12 at the sides. Every variant has a 1-pixel border
    // (transparent where it shows none) so that the three are the same size.
    QString sheet = QStringLiteral(R"(
QPushButton, QToolButton[variant="raised"], QToolButton[variant="outlined"],
QToolButton[variant="text"] {
    min-height: 26px;
    padding: 0px 12px;
    border-radius: 4px;
    font-weight: 500;
}
QPushButton, QPushButton[variant="raised"], QToolButton[variant="raised"] {
    background-color: %1;
    color: %2;
    border: 1px solid transparent;
}
QPushButton:hover, QPushButton[variant="raised"]:hover, QToolButton[variant="raised"]:hover {
    background-color: %3;
}
QPushButton:pressed, QPushButton[variant="raised"]:pressed,
QToolButton[variant="raised"]:pressed {
    background-color: %4;
}
QPushButton:disabled, QPushButton[variant="raised"]:disabled,
QToolButton[variant="raised"]:disabled {
    background-color: %5;
    color: %6;
}
QPushButton[variant="outlined"], QToolButton[variant="outlined"] {
    background-color: transparent;
    color: %12;
    border: 1px solid %7;
}
QPushButton[variant="text"], QToolButton[variant="text"] {
    background-color: transparent;
    color: %12;
    border: 1px solid transparent;
}
QPushButton[variant="outlined"]:hover, QToolButton[variant="outlined"]:hover,
QPushButton[variant="text"]:hover, QToolButton[variant="text"]:hover {
    background-color: %8;
}
QPushButton[variant="outlined"]:pressed, QToolButton[variant="outlined"]:pressed,
QPushButton[variant="text"]:pressed, QToolButton[variant="text"]:pressed {
    background-color: %9;
}
QPushButton[variant="outlined"]:disabled, QToolButton[variant="outlined"]:disabled,
QPushButton[variant="text"]:disabled, QToolButton[variant="text"]:disabled {
    background-color: transparent;
    color: %6;
}
QToolButton[toggle="true"] {
    background-color: transparent;
    border: 1px solid transparent;
    border-radius: 4px;
}
QToolButton[toggle="true"]:hover {
    background-color: %8;
}
QToolButton[toggle="true"]:checked {
    background-color: %9;
    border: 1px solid %7;
}
QPushButton[onPhoto="true"] {
    background-color: %13;
}
QPushButton[onPhoto="true"]:hover {
    background-color: %14;
}
QPushButton[onPhoto="true"]:pressed {
    background-color: %15;
}
QLineEdit[%11="none"] {
    background-color: transparent;
    border: none;
    padding: 0px;
}
QToolTip {
    color: %10;
    background-color: #303030;
    border: none;
    padding: 4px 8px;
}
)");
    // The first call fills %1 to %9 and the second %10 to %15, since arg takes the lowest numbers
    // still left. A new placeholder must be added at the end of both the numbering and the list.
    // The photo fills are blended with the surface beforehand, so they are opaque and the picture
    // does not shine through. The text rules are complete already and are joined on after the
    // substitution.
    return sheet
               .arg(primary, rgba(c.onPrimary), rgba(kOrange400), rgba(kOrange600), disabledFill,
                    disabledText, outline, hoverOverlay, pressOverlay)
               .arg(rgba(c.onSurface), QLatin1String(kFieldFrameProperty), rgba(c.primaryText),
                    rgba(c.surface), rgba(composedOver(withAlpha(c.primary, 0.08), c.surface)),
                    rgba(composedOver(withAlpha(c.primary, 0.16), c.surface))) +
           textStyleRules();
}

void applyTheme(QApplication &app, FontFaces faces)
{
    // Comes before the font is set, so that the family is known. The result is not used: without
    // the faces Qt picks a substitute and the program still starts.
    registerFonts(faces);
    // The application takes ownership of the style. The palette follows because changing the style
    // can reset it.
    app.setStyle(new ThemeStyle);
    app.setPalette(darkPalette());
    app.setFont(font(TextStyle::bodyMedium));
    app.setStyleSheet(styleSheet());
}

// For widgets that paint themselves: called from their paint code, it adds the ring the style
// draws for keyboard focus.
void paintFocusRing(QPainter &painter, const QWidget *widget)
{
    if (!widget->hasFocus())
        return;
    QStyleOptionFocusRect ring;
    // Copies the widget's rectangle, state and palette, so the ring runs around the whole widget.
    ring.initFrom(widget);
    // Asking the widget's own style keeps the look of the ring in one place instead of repeating
    // it in each widget.
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &ring, &painter, widget);
}

} // namespace tavrel::theme
