#pragma once

#include "core/slides/slide_orientation.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QRadioButton;

namespace tavrel {

// The frame of a slide turned by the orientation, with an arrow showing which way is up.
class OrientationIcon final : public QWidget
{
    Q_OBJECT

public:
    explicit OrientationIcon(QWidget *parent = nullptr);

    void setOrientation(SlideOrientation orientation);
    SlideOrientation orientation() const { return m_orientation; }

    QSize sizeHint() const override { return QSize(100, 100); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SlideOrientation m_orientation = SlideOrientation::landscape;
};

// Chooses the show's orientation. While no slide holds elements a choice takes effect at once;
// otherwise it is only staged, and "Update" applies it (which asks first) or "Cancel" drops it.
// A staged choice lives as long as the control; one the store has overtaken (its orientation
// changed since) is dropped, so a stale choice is never offered.
class PresentationOrientation final : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        bool confirmationRequired = false;
        SlideOrientation current = SlideOrientation::landscape;
        std::function<void(SlideOrientation orientation)> onChanged;
        std::function<void(SlideOrientation orientation)> onConfirmed;
    };

    explicit PresentationOrientation(QWidget *parent = nullptr);

    void apply(Model model);

    SlideOrientation staged() const { return m_staged; }

private:
    void handleOrientationChosen(SlideOrientation orientation);
    void handleCancel();
    void handleUpdate();
    // Sets the radios, the icon and the buttons from the model and the staged choice.
    void render();

    QRadioButton *m_radios[3] = {};
    OrientationIcon *m_icon = nullptr;
    QWidget *m_commitRow = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_update = nullptr;

    Model m_model;
    bool m_applied = false;
    SlideOrientation m_staged = SlideOrientation::landscape;
};

} // namespace tavrel
