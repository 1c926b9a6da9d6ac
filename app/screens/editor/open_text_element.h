#pragma once

#include "core/elements/text_element_style.h"
#include "core/rendering/layout_block.h"

#include <QPlainTextEdit>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

namespace tavrel {

class SlideLinesLayout;

// The borderless multi-line field in which a text element is typed on the canvas, covering the
// element's content box. It draws the text as the slide does at the render scale (font, size,
// weight, slant, underline, colour, shadow, alignment), with the slide's line breaks, line
// spacing and place in the box. A text higher than the box goes on below it, where the view
// holding the field grows to show it; only where that view has no room left does it scroll.
class OpenTextField final : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kCaretWidth = 2;

    explicit OpenTextField(QWidget *parent = nullptr);

    // The content box is the element's box less its paddings, slide units.
    void setTextStyle(const TextElementStyle &style, double renderScale, const QSizeF &box);
    // The typed text, lines broken by "\n" whichever key broke them.
    QString text() const;
    // How high the field must be to show every line, pixels.
    int linesHeight() const;
    // Whether the field scrolls to keep the caret in sight, which it does only when it cannot be
    // as high as its lines.
    void setFollowsCaret(bool follows);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SlideLinesLayout *m_lines;
    bool m_followsCaret = false;
    TextElementStyle m_style;
    double m_renderScale = -1.0;
    QSizeF m_box;
};

// The view that takes a text element's place on the canvas while it is open for typing: the
// field inside the element's paddings, and the report that the field lost the focus. It is
// filled with the element's text once, with the caret after the last character, and takes the
// focus when shown; later styles change how the text looks, never what was typed. While the text
// is higher than the element's box the view is as much higher (its minimum height, which the
// canvas's placing keeps), growing downward so the lines that fit stay where they are and the
// line being typed stays in sight; at the canvas's bottom edge it stops and the field scrolls.
class OpenTextElement final : public QWidget
{
    Q_OBJECT

public:
    OpenTextElement(const QString &text, std::function<void()> onEditingFinished,
                    QWidget *parent = nullptr);

    // The element's style, its size in slide units and its paddings.
    void setTextStyle(const TextElementStyle &style, double renderScale, const QSizeF &size,
                      const EdgeInsets &padding);
    QString text() const { return m_field->text(); }
    OpenTextField *field() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void fitHeightToText();

    OpenTextField *m_field;
    bool m_focusedOnce = false;
    // The element's box height and its vertical paddings, pixels at the render scale.
    int m_boxHeight = 0;
    int m_verticalPadding = 0;
};

} // namespace tavrel
