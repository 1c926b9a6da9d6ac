/*
 * Builds the editor's three bars and turns clicks on them into callbacks of a shared view model
 * type. In each bar apply() stores the model and sets checked, enabled and icon state from it; a
 * click only reports, and the bar shows the new choice once the next apply() brings it. Callbacks
 * are copied before they are called, because they may bring an apply() that replaces the stored
 * model. Text being typed is stored before a bar's own action runs, after which the top and bottom
 * bars give the focus back.
 */
#include "app/screens/editor/toolbars/slide_editor_toolbars.h"

#include "app/controls/guarded_call.h"
#include "app/screens/editor/toolbars/preset_selector.h"
#include "app/shortcut_activators/global_shortcuts.h"
#include "app/shortcut_activators/shortcut_owner.h"
#include "core/theme/geometry.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace tavrel {

namespace {

constexpr int kMargin = 8;
constexpr int kToolButtonSize = 48;
constexpr int kToolIconSize = 24;
constexpr int kUndoButtonSize = 40;
constexpr int kTrioPartSize = 32;
constexpr int kTrioPartIconSize = 20;
constexpr int kUnderGap = 400;
constexpr int kUnderHeight = 48;
constexpr int kGridIconSize = 18;
constexpr int kZoomIconSize = 20;
constexpr int kZoomGap = 12;
constexpr int kBottomEndGap = 100;

// The trio's parts as whole sets: clicking the trio tool asks for all of them, any other tool for
// none, and pressed() tests for the full set.
constexpr TrioToolSelection kNoTrioParts{false, false, false};
constexpr TrioToolSelection kAllTrioParts{true, true, true};

// Qt fills a child widget with its Window colour only when autoFillBackground is set, so both are
// needed. The palette is changed as a copy, which leaves its other colours as they were.
void paintSurface(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, theme::colors().surface);
    widget->setPalette(palette);
}

// Plain in the on-surface colour, pressed in the primary colour.
QIcon toggleIcon(const QPixmap &off, const QPixmap &on)
{
    QIcon icon;
    // A checkable button picks the On pixmap while it is checked, so setting the checked state is
    // enough to change the colour. Qt derives the disabled look from these same pixmaps.
    icon.addPixmap(off, QIcon::Normal, QIcon::Off);
    icon.addPixmap(on, QIcon::Normal, QIcon::On);
    return icon;
}

QIcon toggleIcon(IconGlyph glyph, int size)
{
    return toggleIcon(iconPixmap(glyph, theme::colors().onSurface, size),
                      iconPixmap(glyph, theme::colors().primary, size));
}

// A portrait over two short bars.
QPixmap trioPixmap(const QColor &color)
{
    constexpr int kBarBox = 4;
    const QPixmap portrait = iconPixmap(icons::portrait, color, kToolIconSize);
    const QPixmap bar = iconPixmap(icons::maximize, color, kToolIconSize);
    // The pixmap takes the portrait's pixel ratio, so the glyphs are not scaled when drawn. Its
    // logical size is 24 by 32, which at a ratio of 2 makes 48 by 64 pixels.
    const qreal ratio = portrait.devicePixelRatio();
    QPixmap pixmap(QSize(kToolIconSize, kToolIconSize + 2 * kBarBox) * ratio);
    // Set before the painter is opened, so that all coordinates below are logical ones.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(0, 0, portrait);
    // The glyph's bar lies near the top of its square: each box shows that strip.
    for (int i = 0; i < 2; ++i) {
        const int top = kToolIconSize + i * kBarBox;
        painter.save();
        painter.setClipRect(QRect(0, top, kToolIconSize, kBarBox));
        // Drawn 2 above its box, so the clip shows rows 2 to 5 of the glyph. The first box starts
        // at 24 with the glyph at 22, the second at 28 with the glyph at 26.
        painter.drawPixmap(0, top - 2, bar);
        painter.restore();
    }
    return pixmap;
}

// Buttons side by side inside one outline.
QFrame *toggleGroup(const QString &name, const std::vector<QToolButton *> &buttons, QWidget *parent)
{
    auto *group = new QFrame(parent);
    group->setObjectName(name);
    QColor outline = theme::colors().onSurface;
    outline.setAlphaF(0.12f);
    group->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgba(%2, %3, %4, %5); "
                                        "border-radius: 4px; }")
                             .arg(name)
                             .arg(outline.red())
                             .arg(outline.green())
                             .arg(outline.blue())
                             .arg(outline.alpha()));
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    for (QToolButton *button : buttons) {
        // The buttons arrive as children of the toolbar; from here on the group owns them and
        // deletes them with itself.
        button->setParent(group);
        row->addWidget(button);
    }
    return group;
}

QToolButton *iconButton(const QString &name, IconGlyph glyph, const QString &tooltip, int size,
                        int iconSize, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    // One plain icon and no On state, as these buttons act once and do not stay pressed.
    button->setIcon(iconOf(glyph, theme::colors().onSurface, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(size, size);
    button->setToolTip(tooltip);
    return button;
}

// Every apply() goes through all the buttons, mostly with unchanged values; a widget that already
// reports the wanted state is left alone.
void setEnabledIfChanged(QWidget *widget, bool enabled)
{
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

// For states that come from the model: setChecked() would emit toggled, which listeners could not
// tell from a change by the user.
void setCheckedQuietly(QAbstractButton *button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

} // namespace

// ---- top bar ----

SlideEditorTopToolbar::SlideEditorTopToolbar(std::function<void()> onReturnFocus, QWidget *parent)
    : QWidget(parent), m_onReturnFocus(std::move(onReturnFocus))
{
    setObjectName(QStringLiteral("editor.toolbar"));
    // The height comes from the shared geometry constants; the margins below are taken out of it.
    setFixedHeight(geometry::kEditorToolbarHeight);
    paintSurface(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(0);

    m_addSlide = new QPushButton(QStringLiteral("Slide"), this);
    m_addSlide->setObjectName(QStringLiteral("editor.toolbar.addSlide"));
    m_addSlide->setIcon(iconOf(icons::addBox, theme::colors().onPrimary, 18));
    // Keeps Enter from pressing the button if the bar ever sits in a dialog.
    m_addSlide->setAutoDefault(false);
    // Here and on every tool: reached by Tab, while a click leaves the focus in the canvas.
    m_addSlide->setFocusPolicy(Qt::TabFocus);
    theme::setButtonVariant(m_addSlide, theme::ButtonVariant::raised);
    connect(m_addSlide, &QPushButton::clicked, this, [this] {
        // Taken before run(), since storing the typed text may already bring an apply() that
        // replaces m_params. The click thus uses the callback that was set when it happened.
        const auto onAdd = m_params.onAddSlide;
        run("add slide", [&] {
            if (onAdd)
                onAdd();
        });
    });
    row->addWidget(m_addSlide);
    row->addSpacing(64);

    row->addWidget(
        toggleGroup(QStringLiteral("editor.toolbar.pointerGroup"),
                    {makeTool(SlideEditorTool::pointer, toggleIcon(icons::mouse, kToolIconSize),
                              QStringLiteral("Select items"))},
                    this));
    row->addSpacing(16);
    row->addWidget(toggleGroup(
        QStringLiteral("editor.toolbar.insertGroup"),
        {makeTool(SlideEditorTool::text, toggleIcon(icons::title, kToolIconSize),
                  QStringLiteral("Insert text")),
         makeTool(SlideEditorTool::image, toggleIcon(icons::photo, kToolIconSize),
                  QStringLiteral("Insert images")),
         makeTool(SlideEditorTool::circle, toggleIcon(icons::circleOutlined, kToolIconSize),
                  QStringLiteral("Insert circle")),
         makeTool(SlideEditorTool::square, toggleIcon(icons::square, kToolIconSize),
                  QStringLiteral("Insert square"))},
        this));
    row->addSpacing(16);
    // Kept in a variable because makeTool() sets a square icon, while this one is two bars higher.
    QToolButton *trio = makeTool(
        SlideEditorTool::trio,
        toggleIcon(trioPixmap(theme::colors().onSurface), trioPixmap(theme::colors().primary)),
        QStringLiteral("Insert trio"));
    // Must match the 24 by 32 of trioPixmap(), whose two bars add 4 each; a square size would
    // shrink the picture.
    trio->setIconSize(QSize(kToolIconSize, kToolIconSize + 8));
    row->addWidget(toggleGroup(QStringLiteral("editor.toolbar.trioGroup"), {trio}, this));
    row->addSpacing(16);
    row->addWidget(
        toggleGroup(QStringLiteral("editor.toolbar.containerGroup"),
                    {makeTool(SlideEditorTool::container, toggleIcon(icons::margin, kToolIconSize),
                              QStringLiteral("Insert Auto Layout Container"))},
                    this));
    row->addStretch(1);

    // Undo and redo are not checkable and stay out of m_tools, so apply() enables each by its own
    // callback.
    m_undo = iconButton(QStringLiteral("editor.toolbar.undo"), icons::undo, QStringLiteral("Undo"),
                        kUndoButtonSize, kToolIconSize, this);
    m_redo = iconButton(QStringLiteral("editor.toolbar.redo"), icons::redo, QStringLiteral("Redo"),
                        kUndoButtonSize, kToolIconSize, this);
    connect(m_undo, &QToolButton::clicked, this, [this] {
        const auto onUndo = m_params.onUndo;
        run("undo", [&] {
            if (onUndo)
                onUndo();
        });
    });
    connect(m_redo, &QToolButton::clicked, this, [this] {
        const auto onRedo = m_params.onRedo;
        run("redo", [&] {
            if (onRedo)
                onRedo();
        });
    });
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    row->addSpacing(16);
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("editor.toolbar.divider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    QPalette dividerPalette = divider->palette();
    // A plain frame line is drawn in the WindowText colour, so that is the role to change.
    dividerPalette.setColor(QPalette::WindowText, theme::colors().divider);
    divider->setPalette(dividerPalette);
    row->addWidget(divider);
    row->addSpacing(16);

    // The selector gets its own copy of the focus callback and calls it itself; its actions do not
    // pass through run().
    m_presets = new PresetSelector(m_onReturnFocus, this);
    row->addWidget(m_presets);

    // Comes last, as apply() touches every button made above and the selector. With no callbacks
    // set, the buttons start disabled until the screen supplies a real model.
    apply({});
}

// Makes a tool button and registers it in m_tools, where apply() and toolButton() find it. A tool
// may be made only once: emplace() would keep the first button, and a second would never be
// updated.
QToolButton *SlideEditorTopToolbar::makeTool(SlideEditorTool tool, const QIcon &icon,
                                             const QString &tooltip)
{
    const std::string name(valueName(tool));
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("editor.tool.") + QString::fromStdString(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setIcon(icon);
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    button->setFixedSize(kToolButtonSize, kToolButtonSize);
    button->setToolTip(tooltip);
    connect(button, &QToolButton::clicked, this, [this, button, tool] {
        // Pressed follows the chosen tool only: a click on the pressed one keeps it pressed.
        setCheckedQuietly(button, m_params.selectedTool == tool);
        // Qt has already toggled the button when clicked arrives, hence the reset above. With the
        // pointer chosen, a click on text checks text, the reset unchecks it, and apply() checks
        // it again once the model names text.
        const TrioToolSelection parts =
            tool == SlideEditorTool::trio ? kAllTrioParts : kNoTrioParts;
        const auto onSelected = m_params.onToolSelected;
        run("select tool", [&] {
            if (onSelected)
                onSelected(tool, parts);
        });
    });
    m_tools.emplace(tool, button);
    return button;
}

// The common path of the bar's own clicks: guard the call, store typed text, act, then return the
// focus. The action is captured by reference, so it must be run before this returns.
void SlideEditorTopToolbar::run(const char *what, const std::function<void()> &action)
{
    // A local copy, so that the call after the action does not read a member which the action may
    // have destroyed along with the bar.
    const auto returnFocus = m_onReturnFocus;
    controls::callGuarded(what, [&] {
        // A click takes no focus (the buttons take it by Tab only): a text being typed is
        // stored before they act, on the slide or element it was typed for.
        runWithTypingStored(typingIn(this), action, screenShortcutOwner(this));
        if (returnFocus)
            returnFocus();
    });
}

void SlideEditorTopToolbar::apply(SlideEditorToolbarViewModel params)
{
    m_params = std::move(params);
    const bool slideSelected = !m_params.selectedSlideId.empty();
    // Needs no selected slide, unlike the tools and undo, so that a first slide can be added to an
    // empty show.
    setEnabledIfChanged(m_addSlide, bool(m_params.onAddSlide));
    for (const auto &[tool, button] : m_tools) {
        // At most one tool shows as pressed, since each button is compared with the single chosen
        // tool.
        setCheckedQuietly(button, m_params.selectedTool == tool);
        setEnabledIfChanged(button, slideSelected && bool(m_params.onToolSelected));
    }
    setEnabledIfChanged(m_undo, slideSelected && bool(m_params.onUndo));
    setEnabledIfChanged(m_redo, slideSelected && bool(m_params.onRedo));

    // The selector takes a smaller model of its own. Its callbacks are handed on unwrapped,
    // because it guards the calls and returns the focus itself.
    PresetSelectorViewModel presets;
    presets.canCombine = m_params.canCombinePreset;
    presets.selectedPresetId = m_params.selectedPresetId;
    presets.presets = m_params.presets;
    presets.onPresetSelected = m_params.onPresetSelected;
    presets.onCombinePresets = m_params.onCombinePresets;
    m_presets->apply(std::move(presets));
}

QToolButton *SlideEditorTopToolbar::toolButton(SlideEditorTool tool) const
{
    // Gives null for a tool that makeTool() was not called for, so callers must check.
    const auto found = m_tools.find(tool);
    return found == m_tools.end() ? nullptr : found->second;
}

// ---- under bar ----

SlideEditorUnderToolbar::SlideEditorUnderToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.underToolbar"));
    setFixedHeight(kUnderHeight);
    paintSurface(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A fixed gap, so the parts keep their distance from the left edge at any width; the stretch
    // at the end takes up the rest.
    row->addSpacing(kUnderGap);

    // Sets no focus policy, as apply() chooses it for the part buttons from the selected tool.
    const auto part = [this](const char *name, IconGlyph glyph, const QString &tooltip,
                             Part which) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("editor.trio.") + QLatin1String(name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(toggleIcon(glyph, kTrioPartIconSize));
        button->setIconSize(QSize(kTrioPartIconSize, kTrioPartIconSize));
        button->setFixedSize(kTrioPartSize, kTrioPartSize);
        button->setToolTip(tooltip);
        connect(button, &QToolButton::clicked, this, [this, which] { pressed(which); });
        return button;
    };
    m_headshot =
        part("headshot", icons::portrait, QStringLiteral("Insert headshot"), Part::headshot);
    m_actor =
        part("actor", icons::theaterComedy, QStringLiteral("Insert Artist's name"), Part::actor);
    m_track = part("track", icons::tram, QStringLiteral("Insert Track name"), Part::track);
    row->addWidget(
        toggleGroup(QStringLiteral("editor.trio.group"), {m_headshot, m_actor, m_track}, this), 0,
        Qt::AlignVCenter);
    row->addStretch(1);
    apply({});
}

// Works out the new set of parts and reports it with the trio tool. While all parts are chosen,
// the first press narrows the set to the pressed part; other presses toggle one part. Pressing
// actor on a full set gives actor alone, then pressing track gives actor and track. If the set is
// full again later, pressing actor takes only actor away.
void SlideEditorUnderToolbar::pressed(Part part)
{
    // A copy of the choice at the moment of the click: next and the buttons' states both derive
    // from it, even if storing typed text brings an apply() before the callback runs.
    const TrioToolSelection current = m_params.selectedTrioTool;
    TrioToolSelection next;
    // m_touched is set only here, so toggling an incomplete set does not use up the narrowing
    // press.
    if (current == kAllTrioParts && !m_touched) {
        next = kNoTrioParts;
        m_touched = true;
        switch (part) {
        case Part::headshot:
            next.headshot = true;
            break;
        case Part::actor:
            next.actor = true;
            break;
        case Part::track:
            next.track = true;
            break;
        }
    } else {
        // Switching off the last part is allowed and reports a set with no parts.
        next = current;
        switch (part) {
        case Part::headshot:
            next.headshot = !next.headshot;
            break;
        case Part::actor:
            next.actor = !next.actor;
            break;
        case Part::track:
            next.track = !next.track;
            break;
        }
    }
    // Pressed follows the choice the store holds, not Qt's own toggling.
    setCheckedQuietly(m_headshot, current.headshot);
    setCheckedQuietly(m_actor, current.actor);
    setCheckedQuietly(m_track, current.track);
    const auto onSelected = m_params.onToolSelected;
    controls::callGuarded("trio parts", [&] {
        // Unlike the other bars this one has no focus callback, so nothing follows the action.
        runWithTypingStored(typingIn(this), [&] {
            if (onSelected)
                onSelected(SlideEditorTool::trio, next);
        });
    });
}

void SlideEditorUnderToolbar::apply(SlideEditorToolbarViewModel params)
{
    m_params = std::move(params);
    setCheckedQuietly(m_headshot, m_params.selectedTrioTool.headshot);
    setCheckedQuietly(m_actor, m_params.selectedTrioTool.actor);
    setCheckedQuietly(m_track, m_params.selectedTrioTool.track);
    // Depends on the callback alone, not on a selected slide as the tools in the top bar do.
    const bool enabled = bool(m_params.onToolSelected);
    // The strip lies out of sight above the canvas unless the trio tool is chosen: Tab must not
    // stop on its parts then.
    const Qt::FocusPolicy focus =
        m_params.selectedTool == SlideEditorTool::trio ? Qt::TabFocus : Qt::NoFocus;
    for (QToolButton *button : {m_headshot, m_actor, m_track}) {
        setEnabledIfChanged(button, enabled);
        // Compared first, so that an apply() which changes no tool leaves the buttons' focus
        // settings untouched.
        if (button->focusPolicy() != focus)
            button->setFocusPolicy(focus);
    }
}

// The names are those used in the object names after "editor.trio."; another name gives null.
QToolButton *SlideEditorUnderToolbar::partButton(const char *part) const
{
    const QString name = QLatin1String(part);
    if (name == QLatin1String("headshot"))
        return m_headshot;
    if (name == QLatin1String("actor"))
        return m_actor;
    if (name == QLatin1String("track"))
        return m_track;
    return nullptr;
}

// ---- bottom bar ----

PressIcon::PressIcon(int iconSize, QWidget *parent) : QLabel(parent)
{
    setFixedSize(iconSize, iconSize);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void PressIcon::setGlyph(const char *name, const QPixmap &pixmap)
{
    // The name stands for the picture: an equal name skips the pixmap, so a different picture
    // needs a different name. At the first call the property is unset and reads as empty, so the
    // pixmap is taken.
    if (property("icon").toString() == QLatin1String(name))
        return;
    setProperty("icon", QLatin1String(name));
    setPixmap(pixmap);
}

// An icon without a callback is disabled, and Qt sends no mouse presses to a disabled widget.
void PressIcon::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    setEnabledIfChanged(this, bool(m_onPressed));
}

void PressIcon::mousePressEvent(QMouseEvent *event)
{
    // Accepted for every button, so that a right click on the icon does not go on to the bar
    // behind it.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Acts on the press, not the release. The copy matters because the action may bring an
    // apply(), which binds a new function to this icon while the old one is still running.
    const auto onPressed = m_onPressed;
    if (onPressed)
        controls::callGuarded("tool bar icon", onPressed);
}

SlideEditorBottomToolbar::SlideEditorBottomToolbar(std::function<void()> onReturnFocus,
                                                   QWidget *parent)
    : QWidget(parent), m_onReturnFocus(std::move(onReturnFocus))
{
    setObjectName(QStringLiteral("editor.bottomToolbar"));
    setFixedHeight(geometry::kBottomBarHeight);
    paintSurface(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);

    // Gets no glyph here: it depends on whether the grid is shown, so the apply() at the end of
    // the constructor sets it.
    m_grid = makeIcon("editor.grid", kGridIconSize, QStringLiteral("Show/Hide grid"));
    row->addWidget(m_grid, 0, Qt::AlignVCenter);
    row->addSpacing(16);

    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("editor.zoom.percent"));
    m_percent->setTextFormat(Qt::PlainText);
    theme::setTextStyle(m_percent, theme::TextStyle::bodySmall);
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    row->addSpacing(kZoomGap);
    m_zoomIn = makeIcon("editor.zoom.in", kZoomIconSize, QStringLiteral("Zoom in"));
    // The zoom and fit pictures never change, so they are set once here and apply() only binds
    // their callbacks.
    m_zoomIn->setGlyph("zoomIn",
                       iconPixmap(icons::zoomIn, theme::colors().onSurface, kZoomIconSize));
    row->addWidget(m_zoomIn, 0, Qt::AlignVCenter);
    row->addSpacing(kZoomGap);
    m_zoomOut = makeIcon("editor.zoom.out", kZoomIconSize, QStringLiteral("Zoom out"));
    m_zoomOut->setGlyph("zoomOut",
                        iconPixmap(icons::zoomOut, theme::colors().onSurface, kZoomIconSize));
    row->addWidget(m_zoomOut, 0, Qt::AlignVCenter);
    row->addSpacing(kZoomGap);
    m_fit = makeIcon("editor.zoom.fit", kZoomIconSize, QStringLiteral("Fit to window"));
    m_fit->setGlyph("fitScreen",
                    iconPixmap(icons::fitScreen, theme::colors().onSurface, kZoomIconSize));
    row->addWidget(m_fit, 0, Qt::AlignVCenter);
    row->addSpacing(kBottomEndGap);
    apply({});
}

PressIcon *SlideEditorBottomToolbar::makeIcon(const char *name, int size, const QString &tooltip)
{
    auto *icon = new PressIcon(size, this);
    icon->setObjectName(QLatin1String(name));
    icon->setToolTip(tooltip);
    return icon;
}

// The same order as in the top bar: typed text is stored, the action runs, then the focus returns
// through a local copy of the callback.
void SlideEditorBottomToolbar::run(const char *what, const std::function<void()> &action)
{
    const auto returnFocus = m_onReturnFocus;
    controls::callGuarded(what, [&] {
        runWithTypingStored(typingIn(this), action, screenShortcutOwner(this));
        if (returnFocus)
            returnFocus();
    });
}

void SlideEditorBottomToolbar::apply(SlideEditorToolbarViewModel params)
{
    m_params = std::move(params);
    // The icon shows what a press will do: while the grid is visible it is the one for switching
    // it off. setGlyph() skips the work if the state is unchanged.
    if (m_params.showGrid)
        m_grid->setGlyph("gridOff",
                         iconPixmap(icons::gridOff, theme::colors().onSurface, kGridIconSize));
    else
        m_grid->setGlyph("gridOn",
                         iconPixmap(icons::gridOn, theme::colors().onSurface, kGridIconSize));
    m_percent->setText(QString::number(m_params.zoomPercent) + QLatin1Char('%'));

    // Wraps a callback in run() and gives it to the icon. The pointer in what is kept for later
    // presses, so it must be a string literal or live as long.
    const auto bind = [this](PressIcon *icon, const char *what,
                             const std::function<void()> &callback) {
        // An empty callback must stay an empty function: wrapped in a lambda it would count as
        // set, and setOnPressed() would leave a dead icon enabled.
        icon->setOnPressed(
            callback ? std::function<void()>([this, what, callback] { run(what, callback); })
                     : std::function<void()>());
    };
    bind(m_grid, "toggle grid", m_params.onToggleGrid);
    bind(m_zoomIn, "zoom in", m_params.onZoomIn);
    bind(m_zoomOut, "zoom out", m_params.onZoomOut);
    bind(m_fit, "fit to window", m_params.onFitToWindow);
}

} // namespace tavrel
