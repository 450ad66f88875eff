/*
 * Runs the reports menu, where each button asks the report options through the shared DatosInforme
 * dialog, prepares any work table or figures the report needs in a database transaction, and sends
 * the report to Destino. Every button and both hidden shortcuts go through seguro, so a database
 * error or other standard exception raised inside a report is shown in a message and the menu
 * stays open. Most reports share one path: opciones shows the dialog for a numeric kind, a cancel
 * ends in anulado or a custom message, and the chosen dates fall back to today when unreadable.
 * The goods table reads and then clears ModoCuadro, which ProductosVendidos sets from the
 * further-reports menu just before running that table. The menu itself is one instance, created on
 * first use by MenuInformes and reused afterwards.
 */
#include "reports/MenuInformes.h"

#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/Calculos.h"
#include "reports/DialogoInforme.h"
#include "reports/Form_MasInf.h"

#include "ui_TMenuInformes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Informes;

namespace {

QDate desde(const EleccionInforme &e) {
    // An unreadable or empty date in the options becomes today, so a report always gets a real
    // date.
    return LeerFecha(e.fechaDesde).value_or(Reloj::Hoy());
}
QDate hasta(const EleccionInforme &e) {
    return LeerFecha(e.fechaHasta).value_or(Reloj::Hoy());
}

// A database error of a report button is told, and the menu goes on.
template <typename F> void seguro(F &&trabajo) {
    // Exceptions not derived from std::exception pass through unhandled.
    try {
        trabajo();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    } catch (const std::exception &) {
        // Any other standard exception gets the generic database-problems text instead of its own
        // message.
        Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
    }
}

} // namespace

TMenuInformes::TMenuInformes(QWidget *parent) : TPantalla(parent), ui(new Ui::TMenuInformes) {
    ui->setupUi(this);
    Espera = ui->Espera;
    Terminar = ui->Terminar;
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    Espera->hide();
    // Keeps keyboard focus on the buttons only, so Tab never stops on a frame.
    for (QGroupBox *g : findChildren<QGroupBox *>())
        g->setFocusPolicy(Qt::NoFocus);
    // These two stay reachable only through Shift+Ctrl+F2 and Shift+Ctrl+F3 in keyPressEvent.
    ui->cuadromerca->hide();
    ui->BitBtn1->hide();
    const std::pair<QPushButton *, void (TMenuInformes::*)()> botones[] = {
        {ui->Caja, &TMenuInformes::CajaClick},
        {ui->Stock, &TMenuInformes::StockClick},
        {ui->AjusStock, &TMenuInformes::AjusStockClick},
        {ui->Descuentos, &TMenuInformes::DescuentosClick},
        {ui->AjuCaja, &TMenuInformes::AjuCajaClick},
        {ui->CuadroMercaderia, &TMenuInformes::CuadroMercaderiaClick},
        {ui->Proveedores, &TMenuInformes::ProveedoresClick},
        {ui->Compras, &TMenuInformes::ComprasClick},
        {ui->ComprasTot, &TMenuInformes::ComprasTotClick},
        {ui->ListComp, &TMenuInformes::ListCompClick},
        {ui->detalle, &TMenuInformes::detalleClick},
        {ui->Cartola, &TMenuInformes::CartolaClick},
        {ui->Deudores, &TMenuInformes::DeudoresClick},
        {ui->UtilPeriodo, &TMenuInformes::UtilPeriodoClick},
        {ui->VentasBrutas, &TMenuInformes::VentasBrutasClick},
        {ui->Inventario, &TMenuInformes::InventarioClick},
        {ui->Codificacion, &TMenuInformes::CodificacionClick},
        {ui->UtilProducto, &TMenuInformes::UtilProductoClick},
        {ui->InfRanking, &TMenuInformes::InfRankingClick},
        {ui->BbtRankFam, &TMenuInformes::BbtRankFamClick},
        {ui->MasInformes, &TMenuInformes::MasInformesClick},
        {ui->cuadromerca, &TMenuInformes::cuadromercaClick},
        {ui->BitBtn1, &TMenuInformes::BitBtn1Click},
    };
    // Each handler is wrapped in seguro, so an error in one report is reported and the menu keeps
    // running.
    for (const auto &[b, h] : botones)
        connect(b, &QPushButton::clicked, this, [this, h] { seguro([&] { (this->*h)(); }); });
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 5); });
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TMenuInformes::~TMenuInformes() {
    delete ui;
}

void TMenuInformes::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Every push button is enabled again on each showing, so each opening starts with all buttons
    // usable.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(true);
    ui->Caja->setFocus();
}

void TMenuInformes::keyPressEvent(QKeyEvent *e) {
    const auto chord = Qt::ShiftModifier | Qt::ControlModifier;
    // The mask test needs both Shift and Control held; other modifiers held with them do not stop
    // the shortcut.
    if ((e->modifiers() & chord) == chord && (e->key() == Qt::Key_F2 || e->key() == Qt::Key_F3)) {
        seguro([&] { e->key() == Qt::Key_F2 ? cuadromercaClick() : BitBtn1Click(); });
        return;
    }
    TPantalla::keyPressEvent(e);
}

std::optional<EleccionInforme> TMenuInformes::opciones(int tipo, const QString &titulo) {
    // No dialog could be prepared: treated like a cancel.
    if (!OpcionesInforme())
        return std::nullopt;
    DatosInforme->Titulo->setText(titulo);
    // Pedir fills the returned choice; continua false means the user cancelled the dialog.
    EleccionInforme e = DatosInforme->Pedir(tipo);
    if (!e.continua)
        return std::nullopt;
    return e;
}

void TMenuInformes::anulado() {
    Dialogos::Mensaje(QStringLiteral("Emisión de Informe Anulada."));
    ui->Terminar->setFocus();
}

void TMenuInformes::esperando(bool si) {
    Espera->setVisible(si);
    // repaint paints the label at once, before the blocking database work that follows keeps the
    // event loop busy.
    if (si)
        Espera->repaint();
}

void TMenuInformes::fechas(const QString &archivo, const QString &titulo, const char *cancelado) {
    // Kind 50 is the dialog layout shared by all reports that need only a date range.
    const auto e = opciones(50, titulo);
    if (!e) {
        // A caller-given cancel text replaces the usual cancelled message and leaves focus where
        // it was.
        if (cancelado)
            Dialogos::Mensaje(QString::fromUtf8(cancelado));
        else
            anulado();
        return;
    }
    InformeFechas(archivo, desde(*e), hasta(*e), Destino);
}

void TMenuInformes::inventario(const QString &archivo, const QString &titulo) {
    // Kind 90 asks for a product family; the report takes the family name exactly as shown in the
    // combo.
    if (!opciones(90, titulo))
        return anulado();
    InformeInventario(archivo, DatosInforme->Familia->currentText(), Destino);
}

void TMenuInformes::CajaClick() {
    const auto e = opciones(20, QStringLiteral("Movimientos de Caja"));
    if (!e)
        return anulado();
    // A cash box that cannot be looked up, or figures that cannot be read, end the report
    // without a word.
    const auto caja = APICaja::ObtenerCajaPorNombre(DatosInforme->ComboCaja->currentText());
    if (!caja)
        return;
    // Each bound joins the chosen date with the chosen hour, so the period can start and end
    // mid-day.
    const QDateTime ini = FechaHora(e->fechaDesde, e->horaDesde),
                    fin = FechaHora(e->fechaHasta, e->horaHasta);
    std::optional<CifrasCaja> cifras;
    try {
        cifras = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return CifrasMovCaja(t, ini, fin, caja->IdCaja); });
    } catch (const bd::Error &) {
        return;
    }
    if (!cifras) {
        Dialogos::Mensaje(QStringLiteral("No existe información para el periodo consultado"));
        return;
    }
    // The report names the box it shows, not this computer's.
    InformeMovCaja(*cifras, ini.date(), fin.date(), ini.time(), fin.time(), caja->IdCaja,
                   caja->Nombre, Destino);
}

void TMenuInformes::StockClick() {
    const auto e = opciones(30, QStringLiteral("Movimientos de Stock"));
    if (!e)
        return anulado();
    const QString codigo = e->codigo;
    // The product is checked first, so a wrong code gets its own message before the movements are
    // read.
    const auto producto = MainDataModule->Leer(
        [&](bd::Transaccion &t) { return Calculos::Producto(t, codigo); });
    if (!producto) {
        Dialogos::Mensaje(QStringLiteral("Código de producto incorrecto."));
        return;
    }
    const auto m = MainDataModule->Leer([&](bd::Transaccion &t) {
        // No movements in the period gives an empty result and a message instead of an empty
        // report.
        return Calculos::MovimientosDeStock(t, codigo, desde(*e), hasta(*e));
    });
    if (!m) {
        Dialogos::Mensaje(
            QStringLiteral("No se registra información para el período y producto consultado."));
        return;
    }
    InformeStock(producto->codigo, producto->descripcion, desde(*e), hasta(*e), *m, Destino);
}

void TMenuInformes::AjusStockClick() {
    const auto e = opciones(80, QStringLiteral("Ajustes Autorizados Stock"));
    if (!e)
        return anulado();
    const int tipo = Calculos::TipoAjuste(DatosInforme->ComboInf->currentIndex());
    // On this value from TipoAjuste the report ends without any message.
    if (tipo == -4000)
        return;
    InformeAjustesStock(desde(*e), hasta(*e), tipo, Destino);
}

void TMenuInformes::DescuentosClick() {
    fechas(QStringLiteral("InfDescu.rpt"), QStringLiteral("Descuentos por Periodo"));
}

void TMenuInformes::AjuCajaClick() {
    const auto e = opciones(20, QStringLiteral("Ajustes Autorizados de Caja"));
    if (!e)
        return anulado();
    const QString caja = DatosInforme->ComboCaja->currentText();
    // Both a missing selection and an empty name stop here, so the report never runs without a
    // box.
    if (DatosInforme->ComboCaja->currentIndex() < 0 || caja.isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe eliger un nombre de Caja"));
        return;
    }
    InformeAjustesCaja(FechaHora(e->fechaDesde, e->horaDesde),
                       FechaHora(e->fechaHasta, e->horaHasta), caja, Destino);
}

void TMenuInformes::CuadroMercaderiaClick() {
    // However the goods table ends, the label goes and the next one is the full table.
    struct Cierre {
        TMenuInformes *m;
        // Runs on every exit, including a cancel or an exception, so the waiting label always goes
        // and ProductosVendidos mode lasts for one table only.
        ~Cierre() {
            m->esperando(false);
            m->ModoCuadro.clear();
        }
    } cierre{this};
    // The work table is emptied before the dialog, so it is empty even when the user cancels.
    MainDataModule->Guardar([](bd::Transaccion &t) { Calculos::VaciarCuadro(t); });
    const auto e = opciones(200, QStringLiteral("Cuadro de Mercaderías"));
    if (!e)
        return anulado();
    esperando(true);
    // Index 1 of the report combo asks for the official figures.
    const bool oficial = DatosInforme->ComboInf->currentIndex() == 1;
    // Read before Cierre clears it at the end of this method.
    const bool vendidos = ModoCuadro == QLatin1String("R");
    const auto r = MainDataModule->Guardar([&](bd::Transaccion &t) {
        return Calculos::LlenarCuadro(t, desde(*e), hasta(*e), Ajustes::Actual().tienda.IVA, oficial, vendidos);
    });
    // Hidden here already so the message below shows without it; the second hide in Cierre does no
    // harm.
    esperando(false);
    if (r == Calculos::ResultadoCuadro::SinMovimientos) {
        Dialogos::Mensaje(QStringLiteral("No existe información para el período consultado."));
        return;
    }
    // The same filled table feeds either the products-sold layout or the full goods table.
    InformeCuadro(vendidos ? QStringLiteral("prodvendidos.rpt") : QStringLiteral("cuadrome.rpt"),
                  desde(*e), hasta(*e), Destino);
}

void TMenuInformes::ProveedoresClick() {
    InformeSimple(QStringLiteral("infprov.rpt"), Destino);
}

void TMenuInformes::ComprasClick() {
    if (!opciones(10, QStringLiteral("Compras Totalizadas")))
        return anulado();
    // Index 1 of the report combo is passed as the yes/no choice of the purchases report.
    InformeCompras(DatosInforme->ComboInf->currentIndex() == 1,
                   DatosInforme->Familia->currentText(), Destino);
}

void TMenuInformes::ComprasTotClick() {
    fechas(QStringLiteral("infCompras.rpt"), QStringLiteral("Compras Totalizadas"));
}

void TMenuInformes::ListCompClick() {
    fechas(QStringLiteral("ListComp.rpt"), QStringLiteral("Listado de Compras por Periodo"),
           "Emision Cancelada");
}

void TMenuInformes::detalleClick() {
    const auto e = opciones(60, QStringLiteral("Detalle Operación Venta"));
    if (!e)
        return anulado();
    const QString &codigo = e->codigo;
    const QString noExiste =
        QStringLiteral("El Número de operación no existe, no puede mostrar reporte.");
    // Accepts an optional sign and surrounding spaces, so " 42 " passes and "4a" or "4.5" is
    // refused with its own message.
    static const QRegularExpression entero(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    if (!entero.match(codigo).hasMatch()) {
        Dialogos::Mensaje(QStringLiteral("El Número de operación \"%1\" no es un número entero.")
                              .arg(codigo.trimmed()));
        return;
    }
    // A whole number beyond any operation number names no operation.
    bool ok = false;
    // A digit string too long for a 64-bit number fails conversion and gets the not-found message;
    // "-5" passes the pattern but is refused here as negative, and 3000000000 as above the largest
    // int.
    const qlonglong n = codigo.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > 2147483647LL) {
        Dialogos::Mensaje(noExiste);
        return;
    }
    const int operacion = int(n);
    const auto cab = MainDataModule->Guardar([&](bd::Transaccion &t) {
        // The operation is looked up for this computer's cash box number only.
        return Calculos::DetalleOperacion(t, operacion, Ajustes::Actual().caja.NumeroCaja);
    });
    if (!cab) {
        Dialogos::Mensaje(noExiste);
        return;
    }
    InformeDetalleOperacion(*cab, Destino);
}

void TMenuInformes::CartolaClick() {
    const auto e = opciones(31, QStringLiteral("Cartola Cliente"));
    if (!e)
        return anulado();
    QString codigo = e->codigo;
    // An empty code or a single space means all clients.
    if (codigo.isEmpty() || codigo == QLatin1String(" "))
        codigo = QString::fromLatin1(Todos);
    const auto c = MainDataModule->Leer(
        [&](bd::Transaccion &t) { return Calculos::ClienteDeCartola(t, codigo); });
    if (!c) {
        Dialogos::Mensaje(
            QStringLiteral("El Código de Vendedor no existe, no puede mostrar reporte."));
        return;
    }
    InformeCartola(*c, FechaHora(e->fechaDesde, e->horaDesde),
                   FechaHora(e->fechaHasta, e->horaHasta), Destino);
}

void TMenuInformes::DeudoresClick() {
    const auto e = opciones(50, QStringLiteral("Varios Deudores"));
    if (!e)
        return anulado();
    // Debts are recalculated with an empty argument before the list is drawn, so the report shows
    // fresh balances.
    MainDataModule->RecalculaDeuda(QString());
    InformeFechas(QStringLiteral("ListDeudor.rpt"), desde(*e), hasta(*e), Destino);
}

void TMenuInformes::UtilPeriodoClick() {
    fechas(QStringLiteral("ReplUtil.rpt"), QStringLiteral("Utilidades por Período"));
}

void TMenuInformes::VentasBrutasClick() {
    const auto e = opciones(40, QStringLiteral("Ventas Brutas"));
    if (!e)
        return anulado();
    const QString rango = DatosInforme->ComboInf->currentText();
    // The seller filter is trimmed; an empty range choice is sent as "Todas".
    InformeVentasBrutas(desde(*e), hasta(*e), DatosInforme->Vendedor->text().trimmed(),
                        rango.isEmpty() ? QStringLiteral("Todas") : rango, Destino);
}

void TMenuInformes::InventarioClick() {
    inventario(QStringLiteral("InfInven.rpt"), QStringLiteral("Inventario de Productos"));
}

void TMenuInformes::CodificacionClick() {
    inventario(QStringLiteral("InfCodi.rpt"), QStringLiteral("Codificación de Productos"));
}

void TMenuInformes::UtilProductoClick() {
    const auto e = opciones(30, QStringLiteral("Utilidades por Producto"));
    if (!e)
        return anulado();
    // The dialog shows no hours for this kind: whole days.
    InformeUtilProducto(e->codigo, InicioDia(desde(*e)), FinDia(hasta(*e)), Destino);
}

void TMenuInformes::InfRankingClick() {
    const auto e = opciones(100, QStringLiteral("Ranking"));
    // Unlike most reports, a cancel here ends quietly with no message.
    if (!e)
        return;
    QComboBox *fam = DatosInforme->Familia;
    // Index 0, or no selection, sends an empty family to the procedure; the report title below
    // still uses the combo's text.
    const QString familia = fam->currentIndex() <= 0 ? QString() : fam->currentText();
    esperando(true);
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            t.procedimiento(QStringLiteral("GENERARANKING"),
                            {{QStringLiteral("FECHAINI"), QVariant(InicioDia(desde(*e)))},
                             {QStringLiteral("FECHAFIN"), QVariant(InicioDia(hasta(*e)))},
                             {QStringLiteral("FAMILIA"), QVariant(familia)}});
        });
    } catch (...) {
        // The waiting label is hidden before the error goes on to seguro, which reports it.
        esperando(false);
        throw;
    }
    esperando(false);
    InformeRanking(e->fechaDesde, e->fechaHasta, fam->currentText(), Destino);
}

void TMenuInformes::BbtRankFamClick() {
    // The family table is emptied before the dialog, so it is empty even after a cancel.
    MainDataModule->Guardar([](bd::Transaccion &t) { Calculos::VaciarRankFam(t); });
    const auto e = opciones(100, QStringLiteral("Detalle Ventas por Familia"));
    if (!e)
        return;
    QComboBox *fam = DatosInforme->Familia;
    const bool todas = fam->currentIndex() <= 0;
    const QString familia = todas ? QString() : fam->currentText();
    esperando(true);
    bool hay = false;
    try {
        hay = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return Calculos::LlenarRankFam(t, desde(*e), hasta(*e), familia);
        });
    } catch (...) {
        esperando(false);
        throw;
    }
    esperando(false);
    // The message only warns: the report still runs, showing the emptied table.
    if (!hay)
        Dialogos::Mensaje(QStringLiteral("No Existen productos para la Familia Seleccionada."));
    InformeVentasFamilia(e->fechaDesde, e->fechaHasta, todas ? QStringLiteral("TODAS") : familia,
                         Destino);
}

void TMenuInformes::MasInformesClick() {
    // Created on first use and kept; its callback runs the products-sold goods table on this menu.
    if (!masInf_)
        masInf_ = new TForm_MasInf([this] { ProductosVendidos(); });
    Marco::MostrarOcultando(this, masInf_);
}

void TMenuInformes::ProductosVendidos() {
    // Cleared again by CuadroMercaderiaClick's Cierre when the table ends.
    ModoCuadro = QStringLiteral("R");
    CuadroMercaderiaClick();
}

void TMenuInformes::cuadromercaClick() {
    // Shortcut Shift+Ctrl+F2: only empties the goods table and asks the options, producing no
    // report.
    MainDataModule->Guardar([](bd::Transaccion &t) { Calculos::VaciarCuadro(t); });
    if (!opciones(200, QStringLiteral("Cuadro de Mercaderías")))
        Dialogos::Mensaje(QStringLiteral("No existe información para el período consultado."));
}

void TMenuInformes::BitBtn1Click() {
    // Shortcut Shift+Ctrl+F3: only empties the family table and asks the options, producing no
    // report.
    MainDataModule->Guardar([](bd::Transaccion &t) { Calculos::VaciarRankFam(t); });
    if (!opciones(101, QStringLiteral("Resumen Ventas por Familia")))
        Dialogos::Mensaje(QStringLiteral("Emision Cancelada"));
}

TMenuInformes *MenuInformes() {
    // One menu for the whole program, created on the first call and never deleted, so its state
    // such as Destino persists between openings.
    static TMenuInformes *menu = nullptr;
    if (!menu)
        menu = new TMenuInformes;
    return menu;
}

void MostrarTMenuInformes(QDialog *llamador) {
    Marco::MostrarOcultando(llamador, MenuInformes());
}
