#pragma once

#include "app/editor_types/editor_enums.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace tavrel {

// The bar over the top edge of the canvas area naming the editing mode, with a hint and the one
// button that ends the mode. It slides in and out over 250 ms; its text follows a new mode at
// once. The content fills the overlay beneath the bar.
class EditingInfoOverlay final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarHeight = 40;
    static constexpr int kSlideMs = 250;

    struct Callbacks
    {
        std::function<void()> onFinishEditingContainer;
        std::function<void()> onFinishContainerizing;
        std::function<void()> onCancelChoosing;
        std::function<void()> onFinishEditingGroup;
    };

    explicit EditingInfoOverlay(QWidget *parent = nullptr);

    // The overlay owns the content.
    void setContent(QWidget *content);
    void setOverlayState(EditingInfoOverlayStates state);
    EditingInfoOverlayStates overlayState() const { return m_state; }
    void setCallbacks(Callbacks callbacks);

    QWidget *bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void pressed();
    int barTop() const;

    EditingInfoOverlayStates m_state = EditingInfoOverlayStates::none;
    Callbacks m_callbacks;
    QPointer<QWidget> m_content;
    QWidget *m_bar;
    QLabel *m_title;
    QLabel *m_hint;
    QPushButton *m_button;
    QPropertyAnimation *m_slide;
};

} // namespace tavrel
