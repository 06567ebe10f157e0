#pragma once

class QKeyEvent;
class QPushButton;
class QWidget;

namespace prompt {

// Enter and Esc as a Windows dialog takes them: Enter presses the focused button, or where no
// button has the focus the default one; Esc presses the cancelling one. A disabled button is
// never pressed. Returns whether the key was one of them (and so taken).
bool pressButtonForKey(QKeyEvent* event, QWidget* focused, QPushButton* defaultButton,
                       QPushButton* cancelButton);

}  // namespace prompt
