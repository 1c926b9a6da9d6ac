#pragma once

class QKeyEvent;
class QWidget;

namespace tavrel {

// Whether Return presses a button that can be checked, as a tool button.
enum class CheckableButtons { skip, press };

// The buttons are no default buttons, so Return comes up to the screen: it presses the push
// button inside area that holds the focus, as Space does; with CheckableButtons::press any button
// there, checkable ones included. True when the key was taken.
bool pressFocusedButtonOnReturn(QWidget *area, QKeyEvent *event,
                                CheckableButtons checkable = CheckableButtons::skip);

} // namespace tavrel
