/*
 * Maps Enter and Esc to button clicks for a dialog's key handler, which passes on the keys refused
 * here.
 */
#include "prompt/ui/DialogKeys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace prompt {

namespace {

void pressIfEnabled(QPushButton* button) {
    if (button && button->isEnabled()) button->click();
}

}  // namespace

bool pressButtonForKey(QKeyEvent* event, QWidget* focused, QPushButton* defaultButton,
                       QPushButton* cancelButton) {
    switch (event->key()) {
        case Qt::Key_Escape:
            pressIfEnabled(cancelButton);
            // Taken even when nothing could be pressed, so that the caller does not go on to
            // handle Esc itself.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto* button = qobject_cast<QPushButton*>(focused); button && button->isEnabled()) {
                button->click();
            } else {
                pressIfEnabled(defaultButton);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace prompt
