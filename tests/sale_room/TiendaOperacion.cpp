/*
 * Test fixture for the sale room. SetUp builds a fresh database through BaseFresca, seeds it in
 * Poblar, then fixes global settings, the session user, the clock and the fiscal emulator folder
 * for port 1. TearDown undoes the clock and the Inicio pointer before the base teardown runs. The
 * helpers insert sale lines directly, read stock, counts and drawer movement back through
 * single-value queries, and read or write the emulator's memory and fault files.
 */
#include "tests/sale_room/TiendaOperacion.h"

#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/EmuladorFiscal.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/LineasVenta.h"
#include "tests/support/Semillas.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

void TiendaOperacion::Poblar() {
    // Each PC is registered through the REGISTRACAJA procedure.
    for (const char *pc : {"PC1", "PC2"})
        T().procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
    // Correlative 57 belongs to IMPRESORA1, which both drawers name through item 1 of VARIOSCORRE,
    // and which SetUp also sets as the drawer's correlative printer.
    T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
    for (const char *caja : {"CAJA1", "CAJA2"})
        T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', ?)",
                     {caja});
    struct { const char *cod, *desc, *medida; int impuesto; double precio; } prods[] = {
        {"0001", "Leche", "Unidad", 0, 1000},
        {"0002", "Huevos", "Unidad", 2, 400},
        {"0003", "Queso", "Kilo", 0, 2000}};
    // Cost and net figures derive from the sale price: Leche at 1000 gets cost 600, net cost 500
    // and net price 1000 / 1.19, about 840.34.
    for (auto p : prods) {
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = p.cod,
                                                .descripcion = p.desc,
                                                .medida = p.medida,
                                                .impuesto = p.impuesto,
                                                .costo = p.precio * 0.6,
                                                .precioVenta = p.precio,
                                                .costoNeto = p.precio * 0.5,
                                                .precioNeto = p.precio / 1.19,
                                                .stock = Semilla::Existencias(10, 10, 0)});
    }
    // All seeded rows are committed together after the inserts.
    T().commit();
}

void TiendaOperacion::SetUp() {
    // Base setup runs first so Poblar writes into the fresh database.
    BaseFresca::SetUp();
    Poblar();
    // Settings are written after seeding; CAJA1, number 1, matches the seeded VARIOSCORRE row.
    Ajustes::Actual().caja.NombreCaja = "CAJA1";
    Ajustes::Actual().caja.NumeroCaja = 1;
    Ajustes::Actual().caja.ImpresoraCorrelativo = "IMPRESORA1";
    Ajustes::Actual().tienda.MinimoBoleta = 500;
    Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Texto;
    Ajustes::Actual().tienda.ModoBoletaFiscal = false;
    Ajustes::Actual().tienda.PuertoImpresora = "COM1";
    Ajustes::Actual().tienda.ValidarSaldo = false;
    Ajustes::Actual().tienda.DescuentoMaximo = 1000;
    Ajustes::Actual().tienda.MediosDePago = false;
    Ajustes::Actual().tienda.TipoDeVenta = false;
    Ajustes::Actual().tienda.RedondeoTotal = false;
    Ajustes::Actual().equipo.TerminalNotaVenta = false;
    Ajustes::Actual().equipo.CajaNotaVenta = false;
    Ajustes::Actual().tienda.PuntosActivos = false;
    Ajustes::Actual().tienda.PuertoGaveta.clear();
    Sesion::Actual().UsuarioActual = "ana";
    Sesion::Actual().PrivilegioActual = 0;
    // The global Inicio points into the fixture-owned object.
    inicio = std::make_unique<TInicio>();
    Inicio = inicio.get();
    // The clock is pinned to one moment so time-stamped rows are reproducible across runs.
    Reloj::fijar(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // The port 1 emulator folder must exist before memoriaFiscal or fallasFiscales touch it; the
    // test stops here if it cannot be created.
    ASSERT_TRUE(QDir().mkpath(EmuladorFiscal::CarpetaPuerto(Rutas::CarpetaFiscal(), 1)));
    // Both calls clear per-test hooks, the first by passing an empty factory.
    FiscalPrinter::fijarFabrica({});
    Pantallas::limpiarGuiones();
}

void TiendaOperacion::TearDown() {
    // Steps mirror SetUp in reverse: the clock gets a null date-time, Inicio is cleared before its
    // object is destroyed so the global does not dangle, and the base teardown runs last.
    Reloj::fijar(QDateTime());
    Inicio = nullptr;
    inicio.reset();
    BaseFresca::TearDown();
}

void TiendaOperacion::linea(int venta, const char *codigo, double cantidad, double precio,
                            const QString &caja) {
    // An unknown code yields a null description, and the line is stored as "Sin nombre".
    auto d = T().escalar("select DESCRIPCION from MAESPRDT where CODIDBASICO = ?", {codigo});
    // The table comes from LineasVenta::TablaVenta; subtotal and total both equal price times
    // quantity with no discount, so 2 units at 400 store 800 in each.
    T().ejecutar(QString("insert into %1 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                         "DESCUENTO, TOTAL, CAJA) values (?, ?, ?, ?, ?, 0, ?, ?)")
                     .arg(LineasVenta::TablaVenta(venta)),
                 {codigo, d.isNull() ? QString("Sin nombre") : d.toString(), precio, cantidad,
                  precio * cantidad, precio * cantidad, caja});
    // Each line is committed on its own.
    T().commit();
}

double TiendaOperacion::stock(const char *codigo) {
    // A product with no stock row gives a null value, which reads as 0.
    return T().escalar("select ACTUALNEGOCIO from MAESTOCK where CODIDBASICO = ?", {codigo})
        .toDouble();
}

int TiendaOperacion::contar(const QString &sql, const QVector<QVariant> &p) {
    // A null result reads as 0.
    return T().escalar(sql, p).toInt();
}

double TiendaOperacion::sumaCaja() {
    // What the journal's rows moved the drawers by (money paid out shows as a positive amount).
    return T().escalar("select coalesce(sum(FINCAJA - INICAJA), 0) from TRXCAJA").toDouble();
}

QJsonObject TiendaOperacion::memoriaFiscal() {
    QFile f(QDir(EmuladorFiscal::CarpetaPuerto(Rutas::CarpetaFiscal(), 1))
                .filePath(EmuladorFiscal::ArchivoMemoria));
    // A missing file returns an empty object, and text that is not valid JSON also yields an empty
    // object.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void TiendaOperacion::fallasFiscales(const QString &texto) {
    QFile f(QDir(EmuladorFiscal::CarpetaPuerto(Rutas::CarpetaFiscal(), 1))
                .filePath(EmuladorFiscal::ArchivoFallas));
    // The file is truncated before writing, and the test stops if it cannot be opened.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}
