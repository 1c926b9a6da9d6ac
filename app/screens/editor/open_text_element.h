#pragma once

#include "core/elements/text_element_style.h"

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

namespace tavrel {

// The borderless multi-line field in which a text element is typed on the canvas. It draws the
// text as the slide does at the render scale (font, size, weight, slant, underline, colour,
// shadow, horizontal alignment), centred vertically below a top inset.
class OpenTextField final : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kTopInset = 8;
    static constexpr int kCaretWidth = 2;

    explicit OpenTextField(QWidget *parent = nullptr);

    void setTextStyle(const TextElementStyle &style, double renderScale);
    // The typed text, lines broken by "\n" whichever key broke them.
    QString text() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void centreVertically();

    TextElementStyle m_style;
    double m_renderScale = -1.0;
};

// The view that takes a text element's place on the canvas while it is open for typing: the
// field, a left inset of 4, and the report that the field lost the focus. It is filled with the
// element's text once, with the caret after the last character, and takes the focus when shown;
// later styles change how the text looks, never what was typed.
class OpenTextElement final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLeftInset = 4;

    OpenTextElement(const QString &text, std::function<void()> onEditingFinished,
                    QWidget *parent = nullptr);

    void setTextStyle(const TextElementStyle &style, double renderScale);
    QString text() const { return m_field->text(); }
    OpenTextField *field() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    OpenTextField *m_field;
    bool m_focusedOnce = false;
};

} // namespace tavrel
