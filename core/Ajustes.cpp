/*
 * A function-local static gives one settings object, built on first call.
 */
#include "core/Ajustes.h"

Ajustes &Ajustes::Actual() {
    static Ajustes ajustes;
    return ajustes;
}
