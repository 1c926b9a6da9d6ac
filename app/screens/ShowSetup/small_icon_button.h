#pragma once

#include "core/theme/icons.h"

#include <QToolButton>

#include <functional>

namespace tavrel {

// A compact icon button (icon 18, a round 40 px hit area): the actions of a setup row and the
// separator tools.
class SmallIconButton final : public QToolButton
{
    Q_OBJECT

public:
    explicit SmallIconButton(IconGlyph icon, QWidget *parent = nullptr);

    // Called on a click; empty disables the button.
    void setOnPressed(std::function<void()> onPressed);

private:
    std::function<void()> m_onPressed;
};

} // namespace tavrel
