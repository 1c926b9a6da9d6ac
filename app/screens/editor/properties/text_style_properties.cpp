/*
 * Edits the text style of the selection: font family and size, bold, italic and underline, colour,
 * alignment and shadow. The constructor builds the rows, after which apply() stores a view model
 * and showViewModel() sets the controls from it. Handlers look up their callback in m_params when
 * the user acts. A click flips a toggle by itself, so the toggle handlers call showViewModel()
 * after reporting, to bring back what m_params says. The font box depends on m_fontEntries, which
 * holds the same families in the same order as its rows.
 */
#include "app/screens/editor/properties/text_style_properties.h"

#include "app/controls/color/color_selector.h"
#include "app/controls/expanding_panel.h"
#include "app/controls/guarded_call.h"
#include "app/controls/input_filters.h"
#include "app/controls/property_field.h"
#include "app/screens/editor/properties/decimal_text.h"
#include "app/screens/editor/properties/element_property_helpers.h"
#include "app/screens/editor/properties/eliding_combo_box.h"
#include "core/font-loading/built_in_fonts.h"
#include "core/rendering/text_layout.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kTextSideSpace = 8;
constexpr int kSizeFieldWidth = 48;
constexpr int kToggleSide = 24;
constexpr int kToggleIcon = 18;
constexpr int kBlurFieldWidth = 72;
constexpr Argb kBlack = 0xFF000000;

// The index is shared: entry i belongs to alignGlyphs[i] and m_alignToggles[i], so a change of
// order here has to be made to the glyphs as well.
constexpr TextAlign kAlignments[4] = {TextAlign::left, TextAlign::center, TextAlign::right,
                                      TextAlign::justify};

QString styleNameOf(const char *part)
{
    return QStringLiteral("drawer.text.") + QLatin1String(part);
}

// Being checkable, the button has already changed its state when clicked arrives; the handlers
// have to set it back from the view model.
QToolButton *toggle(IconGlyph glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(kToggleSide, kToggleSide);
    button->setIcon(toggleIconOf(glyph, theme::colors().onSurface, theme::colors().primaryControl,
                                 kToggleIcon));
    theme::setToggleLook(button);
    button->setIconSize(QSize(kToggleIcon, kToggleIcon));
    // A press takes the focus, so a value being typed is committed before the toggle acts.
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

// Keeps "no common value" apart from zero: 0 becomes text, an absent value stays absent and leaves
// the field to its placeholder.
std::optional<QString> decimalOrMixed(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return shortestDecimalText(*value);
}

// Callers pass lambdas that capture locals by reference, so the call has to be finished before
// this returns; it must not be queued for later.
void guarded(const char *what, const std::function<void()> &call)
{
    controls::callGuarded(what, call);
}

} // namespace

TextStyleProperties::TextStyleProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("textStyleProperties"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kTextSideSpace, 0, kTextSideSpace, 0);
    column->setSpacing(0);
    column->addLayout(buildFontRow());
    column->addLayout(buildStyleRow());
    column->addSpacing(4);
    column->addLayout(buildAlignRow());
    column->addWidget(buildShadowPanel());
    // Comes after the four build functions because showViewModel() uses the controls they create
    // without null checks.
    apply({});
}

// The font family and the size.
QLayout *TextStyleProperties::buildFontRow()
{
    auto *fontRow = new QHBoxLayout;
    fontRow->setSpacing(16);
    // A long family is cut with an ellipsis, and the wheel over the closed box scrolls the
    // drawer instead of setting a font on every selected text.
    m_font = new ElidingComboBox(this);
    m_font->setObjectName(styleNameOf("font"));
    m_font->setFocusPolicy(Qt::ClickFocus);
    // Together with the minimum length below, this bases the box's preferred width on four
    // characters instead of the longest family, so a long font name does not widen the drawer.
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(4);
    // activated is emitted for the user's choice and not for setCurrentIndex(), so showing a
    // family does not report one. Choosing the family already shown reports it again, which lets
    // the user confirm it.
    QObject::connect(m_font, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_fontEntries.size())
            return;
        // Copied out before the callback, which may lead to apply() and so replace m_fontEntries.
        const std::string family = m_fontEntries.at(index).toStdString();
        guarded("the font dropdown", [&] {
            if (m_params.onFontFamilyChanged)
                m_params.onFontFamilyChanged(family);
        });
    });
    fontRow->addWidget(m_font, 1, Qt::AlignVCenter);
    m_size = new PropertyField(this);
    m_size->setObjectName(styleNameOf("size"));
    m_size->setFixedWidth(kSizeFieldWidth);
    // The second filter removes any point the first lets through, since sizes are whole numbers
    // here: an edited "1.2" becomes "12".
    m_size->setInputFilters({digitsOnlyFilter(), [](const QString &, const QString &edited) {
                                 return QString(edited).remove(QLatin1Char('.'));
                             }});
    // Not wrapped in guarded(), unlike the colour handlers, because PropertyField guards its own
    // callback.
    m_size->setOnChanged([this](const QString &text) {
        if (m_params.onFontSizeChanged)
            m_params.onFontSizeChanged(text);
    });
    fontRow->addWidget(m_size, 0, Qt::AlignVCenter);
    return fontRow;
}

// Bold, italic, underline and the text colour.
QLayout *TextStyleProperties::buildStyleRow()
{
    auto *styleRow = new QHBoxLayout;
    styleRow->setSpacing(0);
    const IconGlyph styleGlyphs[3] = {icons::formatBold, icons::formatItalic,
                                      icons::formatUnderlined};
    const char *styleNames[3] = {"bold", "italics", "underline"};
    for (int i = 0; i < 3; ++i) {
        m_styleToggles[i] = toggle(styleGlyphs[i], styleNameOf(styleNames[i]), this);
        // i is captured by value: the handler runs long after the loop has ended. 0 is bold, 1
        // italic and 2 underline, the order toggleStyle() expects.
        QObject::connect(m_styleToggles[i], &QAbstractButton::clicked, this,
                         [this, i] { toggleStyle(i); });
        styleRow->addWidget(m_styleToggles[i]);
        styleRow->addStretch(1);
    }
    m_color = new ColorSelector(this);
    m_color->setObjectName(styleNameOf("color"));
    m_color->setToolTip(QStringLiteral("Choose text color"));
    m_color->setEnableAlpha(true);
    m_color->setOnChanged([this](Argb color) {
        guarded("the text colour", [&] {
            if (m_params.onColorChanged)
                m_params.onColorChanged(color);
        });
    });
    styleRow->addWidget(m_color);
    return styleRow;
}

// The four alignments and the link to the show's fonts.
QLayout *TextStyleProperties::buildAlignRow()
{
    auto *alignRow = new QHBoxLayout;
    alignRow->setSpacing(0);
    const IconGlyph alignGlyphs[4] = {icons::formatAlignLeft, icons::formatAlignCenter,
                                      icons::formatAlignRight, icons::formatAlignJustify};
    for (int i = 0; i < 4; ++i) {
        // Named from the alignment itself rather than from the index, giving for example
        // "drawer.text.align.left". The default branch stands for justify, the one remaining entry
        // of kAlignments.
        const QString name = styleNameOf("align.") + QLatin1String([&] {
                                 switch (kAlignments[i]) {
                                 case TextAlign::left:
                                     return "left";
                                 case TextAlign::center:
                                     return "center";
                                 case TextAlign::right:
                                     return "right";
                                 default:
                                     return "justify";
                                 }
                             }());
        m_alignToggles[i] = toggle(alignGlyphs[i], name, this);
        QObject::connect(m_alignToggles[i], &QAbstractButton::clicked, this, [this, i] {
            // The callback may delete this widget; the pointer then turns null and showViewModel()
            // is skipped.
            const QPointer<TextStyleProperties> self(this);
            guarded("an alignment toggle", [&] {
                if (m_params.onAlignmentChanged)
                    m_params.onAlignmentChanged(kAlignments[i]);
            });
            // The toggles show the stored alignment, whatever the click did to them.
            if (self)
                showViewModel();
        });
        alignRow->addWidget(m_alignToggles[i]);
        alignRow->addStretch(1);
    }
    auto *importFont = new QPushButton(QStringLiteral("Import Font"), this);
    importFont->setObjectName(styleNameOf("importFont"));
    // In a dialog a push button is auto-default, and Enter could press it; this keeps Enter in a
    // field from opening the font setup.
    importFont->setAutoDefault(false);
    importFont->setFocusPolicy(Qt::ClickFocus);
    importFont->setFixedSize(100, 24);
    theme::setButtonVariant(importFont, theme::ButtonVariant::text);
    theme::setTextStyle(importFont, theme::TextStyle::bodySmall, theme::TextColor::secondary);
    QObject::connect(importFont, &QPushButton::clicked, this, [this] {
        guarded("Import Font", [&] {
            if (m_params.onGoToFontSetup)
                m_params.onGoToFontSetup();
        });
    });
    alignRow->addWidget(importFont);
    return alignRow;
}

// The shadow's offsets, blur and colour, folded away under its title.
QWidget *TextStyleProperties::buildShadowPanel()
{
    auto *shadow = new ExpandingPanel(this);
    shadow->setObjectName(styleNameOf("shadowPanel"));
    shadow->setTitle(QStringLiteral("Text Shadow"));
    auto *shadowBody = new QWidget;
    auto *shadowColumn = new QVBoxLayout(shadowBody);
    shadowColumn->setContentsMargins(0, 0, 0, 0);
    shadowColumn->setSpacing(0);
    auto *offsets = new QHBoxLayout;
    offsets->setSpacing(8);
    // Builds one shadow field. cb names a member of the view model rather than a function, so one
    // helper serves three callbacks.
    auto decimalField =
        [&](const char *name, const QString &label,
            std::function<void(const QString &)> TextStylePropertiesViewModel::*cb) {
            auto *field = new PropertyField(shadowBody);
            field->setObjectName(styleNameOf(name));
            field->setLabel(label);
            // These show decimals ("2.0"): a second point is refused, so typing after "5.0" never
            // runs the digits together.
            field->setInputFilters({oneDecimalPointFilter()});
            // A mixed value shows 0 without it being a value of its own to commit.
            field->input()->setPlaceholderText(QStringLiteral("0"));
            // cb is captured by value because it is a parameter of the helper, which has returned
            // by then. It is resolved against m_params at each edit and so finds the callback of
            // the latest apply().
            field->setOnChanged([this, cb](const QString &text) {
                if (m_params.*cb)
                    (m_params.*cb)(text);
            });
            return field;
        };
    m_shadowX = decimalField("shadowX", QStringLiteral("X Offset"),
                             &TextStylePropertiesViewModel::onShadowXOffsetChanged);
    m_shadowY = decimalField("shadowY", QStringLiteral("Y Offset"),
                             &TextStylePropertiesViewModel::onShadowYOffsetChanged);
    offsets->addWidget(m_shadowX, 1);
    offsets->addWidget(m_shadowY, 1);
    shadowColumn->addLayout(offsets);
    shadowColumn->addSpacing(8);
    auto *blurRow = new QHBoxLayout;
    blurRow->setSpacing(0);
    m_blurRadius = decimalField("blurRadius", QStringLiteral("Blur Radius"),
                                &TextStylePropertiesViewModel::onShadowBlurRadiusChanged);
    m_blurRadius->setFixedWidth(kBlurFieldWidth);
    blurRow->addWidget(m_blurRadius, 0, Qt::AlignTop);
    blurRow->addStretch(1);
    m_shadowColor = new ColorSelector(shadowBody);
    m_shadowColor->setObjectName(styleNameOf("shadowColor"));
    m_shadowColor->setToolTip(QStringLiteral("Choose shadow color"));
    m_shadowColor->setEnableAlpha(true);
    m_shadowColor->setOnChanged([this](Argb color) {
        guarded("the shadow colour", [&] {
            if (m_params.onShadowColorChanged)
                m_params.onShadowColorChanged(color);
        });
    });
    blurRow->addWidget(m_shadowColor, 0, Qt::AlignTop);
    shadowColumn->addLayout(blurRow);
    shadow->setChild(shadowBody);
    return shadow;
}

TextStyleProperties::~TextStyleProperties() = default;

// Rebuilds the font box so that row n shows m_fontEntries[n]; the activated handler and
// showViewModel() both translate between the two by index.
void TextStyleProperties::setFontEntries(const QStringList &families)
{
    // showViewModel() calls this on every apply and every toggle click. Without the early return
    // the box would be emptied and its fonts resolved again each time.
    if (families == m_fontEntries)
        return;
    m_fontEntries = families;
    // Clearing and refilling changes the current index, and Qt selects the first row added to an
    // empty box. The signals stay blocked meanwhile, and showViewModel() sets the right row
    // afterwards.
    const QSignalBlocker blocker(m_font);
    m_font->clear();
    for (const QString &family : families) {
        m_font->addItem(family);
        // Each entry is set in the face the slides draw it in.
        QFont font = theme::font(theme::TextStyle::bodySmall);
        font.setFamilies({resolveFontFamily(family.toStdString())});
        m_font->setItemData(m_font->count() - 1, font, Qt::FontRole);
    }
}

// Reports all three flags, with only the clicked one changed. The others go out as stored, so a
// style that is mixed stays absent instead of being forced on or off.
void TextStyleProperties::toggleStyle(int which)
{
    std::array<std::optional<bool>, 3> flags = {m_params.bold, m_params.italics,
                                                m_params.underline};
    // Mixed counts as off, so a click turns the style on. With bold mixed, italics true and
    // underline false, clicking bold reports true, true, false.
    flags[which] = !flags[which].value_or(false);
    // The callback may delete this widget, in which case showViewModel() must not run.
    const QPointer<TextStyleProperties> self(this);
    guarded("a text style toggle", [&] {
        if (m_params.onFontStyleChanged)
            m_params.onFontStyleChanged(flags[0], flags[1], flags[2]);
    });
    // The toggles show the stored style, whatever the click did to them.
    if (self)
        showViewModel();
}

void TextStyleProperties::apply(TextStylePropertiesViewModel params)
{
    m_params = std::move(params);
    showViewModel();
}

// Sets the controls from m_params without changing it, so it can be called at any time to undo
// what a click did to a toggle.
void TextStyleProperties::showViewModel()
{
    // The show's required fonts come first, then the built-in ones: with two required fonts the
    // first built-in family is row 2. A family in both lists gets two rows, and indexOf() below
    // picks the first.
    QStringList families;
    for (const FontModel &font : m_params.requiredFonts)
        families.append(QString::fromStdString(font.familyName));
    families.append(builtInFontFamilies());
    // Must come before the index is looked up, which is only meaningful for the new list.
    setFontEntries(families);
    {
        const QSignalBlocker blocker(m_font);
        // Becomes -1, no row selected, both when the family is mixed and when it is not in the
        // list; a family the box does not know is not replaced by another.
        const int index =
            m_params.fontFamily
                ? int(m_fontEntries.indexOf(QString::fromStdString(*m_params.fontFamily)))
                : -1;
        if (m_font->currentIndex() != index)
            m_font->setCurrentIndex(index);
    }
    m_size->setValue(m_params.fontSize
                         ? std::optional<QString>(property_numbers::wholeNumber(m_params.fontSize))
                         : std::nullopt);

    const std::optional<bool> styles[3] = {m_params.bold, m_params.italics, m_params.underline};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker blocker(m_styleToggles[i]);
        // Mixed looks the same as off, which matches toggleStyle(), where a click on either turns
        // the style on.
        m_styleToggles[i]->setChecked(styles[i].value_or(false));
    }
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker blocker(m_alignToggles[i]);
        // The entries of kAlignments differ, so at most one toggle is checked; if none matches,
        // all four are off.
        m_alignToggles[i]->setChecked(m_params.alignment == kAlignments[i]);
    }
    // Without a common colour the swatch shows black, while m_params keeps the colour absent.
    m_color->setColor(m_params.color.value_or(kBlack));
    m_shadowColor->setColor(m_params.shadowColor.value_or(kBlack));
    m_shadowX->setValue(decimalOrMixed(m_params.shadowXOffset));
    m_shadowY->setValue(decimalOrMixed(m_params.shadowYOffset));
    m_blurRadius->setValue(decimalOrMixed(m_params.shadowBlurRadius));
}

} // namespace tavrel
