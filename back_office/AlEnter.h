#pragma once
// Enter in a field runs its action and goes no further: otherwise the dialog would also press
// the button that the action has just given the focus to.

#include <QLineEdit>

#include <functional>

void AlEnter(QLineEdit *campo, std::function<void()> accion);
