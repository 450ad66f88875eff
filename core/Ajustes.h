#pragma once
// The till's settings, one object per source: the shop's (VARIOS), this cash box's (VARIOSCORRE
// and which box this computer is) and this computer's (Config.Ini). The start-up loads them
// once; every screen reads them here.

#include "core/Modos.h"

#include <QString>
#include <QTime>

// VARIOS: the same for every till of the shop.
struct AjustesTienda {
    // Named rows
    double IVA = 0;
    int CopiasBoleta = 0;
    double TasaBebida = 0;
    double TasaCerveza = 0;
    double TasaVino = 0;
    double TasaPisco = 0;
    double TasaLicor = 0;
    double TasaWhisky = 0;
    double TasaBebidas2 = 0;
    double FactorPuntos = 0;
    double MinimoBoleta = 0;
    QString PrefijoBalanza;
    ModoEtiqueta ModoBalanza = ModoEtiqueta::Valor;

    // Numbered rows
    QString FamiliasRecargo;
    QString NombreNegocio;
    QString DireccionNegocio;
    bool ValidarSaldo = false;
    int DescuentoMaximo = 0;
    QString EnlaceAyuda1;
    QString EnlaceAyuda2;
    QString EnlaceAyuda3;
    bool EditaFamilias = false;
    bool PuntosActivos = false;
    bool ListaCompras = false;
    ModoImpresion TipoImpresora = ModoImpresion::Informe;
    QString ColorEtiquetas;
    bool TraspasoSinBodega = false;
    QString PuertoImpresora;
    int LargoBoleta = 0;
    QString PuertoGaveta;
    bool VisorProductos = false;
    bool MediosDePago = false;
    bool ExportaArchivos = false;
    // Stored as a hash; never shown back (compared through Claves::verificarCodigo).
    QString PermisoDescuento;
    int PorcDescuentoPermiso = 0;
    bool ModoNotaVenta = false;
    bool ModoBoletaFiscal = false;
    int RecargoNocturno = 0;
    QTime InicioRecargo;
    QTime FinRecargo;
    QString VentanaRecargo;
    bool RedondeoTotal = false;
    bool TipoDeVenta = false;
    bool VisorSaldos = false;

    QString FuenteEtiquetas;
    QString FuenteEdits;
    QString FuenteCombos;
    QString FuentePaneles;
    QString FuenteGrupos;
    QString FuenteChecks;
    QString FuenteReserva;
    QString FuenteGrillas;
    QString FuenteFormularios;
    QString FuenteMascaras;
    QString FuenteBotones;
};

// This computer's cash box (CAJAS) and its VARIOSCORRE rows.
struct AjustesCaja {
    QString NombrePC;
    QString NombreCaja;
    int NumeroCaja = 0;
    // VARIOSCORRE item 1
    QString ImpresoraCorrelativo;
};

// Config.Ini [Imagen]: this computer's own switches and folders.
struct AjustesEquipo {
    QString ArchivoConfig;
    bool VentasPorValor = false;
    QString TituloVentana;
    int CopiasImpresora2 = 1;
    QString RutaLogoBoleta;
    QString DirAuxiliar;
    QString DirExportacion;
    QString SegundaImpresora;
    QString ProductoDefecto;
    bool TerminalNotaVenta = false;
    bool CajaNotaVenta = false;
    bool TresVentas = false;
    bool DeudaPrecioActual = false;
    bool DescuentoPorcentaje = false;
    bool ImprimeBoleta = false;
    bool GrabaBoleta = false;
};

class Ajustes {
public:
    // The till's one set of settings.
    static Ajustes &Actual();

    // Fixed face name the configured font files stand for.
    static constexpr const char *FuenteArchivo = "GlasgowRR Medium";

    AjustesTienda tienda;
    AjustesCaja caja;
    AjustesEquipo equipo;
};
