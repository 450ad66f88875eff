#pragma once
// Puts the real screens behind the entries that menus and screens of other folders call.

namespace Programa {
void InstalarPantallas();
} // namespace Programa
