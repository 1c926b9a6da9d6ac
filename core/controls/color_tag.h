#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace tavrel {

// The coloured dot that marks a preset's colour tag: a filled circle of size by size.
class ColorTag final : public QWidget
{
    Q_OBJECT

public:
    explicit ColorTag(QColor color, int size = 12, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(QColor color);

    QSize sizeHint() const override { return {m_size, m_size}; }

    // The same dot as a picture, for the entries of drop-downs.
    static QPixmap pixmap(const QColor &color, int size = 12);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_size = 12;
};

} // namespace tavrel
