#pragma once

#include <QWidget>

namespace tavrel {

// The 1-wide vertical line between the parts of a setup page, in the theme's divider colour.
class VerticalRule final : public QWidget
{
public:
    explicit VerticalRule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavrel
