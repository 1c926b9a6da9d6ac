#pragma once

#include <QTimer>
#include <QWidget>

namespace tavrel {

// A spinning arc in the primary colour, turning only while it is shown.
class Spinner final : public QWidget
{
public:
    Spinner(int size, int lineWidth, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_lineWidth;
    int m_angle = 0;
};

} // namespace tavrel
