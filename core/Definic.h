#pragma once
// Shared settings: loaded from VARIOS, VARIOSCORRE and Config.Ini at start-up and read by
// every screen.

#include "core/Modos.h"

#include <QString>
#include <QTime>

namespace Definic {

// VARIOS, named rows
inline double IVA = 0;
inline int CopiasBoleta = 0;
inline double TasaBebida = 0;
inline double TasaCerveza = 0;
inline double TasaVino = 0;
inline double TasaPisco = 0;
inline double TasaLicor = 0;
inline double TasaWhisky = 0;
inline double TasaBebidas2 = 0;
inline double FactorPuntos = 0;
inline double MinimoBoleta = 0;
inline QString PrefijoBalanza;
inline ModoEtiqueta ModoBalanza = ModoEtiqueta::Valor;

// VARIOS, numbered rows
inline QString FamiliasRecargo;
inline QString NombreNegocio;
inline QString DireccionNegocio;
inline bool ValidarSaldo = false;
inline int DescuentoMaximo = 0;
inline QString EnlaceAyuda1;
inline QString EnlaceAyuda2;
inline QString EnlaceAyuda3;
inline bool EditaFamilias = false;
inline bool PuntosActivos = false;
inline bool ListaCompras = false;
inline ModoImpresion TipoImpresora = ModoImpresion::Informe;
inline QString ColorEtiquetas;
inline bool TraspasoSinBodega = false;
inline QString PuertoImpresora;
inline int LargoBoleta = 0;
inline QString PuertoGaveta;
inline bool VisorProductos = false;
inline bool MediosDePago = false;
inline bool ExportaArchivos = false;
// Stored as a hash; never shown back (compared through Claves::verificarCodigo).
inline QString PermisoDescuento;
inline int PorcDescuentoPermiso = 0;
inline bool ModoNotaVenta = false;
inline bool ModoBoletaFiscal = false;
inline int RecargoNocturno = 0;
inline QTime InicioRecargo;
inline QTime FinRecargo;
inline QString VentanaRecargo;
inline bool RedondeoTotal = false;
inline bool TipoDeVenta = false;
inline bool VisorSaldos = false;

inline QString FuenteEtiquetas;
inline QString FuenteEdits;
inline QString FuenteCombos;
inline QString FuentePaneles;
inline QString FuenteGrupos;
inline QString FuenteChecks;
inline QString FuenteReserva;
inline QString FuenteGrillas;
inline QString FuenteFormularios;
inline QString FuenteMascaras;
inline QString FuenteBotones;

// VARIOSCORRE item 1 of this cash box
inline QString ImpresoraCorrelativo;

// Config.Ini [Imagen]
inline QString ArchivoConfig;
inline bool VentasPorValor = false;
inline QString TituloVentana;
inline int CopiasImpresora2 = 1;
inline QString RutaLogoBoleta;
inline QString DirAuxiliar;
inline QString DirExportacion;
inline QString SegundaImpresora;
inline QString ProductoDefecto;
inline bool TerminalNotaVenta = false;
inline bool CajaNotaVenta = false;

// This computer and its cash box
inline QString NombrePC;
inline QString NombreCaja;
inline int NumeroCaja = 0;

// Fixed face name the configured font files stand for.
inline const char *const FuenteArchivo = "GlasgowRR Medium";

} // namespace Definic
