// Printing against a real database: the report receipt and its parameters, the text receipt
// through a mapped port, the drawer, the cancelled-sales log, the sounds and the F5 window.
#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "core/Salida.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Puertos.h"
#include "platform/Reloj.h"
#include "platform/Sonido.h"
#include "sale_room/Recibos.h"
#include "sale_room/Sonidos.h"
#include "sale_room/UltimoVuelto.h"
#include "sale_room/VentasAnuladas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The warning expected whenever the text receipt cannot reach its printer port.
const char *const SinImpresora =
    "¡¡ Falta conectar la impresora de boletas  o Desactive la  casilla Imprimir Boleta !!";

QByteArray leer(const QString &f) {
    // An unreadable or missing file reads as an empty array, so it compares unequal to any
    // expected content.
    QFile a(f);
    return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
}

// Runs pdftotext with -layout to standard output and waits up to 30 seconds; if the tool cannot
// start, the text is empty and the content checks fail.
QString textoPdf(const QString &pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints against a fresh database with the clock, the shop settings and the printing output fixed,
// so PDFs and port files can be compared exactly.
class Impresion : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Fixed at 09:07:01, which the receipt prints as Hora:09:07 and the cancelled-sales log
        // stamps as 09:07:01.
        Reloj::fijar(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1)));
        Ajustes::Actual().caja.NombreCaja = "CAJA1";
        Ajustes::Actual().tienda.NombreNegocio = "Almacén La Ñusta";
        Ajustes::Actual().tienda.DireccionNegocio = "Av. Matta 123";
        Ajustes::Actual().tienda.CopiasBoleta = 1;
        Ajustes::Actual().equipo.SegundaImpresora.clear();
        Ajustes::Actual().equipo.CopiasImpresora2 = 1;
        Ajustes::Actual().tienda.PuertoImpresora = "LPT1";
        Ajustes::Actual().tienda.PuertoGaveta.clear();
        Ajustes::Actual().tienda.LargoBoleta = 1;
        Ajustes::Actual().equipo.DirExportacion.clear();
        // Sends printed reports to PDF files in the test folder, which the tests then read back as
        // VtaConta.rpt-1.pdf and similar names.
        Recibos::fijarSalida({true, dir->path()});
        auto &t = T();
        // Each block of statements opens the transaction first and commits it at the end.
        t.asegurarActiva();
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
        // With 57 stored, the next receipt is 58, as registrar("BOLETA") shows.
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', "
                   "'CAJA1')");
        struct {
            const char *cod, *desc;
            int imp;
            double precio;
        } prods[] = {{"0001", "Azúcar Iansa 1kg", 0, 1000}, {"0002", "Huevos color", 2, 500}};
        for (auto p : prods)
            Semilla::Sembrar(t, Semilla::Producto{.codigo = p.cod,
                                                  .descripcion = QString::fromUtf8(p.desc),
                                                  .medida = "Unidad",
                                                  .impuesto = p.imp,
                                                  .costo = 1,
                                                  .precioVenta = p.precio,
                                                  .costoNeto = 1,
                                                  .precioNeto = 1});
        linea("TMPVENTA", "0001", "Azúcar Iansa 1kg", 1000, 2, "CAJA1");
        linea("TMPVENTA", "0002", "Huevos color", 500, 1.5, "CAJA1");
        // A line of another cash box; no receipt and no cancelled-sales log for CAJA1 may show it.
        linea("TMPVENTA", "0001", "Otra caja", 9999, 1, "CAJA2");
        t.commit();
    }
    void TearDown() override {
        // Clears the fixed clock and the output redirection so that later tests do not inherit
        // them.
        Reloj::fijar({});
        Recibos::fijarSalida({});
        BaseFresca::TearDown();
    }
    // Writes a temporary sale line with a discount of 0, and subtotal and total both set to
    // precio×cant, e.g. 1000×2=2000.
    void linea(const char *tabla, const char *cod, const char *desc, double precio, double cant,
               const char *caja) {
        T().ejecutar(
            QString("insert into %1 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                    "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, ?, ?, ?, ?, 0, ?, ?)")
                .arg(tabla),
            {cod, QString::fromUtf8(desc), precio, cant, precio * cant, precio * cant, caja});
    }
    // Maps a port in the [Puertos] section of the configuration file; an "archivo:" value makes
    // the port a file, while a bare path must name a device that already exists.
    void mapear(const QString &puerto, const QString &valor) {
        ASSERT_TRUE(ArchivoIni(Rutas::ConfigIni()).escribir("Puertos", puerto, valor));
    }
    // An operation that matches the seeded CAJA1 lines: 2000 taxable plus 750 exempt gives the
    // 2750 to pay.
    Recibos::OperacionGrabada op() {
        Recibos::OperacionGrabada o;
        o.venta = 1;
        o.boletaGrabada = "58";
        o.tipoDocumento = "BOLETA";
        o.vendedor = "7";
        o.total = 2750;
        o.totalPagar = 2750;
        o.afectoVenta = 2000;
        o.exentoVenta = 750;
        o.afectoOperacion = 2000;
        o.descuento = "0";
        o.detallePago = "BOLETA - EFECTIVO";
        o.pagoEfectivo = 2750;
        o.formaPago = "EFECTIVO";
        return o;
    }
    // Records the CAJA1 sale through REGISTRAVENTA inside a saved transaction and returns the
    // number the procedure gives as BOLETA; documento picks the document type and a nonzero fiscal
    // forces that number.
    int registrar(const QString &documento, double fiscal = 0) {
        return MainDataModule->Guardar([&](bd::Transaccion &t) {
            return t
                .procedimiento("REGISTRAVENTA", {{"TEMPORAL", 1},
                                                 {"TIPOVENTA", 0},
                                                 {"SUBTOTALVENTA", 2750.0},
                                                 {"DESCUENTOVENTA", 0.0},
                                                 {"TOTALVENTA", 2750.0},
                                                 {"VENDEDOR", "7"},
                                                 {"USUARIO", "ana"},
                                                 {"TIPOCREDITO", 1},
                                                 {"IDAUX", ""},
                                                 {"CAUSAAUX", ""},
                                                 {"OPERCONBOL", 1},
                                                 {"TIPOCREDITOAUX", 0},
                                                 {"TOTALCONBOL", 0.0},
                                                 {"CAJA", 1},
                                                 {"CODEVENTO", 0},
                                                 {"CODVENDEDOR", 7},
                                                 {"AFECTO", 2000.0},
                                                 {"DOCUMENTO", ""},
                                                 {"FORMAPAGO", "EFECTIVO"},
                                                 {"BOLETAFISCAL", fiscal},
                                                 {"PARTECREDITO", 0.0},
                                                 {"TIPOVENTA2", documento}})["BOLETA"]
                .toInt();
        });
    }
};

} // namespace

TEST_F(Impresion, FacturaTomaElSiguienteNumeroDeFacturaYLoImprime) {
    // Invoices take their own sequence, 1 then 2, while the receipt goes on from 57 to 58.
    EXPECT_EQ(registrar("FACTURA"), 1);
    EXPECT_EQ(registrar("FACTURA"), 2);
    EXPECT_EQ(registrar("BOLETA"), 58);
    // A fiscal receipt printed for it keeps its own number.
    EXPECT_EQ(registrar("FACTURA", 70), 70);
    auto &t = T();
    t.asegurarActiva();
    // The invoice sequence stops at 2 and the receipt correlative moves to the fiscal 70; the two
    // receipt rows and the two invoice totals are counted separately.
    EXPECT_EQ(t.escalar("select NUMERO from CORRE where TIPO = 'FA'").toInt(), 2);
    EXPECT_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toInt(), 70);
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS").toInt(), 2);
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC where NRODOC in (1, 2)").toInt(), 2);
    t.commit();

    Recibos::OperacionGrabada o = op();
    o.tipoDocumento = "FACTURA";
    o.boletaGrabada = "2";
    o.vendedor = "7";
    o.descuento = "100";
    o.detallePago = "FACTURA - T. DEBITO";
    o.numeroNota = "12";
    o.ajusteRedondeo = -3;
    o.parteCredito = 400;
    o.pagoEfectivo = 0;
    o.formaPago = "T. DEBITO";
    o.documentoPago = "778899";
    // The report parameters come as 15 typed values in a fixed order: the cash box, the shop name
    // and address, then the operation's number, seller, amounts, discount, payment detail, note,
    // exempt amount, rounding, credit part and cash, and last the payment document.
    const auto v = Recibos::ParametrosBoleta(o);
    using T = Informe::Tipo;
    const QVector<QPair<T, QVariant>> esperado = {{T::Texto, "CAJA1"},
                                                  {T::Texto, QString::fromUtf8("Almacén La Ñusta")},
                                                  {T::Texto, "Av. Matta 123"},
                                                  {T::Texto, "2"},
                                                  {T::Texto, "7"},
                                                  {T::Numero, 2750.0},
                                                  {T::Numero, 2000.0},
                                                  {T::Texto, "100"},
                                                  {T::Texto, "FACTURA - T. DEBITO"},
                                                  {T::Texto, "12"},
                                                  {T::Numero, 750.0},
                                                  {T::Numero, -3.0},
                                                  {T::Numero, 400.0},
                                                  {T::Numero, 0.0},
                                                  {T::Texto, "DOCUMENTO: 778899"}};
    // Checked first so that the loop never reads past a shorter vector.
    ASSERT_EQ(v.size(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(v[i].tipo, esperado[i].first) << i;
        EXPECT_EQ(v[i].dato, esperado[i].second) << i;
    }
    o.formaPago = "EFECTIVO";
    // With cash payment the last parameter is empty instead of "DOCUMENTO: …".
    EXPECT_EQ(Recibos::ParametrosBoleta(o)[14].dato.toString(), "");
}

TEST_F(Impresion, BoletaEnInformeMuestraLineasYTotales) {
    Recibos::ImprimirBoleta(op());
    // The report shows only CAJA1 lines, the 2750 to pay, the 750 exempt and the receipt number.
    const QString txt = textoPdf(dir->path() + "/VtaConta.rpt-1.pdf");
    EXPECT_TRUE(txt.contains(QString::fromUtf8("Azúcar Iansa 1kg"))) << txt.toStdString();
    EXPECT_TRUE(txt.contains("Huevos color"));
    EXPECT_FALSE(txt.contains("Otra caja"));
    EXPECT_TRUE(txt.contains(QRegularExpression("TOTAL A PAGAR:\\s+2750")));
    EXPECT_TRUE(txt.contains(QRegularExpression("Exento:\\s+750")));
    EXPECT_TRUE(txt.contains(QString::fromUtf8("N° 58")));
    // No second printer: no summary.
    EXPECT_FALSE(QFile::exists(dir->path() + "/VtaConta.rav-1.pdf"));

    Ajustes::Actual().equipo.SegundaImpresora = "Cocina";
    Ajustes::Actual().equipo.CopiasImpresora2 = 2;
    Recibos::ImprimirBoleta(op());
    // Two copies for the second printer give two summary files, and the first shows the fixed date
    // and time and the total with a thousands dot.
    EXPECT_TRUE(QFile::exists(dir->path() + "/VtaConta.rav-2.pdf"));
    const QString resumen = textoPdf(dir->path() + "/VtaConta.rav-1.pdf");
    EXPECT_TRUE(resumen.contains(QRegularExpression("05/03/2026\\s+09:07")))
        << resumen.toStdString();
    EXPECT_TRUE(resumen.contains(QRegularExpression("TOTAL:\\s+2.750")));
    EXPECT_TRUE(resumen.contains("Huevos color"));
}

TEST_F(Impresion, TicketDeNotaConSuCodigo) {
    // The ticket carries the 12-digit code built from "345", the note number 9, and the sale lines
    // read from the temporary table.
    Recibos::ImprimeTicketNota(2750, "345", 1, "9", "7");
    const QString txt = textoPdf(dir->path() + "/TicketNota.rav-1.pdf");
    EXPECT_TRUE(txt.contains(Recibos::CodigoTicketNota("345"))) << txt.toStdString();
    EXPECT_TRUE(txt.contains(QString::fromUtf8("Nota N° 9")));
    EXPECT_TRUE(txt.contains("Huevos color"));
}

TEST_F(Impresion, BoletaDeTextoAlPuertoConProductoFaltante) {
    const QString archivo = dir->path() + "/lpt1.txt";
    mapear("LPT1", "archivo:" + archivo);
    T().asegurarActiva();
    // Code 0003 has no seeded product, so this line cannot be matched.
    linea("TMPVENTA", "0003", "No existe", 10, 1, "CAJA1");
    T().commit();
    {
        RespondedorGuion r;
        // The unmatched line raises this warning once, yet the receipt is still printed and the
        // call reports success.
        r.espera("Error en lectura Base Temporal. Contacte Distribuidor.");
        EXPECT_TRUE(Recibos::ImprimeBoletaTexto(op()));
    }
    const QByteArray b = leer(archivo);
    // LargoBoleta is 1, so the file starts with the layout-1 bytes, the next receipt number 58 and
    // the fixed date.
    EXPECT_TRUE(b.startsWith("\x1b"
                             "C\x11\r\n N.Bol : 58\r\n Fecha :5 marzo 2026 Hora:09:07\r\n"));
    EXPECT_TRUE(b.contains(" 02,00 Az\xA3"
                           "car Iansa   1000   2000\r\n"));
    EXPECT_TRUE(b.contains(" 01,50 Huevos color    500    750\r\n"));
    // The unmatched product leaves no trace in the bytes.
    EXPECT_FALSE(b.contains("No existe"));
    EXPECT_TRUE(b.endsWith(" Total Afecto $:   2.000\r\n A Pagar       :   2.750\r\n\x1b"
                           "f\r\n"));
}

TEST_F(Impresion, SinImpresoraSeAvisaYLaVentaSigueGrabada) {
    // The port is not mapped, or it names a device that does not exist (never created).
    for (const QString &mapa : {QString(), dir->path() + "/no/existe"}) {
        if (!mapa.isEmpty())
            mapear("LPT1", mapa);
        RespondedorGuion r;
        r.espera(SinImpresora);
        EXPECT_FALSE(Recibos::ImprimeBoletaTexto(op()));
    }
    // Failing to print must not create the missing device path.
    EXPECT_FALSE(QFile::exists(dir->path() + "/no/existe"));
    // The database names a port, never a path.
    Ajustes::Actual().tienda.PuertoImpresora = dir->path() + "/lpt.txt";
    RespondedorGuion r;
    r.espera(SinImpresora);
    EXPECT_FALSE(Recibos::ImprimeBoletaTexto(op()));
    EXPECT_FALSE(QFile::exists(dir->path() + "/lpt.txt"));
}

TEST_F(Impresion, TicketSimpleEnModoFiscal) {
    const QString archivo = dir->path() + "/lpt1.txt";
    mapear("LPT1", "archivo:" + archivo);
    // In fiscal mode the operation prints as the simple ticket; the mode is then put back to
    // Informe.
    Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Fiscal;
    Recibos::ImprimirSegunModo(op());
    Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Informe;
    // Quantities 2 and 1.5 both print as "2", and the amount to pay comes before the taxable
    // total.
    EXPECT_EQ(leer(archivo), QByteArray("\x1b"
                                        "C\x10\r\n N.Bol : 58\r\n Fecha :5 marzo 2026 "
                                        "Hora:09:07\r\n 2 Az\xA3"
                                        "car Iansa   1000   2000\r\n"
                                        " 2 Huevos color    500    750\r\n"
                                        " A Pagar       :   2.750\r\n"
                                        " Total Afecto $:   2.000\r\n\x1b"
                                        "f\r\n"));
}

TEST_F(Impresion, GavetaEscribeSinTruncarNiCrear) {
    const QString archivo = dir->path() + "/gaveta";
    // Each failure case must return false and leave nothing on disk: no drawer port set, a port
    // that is not mapped, and a mapping to a missing path.
    EXPECT_FALSE(Recibos::AbreGaveta()); // no drawer configured
    Ajustes::Actual().tienda.PuertoGaveta = "COM2";
    EXPECT_FALSE(Recibos::AbreGaveta()); // not mapped
    mapear("COM2", archivo);
    EXPECT_FALSE(Recibos::AbreGaveta()); // a device path that is not there is not created
    EXPECT_FALSE(QFile::exists(archivo));
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    // Once the file exists, the drawer bytes are appended and the earlier content "antes" is kept.
    EXPECT_TRUE(Recibos::AbreGaveta());
    EXPECT_EQ(leer(archivo), QByteArray("antes\x1bp000\r\n"));
    // A port name that climbs out of its folder is refused with an exception.
    EXPECT_THROW(Puertos::Resolver("../COM2", Rutas::ConfigIni()), Puertos::Error);
}

TEST(VentasAnuladas, EncabezadoUnaVezYFechaHoraJuntas) {
    QTemporaryDir d;
    int segundo = 0;
    // Each call of this clock takes one second more, so every logged line gets its own timestamp.
    auto reloj = [&] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, segundo++)); };
    auto L = [](const char *codigo, const char *desc, double precio, double cant, double sub) {
        return LineaVenta{.codigo = codigo,
                          .descripcion = QString::fromUtf8(desc),
                          .precio = precio,
                          .cantidad = cant,
                          .subtotal = sub};
    };
    EXPECT_EQ(VentasAnuladas::Agregar(d.path(), {L("0001", "Pan", 1200, 1.5, 1800)}, "ana", reloj),
              VentasAnuladas::Resultado::Escrito);
    EXPECT_EQ(VentasAnuladas::Agregar(
                  d.path(),
                  {L("0002", "Té", 990, 2, 1980), L("0003", "Sal", 300.25, 0.125, 37.53125)}, "ana",
                  reloj),
              VentasAnuladas::Resultado::Escrito);
    // The header is written only once, on the first append; date and time run together with no
    // separator, and amounts keep only the decimals they need, e.g. 0.125 and 37.53125.
    EXPECT_EQ(leer(d.path() + "/VentasAnuladas.txt"),
              QString::fromUtf8(
                  "Fecha\tCodigo Producto\tDescripcion\tPrecio\tCantidad\tSubTotal\tUsuario\r\n"
                  "05/03/202609:07:00\t0001\tPan\t1200\t1.5\t1800\tana\r\n"
                  "05/03/202609:07:01\t0002\tTé\t990\t2\t1980\tana\r\n"
                  "05/03/202609:07:02\t0003\tSal\t300.25\t0.125\t37.53125\tana\r\n")
                  .toUtf8());
    EXPECT_EQ(
        VentasAnuladas::Agregar(d.path() + "/falta", {L("0001", "Pan", 1, 1, 1)}, "ana", reloj),
        VentasAnuladas::Resultado::SinCarpeta);
    EXPECT_FALSE(QFile::exists(d.path() + "/falta"));
}

TEST_F(Impresion, RegistroDeAnuladasDesdeLaVenta) {
    // No export folder: nothing written, nothing said.
    EXPECT_TRUE(VentasAnuladas::RegistraVentaAnulada(1, "ana"));
    Ajustes::Actual().equipo.DirExportacion = dir->path() + "/export";
    // The folder is named but not there yet, and the call still returns true.
    EXPECT_TRUE(VentasAnuladas::RegistraVentaAnulada(1, "ana"));
    ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion));
    EXPECT_TRUE(VentasAnuladas::RegistraVentaAnulada(1, "ana"));
    const QStringList l =
        QString::fromUtf8(leer(Ajustes::Actual().equipo.DirExportacion + "/VentasAnuladas.txt"))
            .split("\r\n", Qt::SkipEmptyParts);
    // The CAJA2 line is left out, and the first data line carries the fixed clock time 09:07:01.
    ASSERT_EQ(l.size(), 3); // header and this cash box's two lines
    EXPECT_EQ(l[1],
              QString::fromUtf8("05/03/202609:07:01\t0001\tAzúcar Iansa 1kg\t1000\t2\t2000\tana"));
    // An unwritable log is reported; the caller goes on.
    Ajustes::Actual().equipo.DirExportacion = dir->path() + "/export2";
    // A folder standing where the log file should be makes the write fail, which brings the
    // message and a false result.
    ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion + "/VentasAnuladas.txt"));
    RespondedorGuion r;
    r.espera(QString("No se pudo escribir el archivo %1/VentasAnuladas.txt. Revise la carpeta de "
                     "exportación.")
                 .arg(Ajustes::Actual().equipo.DirExportacion));
    EXPECT_FALSE(VentasAnuladas::RegistraVentaAnulada(1, "ana"));
}

// What the till writes is the shop's user's alone, also on a data root an older version left
// open to every user: after the start, a sale, a cancelled sale, the exit export and a report.
TEST_F(Impresion, LoQueEscribeLaCajaEsSoloDelUsuario) {
    // With umask 022, files made without explicit permissions would come out readable by group and
    // others.
    const mode_t antes = ::umask(022); // a login shell's
    const QString raiz = Rutas::Raiz(), exportar = raiz + "/exportar";
    ASSERT_TRUE(QDir().mkpath(exportar));
    // An export file from the day before, left in the data root before the till starts.
    QFile viejo(exportar + "/" + Salida::NombreExportacion(QDateTime(QDate(2026, 3, 4), {20, 0})));
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("Codigo\r\n");
    viejo.close();
    // An older, group- and world-readable tree: folders at 0755 and the old export at 0644.
    for (const QString &c : {raiz, exportar, Rutas::CarpetaInformes()})
        ::chmod(QFile::encodeName(c).constData(), 0755);
    ::chmod(QFile::encodeName(viejo.fileName()).constData(), 0644);
    // CrearRaiz is expected to tighten the existing tree, not just new entries.
    ASSERT_TRUE(Rutas::CrearRaiz()); // the start
    Recibos::fijarSalida({true, Rutas::CarpetaInformes()});
    Ajustes::Actual().equipo.DirExportacion = exportar;
    EXPECT_TRUE(VentasAnuladas::RegistraVentaAnulada(1, "ana"));
    EXPECT_GT(registrar("BOLETA"), 0);
    Recibos::ImprimirBoleta(op());
    EXPECT_EQ(Salida::ExportarSaldoVenta(exportar), Salida::Resultado::Escrito);
    ::umask(antes);

    int archivos = 0;
    QDirIterator it(raiz, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(raiz).constData(), &st), 0);
    // Every folder, the root included, must be 0700; files must have no group or other bits at
    // all.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    while (it.hasNext()) {
        const QString c = it.next();
        // lstat checks links themselves rather than their targets.
        ASSERT_EQ(::lstat(QFile::encodeName(c).constData(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            EXPECT_EQ(st.st_mode & 07777, 0700u) << c.toStdString();
        } else {
            ++archivos;
            EXPECT_EQ(st.st_mode & 0077, 0u) << c.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(Rutas::CarpetaInformes() + "/VtaConta.rpt-1.pdf"));
    EXPECT_TRUE(QFile::exists(exportar + "/VentasAnuladas.txt"));
    // The old export, the cancelled-sales log and the new export.
    EXPECT_EQ(QDir(exportar).entryList(QDir::Files).size(), 3);
    // More than 10 files shows that the walk really went through the written tree.
    EXPECT_GT(archivos, 10);
}

namespace {

struct Grabadora : Sonido::Reproductor {
    QStringList tocados;
    bool abre = true;
    QString error;
    QString abierto;
    void cerrar() override { abierto.clear(); }
    bool abrir(const QString &a, QString *) override {
        abierto = a;
        return abre;
    }
    bool reproducir(QString *e) override {
        if (!error.isEmpty()) {
            if (e)
                *e = error;
            return false;
        }
        tocados << QFileInfo(abierto).fileName();
        return true;
    }
};

// Points the data root at a temporary folder and installs the recording player, then removes it
// after each test.
struct Sonidos_ : ::testing::Test {
    Grabadora g;
    QTemporaryDir d;
    void SetUp() override {
        Rutas::fijarRaiz(d.path());
        Sonido::instalar(&g);
    }
    void TearDown() override { Sonido::instalar(nullptr); }
};

} // namespace

TEST_F(Sonidos_, CortosNoAvisanNada) {
    Sonidos::SonidoGrabar();
    Sonidos::SonidoAbortar();
    Sonidos::SonidoCotizar();
    // Each short sound plays the wav file of the same name.
    EXPECT_EQ(g.tocados, QStringList({"Grabar.wav", "Abortar.wav", "Cotizar.wav"}));
    g.abre = false;
    // No message is expected here, so a failed open or a failed playback of a short sound must
    // stay silent.
    RespondedorGuion r; // any message would fail
    Sonidos::SonidoGrabar();
    g.abre = true;
    g.error = "sin tarjeta";
    Sonidos::SonidoAbortar();
}

TEST_F(Sonidos_, MusicaEspecialAvisaSusProblemas) {
    Sonidos::TocarMusicaEspecial();
    EXPECT_EQ(g.tocados, QStringList({"MusicaEspecial.wav"}));
    RespondedorGuion r;
    g.abre = false;
    // A file that cannot be opened is reported with its full path under the root's sounds folder.
    r.espera("Operación Realizada con Exito, Pero Problema al leer archivo de sonido " + d.path() +
             "/sounds/MusicaEspecial.wav. Contacte su distribuidor.");
    Sonidos::TocarMusicaEspecial();
    g.abre = true;
    g.error = "No hay salida de audio";
    // A playback error first asks a question; answering yes shows the player's error text, and
    // answering no shows nothing more.
    r.pregunta("Operación Realizada con Exito, Pero Problemas al Reproducir Sonido. Desea Mas "
               "Información del Problema?",
               true)
        .espera("No hay salida de audio");
    Sonidos::TocarMusicaEspecial();
    r.pregunta("Operación Realizada con Exito, Pero Problemas al Reproducir Sonido. Desea Mas "
               "Información del Problema?",
               false);
    Sonidos::TocarMusicaEspecial();
}

TEST(SonidoMultimedia, ArchivosDeLaInstalacionSinTarjetaNoCaen) {
    auto p = Sonido::CrearMultimedia();
    QString error;
    // A missing file must fail and fill in the error text.
    EXPECT_FALSE(p->abrir("/no/existe.wav", &error));
    EXPECT_FALSE(error.isEmpty());
    for (const char *f : {"Grabar.wav", "Abortar.wav", "Cotizar.wav", "MusicaEspecial.wav"}) {
        ASSERT_TRUE(p->abrir(QStringLiteral(MORVANTA_SOURCE_INSTALL) + "/sounds/" + f)) << f;
        // The result is ignored, since a machine without audio output may fail here; the test only
        // needs the call not to crash.
        p->reproducir(&error); // plays, or reports that there is no output
        p->cerrar();
    }
}

TEST(UltimoVuelto, MuestraLaUltimaOperacionYSeCierraConF5) {
    struct Caso {
        UltimaOperacion u;
        QString forma, afecto, documento;
    } casos[] = {{UltimaOperacion{}, "", "0", ""},
                 {UltimaOperacion{2, "1500", "300", "1800", "12345678", "2000", "200"}, "T. DEBITO",
                  "1500", "12345678"}};
    for (const Caso &c : casos) {
        bool visto = false;
        // The queued script runs against the dialog once it is shown, checks the fields, and
        // records whether F5 hid it.
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *combo = d->findChild<QComboBox *>("cmbFormaPago");
            ASSERT_TRUE(combo);
            EXPECT_FALSE(combo->isEnabled());
            EXPECT_EQ(combo->currentText(), c.forma);
            EXPECT_EQ(d->findChild<QLineEdit *>("Afecto")->text(), c.afecto);
            EXPECT_EQ(d->findChild<QLineEdit *>("Documento")->text(), c.documento);
            EXPECT_EQ(d->findChild<QLineEdit *>("Vuelto")->text(), c.u.VueltoUltimo);
            EXPECT_EQ(d->windowTitle(), "ULTIMA OPERACION");
            QTest::keyClick(d, Qt::Key_F5);
            visto = !d->isVisible();
        });
        TForm_UltimoVuelto::Mostrar(c.u);
        // An ASSERT inside the script only leaves the script, so the test stops here on a fatal
        // failure.
        if (HasFatalFailure()) // a screen script broke off
            return;
        EXPECT_TRUE(visto);
    }
}
