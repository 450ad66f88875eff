#pragma once
// Every path of the installation, under one data root (MORVANTA_HOME, default ~/Morvanta).
// No other code joins path literals.

#include <QString>

namespace Rutas {

QString Raiz();
// Tests and several tills on one machine point the program at another root.
void fijarRaiz(const QString &raiz);

QString ConfigIni();          // <root>/Config.Ini
QString CopiaConfigIni();     // <root>/Config.Ini.anterior (a damaged one, kept)
QString CarpetaBaseFb();      // <root>/databasefb
QString BaseDatos();          // <root>/databasefb/tendaro.fdb
QString CarpetaParadox();     // <root>/database
QString CarpetaInformes();    // <root>/rpt
QString CarpetaPromocion();   // <root>/imagenes/promocion
QString CarpetaLocales();     // <root>/imagenes/locales
QString CarpetaImagenes();    // <root>/imagenes
QString Utilitarios();        // <root>/utilitarios
QString Respaldos();          // <root>/utilitarios/respaldos
QString Sonidos();            // <root>/sounds
QString CarpetaSql();         // <root>/sql
QString CarpetaFiscal();      // <root>/fiscal
QString CarpetaBloqueos();    // /dev/shm/morvanta-<uid>, else <root>/lock (engine lock files)
QString ArchivoUnaCopia();    // <root>/morvanta.lock
QString PdoxUsrsNet();        // <root>/PDOXUSRS.NET
QString LogProductos();       // <root>/LogProductos.txt
QString AuxiliarPorDefecto(); // <root>/utilitarios/Nueva

// A file inside one of the folders above.
QString En(const QString &carpeta, const QString &nombre);

// Updater: the running copy and a new copy delivered into the promotions folder.
QString Actualizador();
QString ActualizadorNuevo();
QString FirmaActualizadorNuevo();

// Creates the data root and its folders when missing; copies the installation files. The data
// root and everything in it become the user's alone (folders 0700, files 0600), and so does
// whatever this process makes from then on. A
// report definition the data root already has is replaced by the installation's when it is
// byte for byte a version the program shipped; one the shop changed stays, and the new one is
// written beside it as "<name>.nuevo".
bool CrearRaiz(QString *error = nullptr);
// Whether `datos` is a version of the report definition `nombre` that the program shipped.
bool DefinicionEnviada(const QString &nombre, const QByteArray &datos);
// Folder of the installation files shipped with the program.
QString CarpetaInstalacion();
void fijarCarpetaInstalacion(const QString &c);

} // namespace Rutas
