#pragma once

#include "app/view_models/slide_editor_view_model.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <map>

class QPushButton;
class QToolButton;

namespace tavrel {

class PresetSelector;

// The bar across the top of the editor ("editor.toolbar", 72 high, inner margin 8): "Slide"
// (".addSlide"), the tools ("editor.tool." + pointer, text, image, circle, square, trio,
// container) in toggle groups, undo and redo (".undo", ".redo") and the preset selector. The
// tools, undo and redo work only while a slide is selected; a tool button never switches a tool
// off. Every control gives the focus back after its action.
class SlideEditorTopToolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit SlideEditorTopToolbar(std::function<void()> onReturnFocus, QWidget *parent = nullptr);

    void apply(SlideEditorToolbarViewModel params);

    QToolButton *toolButton(SlideEditorTool tool) const;
    PresetSelector *presetSelector() const { return m_presets; }

private:
    QToolButton *makeTool(SlideEditorTool tool, const QIcon &icon, const QString &tooltip);
    // The action, then the focus back; an exception stops at the event loop's edge.
    void run(const char *what, const std::function<void()> &action);

    std::function<void()> m_onReturnFocus;
    SlideEditorToolbarViewModel m_params;
    QPushButton *m_addSlide = nullptr;
    std::map<SlideEditorTool, QToolButton *> m_tools;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    PresetSelector *m_presets = nullptr;
};

// The strip under the top bar while the trio tool is active ("editor.underToolbar"): after a gap
// of 400, the three trio parts ("editor.trio." + headshot, actor, track), each 32 by 32. The first
// press after the trio tool chose all three narrows the choice to that part, once for the bar's
// life; later presses switch single parts on and off. It does not give the focus back.
class SlideEditorUnderToolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit SlideEditorUnderToolbar(QWidget *parent = nullptr);

    void apply(SlideEditorToolbarViewModel params);

    QToolButton *partButton(const char *part) const;
    bool touched() const { return m_touched; }

private:
    enum class Part { headshot, actor, track };
    void pressed(Part part);

    SlideEditorToolbarViewModel m_params;
    bool m_touched = false;
    QToolButton *m_headshot = nullptr;
    QToolButton *m_actor = nullptr;
    QToolButton *m_track = nullptr;
};

// An icon that acts when the pointer goes down on it, not on release.
class PressIcon final : public QLabel
{
    Q_OBJECT

public:
    explicit PressIcon(int iconSize, QWidget *parent = nullptr);

    // The glyph's name is kept in the "icon" property.
    void setGlyph(const char *name, const QPixmap &pixmap);
    // Empty disables the icon.
    void setOnPressed(std::function<void()> onPressed);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onPressed;
};

// The bar along the bottom of the editor ("editor.bottomToolbar", 24 high), aligned right: the
// grid switch ("editor.grid", a crossed-out grid while the grid shows), then the zoom
// ("editor.zoom.percent", ".in", ".out", ".fit") and a gap of 100. The icons act when the pointer
// goes down on them, then give the focus back.
class SlideEditorBottomToolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit SlideEditorBottomToolbar(std::function<void()> onReturnFocus,
                                      QWidget *parent = nullptr);

    void apply(SlideEditorToolbarViewModel params);

private:
    PressIcon *makeIcon(const char *name, int size, const QString &tooltip);
    void run(const char *what, const std::function<void()> &action);

    std::function<void()> m_onReturnFocus;
    SlideEditorToolbarViewModel m_params;
    PressIcon *m_grid = nullptr;
    QLabel *m_percent = nullptr;
    PressIcon *m_zoomIn = nullptr;
    PressIcon *m_zoomOut = nullptr;
    PressIcon *m_fit = nullptr;
};

} // namespace tavrel
