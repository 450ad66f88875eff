cmake_minimum_required(VERSION 3.22)
# The folder-order check against small trees, one case each: the file, its include line, and
# whether the check must refuse it.
#   cmake -DREVISAR=<RevisarOrden.cmake> -DTRABAJO=<scratch folder> -P Casos.cmake
set(casos
  "sale_room/Puntos.cpp|#include \"back_office/ReglasClientes.h\"|falla|al lado de"
  "back_office/Mantprod.cpp|#include \"sale_room/Opventa.h\"|falla|al lado de"
  "core/Iniciolb.h|#include \"core/Ppal.h\"|pasa|"
  "core/Ppal.cpp|#include \"reports/MenuInformes.h\"|falla|sobre"
  "reports/Informes.cpp|#include \"fiscal/FiscalPrinter.h\"|falla|sobre"
  "fiscal/MenuBoletas.cpp|#include \"reports/MenuInformes.h\"|pasa|"
  "platform/Informe.cpp|#include \"core/Rutas.h\"|falla|sobre"
  "sale_room/Opventa.cpp|#include \"fiscal/FiscalPrinter.h\"|pasa|"
  "back_office/Compra.cpp|#include \"reports/Informes.h\"|pasa|"
  "app/Pantallas.cpp|#include \"back_office/Mantprod.h\"|pasa|"
  "sale_room/Merma.cpp|#include \"app/Pantallas.h\"|falla|sobre"
  "sale_room/sub/Otro.h|  #  include <back_office/Mantprod.h>|falla|al lado de"
  "sale_room/Merma.cpp|// #include \"back_office/Mantprod.h\"|pasa|"
  "sale_room/Merma.cpp|#include \"../back_office/Mantprod.h\"|falla|sube de carpeta"
  "core/Ppal.cpp|#include \"ui_TPrincipal.h\"|pasa|"
  "core/Ppal.cpp|#include <QDialog>|pasa|"
)
set(n 0)
set(errores "")
foreach(caso IN LISTS casos)
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 archivo)
  list(GET partes 1 linea)
  list(GET partes 2 esperado)
  list(GET partes 3 texto)
  set(arbol "${TRABAJO}/caso${n}")
  file(REMOVE_RECURSE "${arbol}")
  file(WRITE "${arbol}/${archivo}" "#pragma once\n${linea}\nint x;\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DRAIZ=${arbol} -P "${REVISAR}"
    RESULT_VARIABLE r OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
  if(esperado STREQUAL "falla")
    if(r EQUAL 0)
      string(APPEND errores "  ${archivo} con ${linea}: aceptado\n")
    elseif(NOT salida MATCHES "${archivo}" OR NOT salida MATCHES "${texto}")
      string(APPEND errores "  ${archivo} con ${linea}: sin \"${texto}\" en:\n${salida}\n")
    endif()
  elseif(NOT r EQUAL 0)
    string(APPEND errores "  ${archivo} con ${linea}: rechazado:\n${salida}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${TRABAJO}")
if(errores)
  message(FATAL_ERROR "Casos del orden de carpetas mal juzgados:\n${errores}")
endif()
message(STATUS "${n} casos del orden de carpetas bien juzgados")
