/*
 * Each alias is a non-const reference, bound once when it is initialized to the field of the
 * object that Ajustes::Actual() returns at that moment. Reading the alias reads that field, and
 * assigning to it writes the same field, so a change is seen through both names. A non-const
 * reference binds only to its exact type, so each alias's type must match its field's.
 */
#pragma once
// The old names of the settings: each one reads and writes its field of Ajustes::Actual().

#include "core/Ajustes.h"

namespace Definic {

// From here to FuenteBotones the aliases name members of the `tienda` part of the settings.
inline double &IVA = Ajustes::Actual().tienda.IVA;
inline int &CopiasBoleta = Ajustes::Actual().tienda.CopiasBoleta;
inline double &TasaBebida = Ajustes::Actual().tienda.TasaBebida;
inline double &TasaCerveza = Ajustes::Actual().tienda.TasaCerveza;
inline double &TasaVino = Ajustes::Actual().tienda.TasaVino;
inline double &TasaPisco = Ajustes::Actual().tienda.TasaPisco;
inline double &TasaLicor = Ajustes::Actual().tienda.TasaLicor;
inline double &TasaWhisky = Ajustes::Actual().tienda.TasaWhisky;
inline double &TasaBebidas2 = Ajustes::Actual().tienda.TasaBebidas2;
inline double &FactorPuntos = Ajustes::Actual().tienda.FactorPuntos;
inline double &MinimoBoleta = Ajustes::Actual().tienda.MinimoBoleta;
inline QString &PrefijoBalanza = Ajustes::Actual().tienda.PrefijoBalanza;
// ModoBalanza, TipoImpresora and the recargo times keep the field's own type (ModoEtiqueta,
// ModoImpresion, QTime), so they are not bare numbers or text.
inline ModoEtiqueta &ModoBalanza = Ajustes::Actual().tienda.ModoBalanza;
inline QString &FamiliasRecargo = Ajustes::Actual().tienda.FamiliasRecargo;
inline QString &NombreNegocio = Ajustes::Actual().tienda.NombreNegocio;
inline QString &DireccionNegocio = Ajustes::Actual().tienda.DireccionNegocio;
inline bool &ValidarSaldo = Ajustes::Actual().tienda.ValidarSaldo;
inline int &DescuentoMaximo = Ajustes::Actual().tienda.DescuentoMaximo;
inline QString &EnlaceAyuda1 = Ajustes::Actual().tienda.EnlaceAyuda1;
inline QString &EnlaceAyuda2 = Ajustes::Actual().tienda.EnlaceAyuda2;
inline QString &EnlaceAyuda3 = Ajustes::Actual().tienda.EnlaceAyuda3;
inline bool &EditaFamilias = Ajustes::Actual().tienda.EditaFamilias;
inline bool &PuntosActivos = Ajustes::Actual().tienda.PuntosActivos;
inline bool &ListaCompras = Ajustes::Actual().tienda.ListaCompras;
inline ModoImpresion &TipoImpresora = Ajustes::Actual().tienda.TipoImpresora;
inline QString &ColorEtiquetas = Ajustes::Actual().tienda.ColorEtiquetas;
inline bool &TraspasoSinBodega = Ajustes::Actual().tienda.TraspasoSinBodega;
inline QString &PuertoImpresora = Ajustes::Actual().tienda.PuertoImpresora;
inline int &LargoBoleta = Ajustes::Actual().tienda.LargoBoleta;
inline QString &PuertoGaveta = Ajustes::Actual().tienda.PuertoGaveta;
inline bool &VisorProductos = Ajustes::Actual().tienda.VisorProductos;
inline bool &MediosDePago = Ajustes::Actual().tienda.MediosDePago;
inline bool &ExportaArchivos = Ajustes::Actual().tienda.ExportaArchivos;
inline QString &PermisoDescuento = Ajustes::Actual().tienda.PermisoDescuento;
inline int &PorcDescuentoPermiso = Ajustes::Actual().tienda.PorcDescuentoPermiso;
inline bool &ModoNotaVenta = Ajustes::Actual().tienda.ModoNotaVenta;
inline bool &ModoBoletaFiscal = Ajustes::Actual().tienda.ModoBoletaFiscal;
inline int &RecargoNocturno = Ajustes::Actual().tienda.RecargoNocturno;
inline QTime &InicioRecargo = Ajustes::Actual().tienda.InicioRecargo;
inline QTime &FinRecargo = Ajustes::Actual().tienda.FinRecargo;
inline QString &VentanaRecargo = Ajustes::Actual().tienda.VentanaRecargo;
inline bool &RedondeoTotal = Ajustes::Actual().tienda.RedondeoTotal;
inline bool &TipoDeVenta = Ajustes::Actual().tienda.TipoDeVenta;
inline bool &VisorSaldos = Ajustes::Actual().tienda.VisorSaldos;
inline QString &FuenteEtiquetas = Ajustes::Actual().tienda.FuenteEtiquetas;
inline QString &FuenteEdits = Ajustes::Actual().tienda.FuenteEdits;
inline QString &FuenteCombos = Ajustes::Actual().tienda.FuenteCombos;
inline QString &FuentePaneles = Ajustes::Actual().tienda.FuentePaneles;
inline QString &FuenteGrupos = Ajustes::Actual().tienda.FuenteGrupos;
inline QString &FuenteChecks = Ajustes::Actual().tienda.FuenteChecks;
inline QString &FuenteReserva = Ajustes::Actual().tienda.FuenteReserva;
inline QString &FuenteGrillas = Ajustes::Actual().tienda.FuenteGrillas;
inline QString &FuenteFormularios = Ajustes::Actual().tienda.FuenteFormularios;
inline QString &FuenteMascaras = Ajustes::Actual().tienda.FuenteMascaras;
inline QString &FuenteBotones = Ajustes::Actual().tienda.FuenteBotones;
// These four name members of the `caja` part.
inline QString &NombrePC = Ajustes::Actual().caja.NombrePC;
inline QString &NombreCaja = Ajustes::Actual().caja.NombreCaja;
inline int &NumeroCaja = Ajustes::Actual().caja.NumeroCaja;
inline QString &ImpresoraCorrelativo = Ajustes::Actual().caja.ImpresoraCorrelativo;
// From here to CajaNotaVenta the aliases name members of the `equipo` part.
inline QString &ArchivoConfig = Ajustes::Actual().equipo.ArchivoConfig;
inline bool &VentasPorValor = Ajustes::Actual().equipo.VentasPorValor;
inline QString &TituloVentana = Ajustes::Actual().equipo.TituloVentana;
inline int &CopiasImpresora2 = Ajustes::Actual().equipo.CopiasImpresora2;
inline QString &RutaLogoBoleta = Ajustes::Actual().equipo.RutaLogoBoleta;
inline QString &DirAuxiliar = Ajustes::Actual().equipo.DirAuxiliar;
inline QString &DirExportacion = Ajustes::Actual().equipo.DirExportacion;
inline QString &SegundaImpresora = Ajustes::Actual().equipo.SegundaImpresora;
inline QString &ProductoDefecto = Ajustes::Actual().equipo.ProductoDefecto;
inline bool &TerminalNotaVenta = Ajustes::Actual().equipo.TerminalNotaVenta;
inline bool &CajaNotaVenta = Ajustes::Actual().equipo.CajaNotaVenta;

// Unlike the references above, this is a copy of the pointer made at initialization. It keeps the
// address that Ajustes::FuenteArchivo held then, and assigning to it does not change
// Ajustes::FuenteArchivo.
inline const char *const FuenteArchivo = Ajustes::FuenteArchivo;

} // namespace Definic
