#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavrel {

// Calls onBlur each time the keyboard focus leaves child and everything inside it, for any
// reason (another widget, the window losing activation, the widget hidden), also when nothing
// was typed. Focus moving between widgets inside child, or into a popup such as the field's
// own context menu, is not a loss. Gaining the focus calls nothing. Lives as long as child.
class BlurListener final : public QObject
{
public:
    BlurListener(QWidget *child, std::function<void()> onBlur);

    void setOnBlur(std::function<void()> onBlur) { m_onBlur = std::move(onBlur); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    bool holdsFocus() const;

    QPointer<QWidget> m_child;
    std::function<void()> m_onBlur;
};

} // namespace tavrel
