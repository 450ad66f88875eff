#pragma once
// Enter in a field runs its action and goes no further: otherwise the dialog would also press
// the button that the action has just given the focus to.

#include <QWidget>

#include <functional>

void AlEnter(QWidget *campo, std::function<void()> accion);
