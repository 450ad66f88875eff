// Free text the data layer writes never holds a control character: ESC p000 in a name would
// open the drawer when a receipt prints it. Every writer refuses such a text with the field's
// message and writes nothing; a plain text is stored as given.

#include "back_office/DatosBodega.h"
#include "back_office/DatosClientes.h"
#include "back_office/DatosCompra.h"
#include "back_office/DatosPromocion.h"
#include "back_office/DatosVarios.h"
#include "core/APICaja.h"
#include "core/DatosOperadores.h"
#include "core/MDataModule.h"
#include "platform/Texto.h"
#include "tests/back_office/TiendaBodega.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TextosDatos : public TiendaBodega {};

// One data writer under test, checked against the refusal message for its field and against the
// stored column.
struct Escritor {
    const char *nombre;
    const char *campo; // the field the refusal names
    // Writes the given text into the single field under test. Every other argument is a fixed
    // plain value.
    std::function<void(bd::Transaccion &, const QString &)> escribir;
    const char *columna; // select of every stored value of the column
};

} // namespace

TEST_F(TextosDatos, CadaEscritorRechazaLosCaracteresDeControl) {
    // Product 0001 exists because the stock-adjustment and purchase writers reference it.
    producto("0001", "Arroz", 10, 7, 3);
    const QDateTime ahora = Reloj::Ahora();
    const QString limpio = QString::fromUtf8("Ana Pérez");
    const QString malos[] = {
        QStringLiteral("a\x1bp000"),           // ESC: a printer command
        QStringLiteral("a") + QChar(0) + u'b', // NUL
        QStringLiteral("a\x07"),               // BEL
        QStringLiteral("a\nb"),                // a line break in a one-line field
        QStringLiteral("a\rb"),                // CR
        QStringLiteral("a\x7f"),               // DEL
        QStringLiteral("a") + QChar(0x85),     // C1 (NEL)
        QStringLiteral("a") + QChar(0x2028),   // line separator
    };
    ReglasProducto::Tasas tasasProducto;
    tasasProducto.iva = 0.19;
    ReglasCompra::Tasas tasasCompra;
    tasasCompra.iva = 0.19;
    // Each call takes a new key from these counters (supplier RUT, client RUT, promotion code,
    // user), so the final plain write cannot collide with an earlier one.
    int proveedores = 0, clientes = 0, promociones = 0, operadores = 0;
    const Escritor escritores[] = {
        {"ajuste de caja, responsable", "Responsable",
         [&](bd::Transaccion &t, const QString &s) {
             APICaja::RegistraAjusteCaja(t, ahora.date(), ahora, 10, 100, s, "Deposito", "duena",
                                         1);
         },
         "select RESPONSABLE from TRXCAJA"},
        {"ajuste de caja, causa", "Causa",
         [&](bd::Transaccion &t, const QString &s) {
             APICaja::RegistraAjusteCaja(t, ahora.date(), ahora, 10, 100, "duena", s, "duena", 1);
         },
         "select CAUSA from TRXCAJA"},
        {"ajuste de stock, responsable", "Responsable",
         [&](bd::Transaccion &t, const QString &s) {
             // This writer's responsible text is read back from IDCLIENTEDEVOLUCION of TOTOPERC,
             // as the select beside it names.
             DatosBodega::RegistrarAjuste(t, "0001", {4, 5}, std::nullopt, s, tasasProducto, ahora);
         },
         "select IDCLIENTEDEVOLUCION from TOTOPERC"},
        {"compra, RUT del proveedor", "RUT Proveedor",
         [&](bd::Transaccion &t, const QString &s) {
             DatosCompra::Documento d;
             d.caja = "CAJA1";
             d.fecha = QDateTime(ahora.date(), QTime(0, 0));
             d.hora = ahora;
             d.rut = s;
             d.rapida = true;
             DatosCompra::Linea l;
             l.codigo = "0001";
             l.fecha = d.fecha;
             l.hora = d.hora;
             l.cantidad = 1;
             l.costoBruto = l.costoNeto = 500;
             d.lineas << l;
             DatosCompra::Registrar(t, d, tasasCompra, ahora.date());
         },
         "select RUTPROVEEDOR from COMPRAS"},
        {"proveedor, razón social", "Razón Social",
         [&](bd::Transaccion &t, const QString &s) {
             DatosCompra::Proveedor p;
             p.rut = QString::number(++proveedores);
             p.razon = s;
             DatosCompra::InsertarProveedor(t, p);
         },
         "select RAZON from MAESPROV"},
        {"cliente, nombre", "Nombre",
         [&](bd::Transaccion &t, const QString &s) {
             DatosClientes::Cliente c;
             c.rut = QStringLiteral("%1-1").arg(++clientes);
             c.nombre = s;
             DatosClientes::Agregar(t, c);
         },
         "select NOMBRE from MAESDEUR"},
        {"promoción, nombre", "Nombre",
         [&](bd::Transaccion &t, const QString &s) {
             DatosPromocion::GrabarNueva(t, QStringLiteral("P%1").arg(++promociones), s, {});
         },
         "select NOMBRE from PROMOCION"},
        {"operador, nombre", "Nombre",
         [&](bd::Transaccion &t, const QString &s) {
             DatosOperadores::Operador o;
             o.usuario = QStringLiteral("op%1").arg(++operadores);
             o.nombre = s;
             DatosOperadores::Agregar(t, o, hash("cajero"));
         },
         "select NOMBRE from USUARIOS"},
        {"nombre del negocio", "Texto",
         [&](bd::Transaccion &t, const QString &s) {
             DatosVarios::Cambios c;
             c.nombre = s;
             DatosVarios::Grabar(t, c);
         },
         "select ITEM from VARIOS"},
    };
    // The column values are sorted so that before and after can be compared regardless of row
    // order.
    auto guardados = [&](const char *sql) {
        QStringList r;
        for (const bd::Fila &f : consultar(QString::fromLatin1(sql)))
            r << f[0].toString();
        r.sort();
        return r;
    };
    for (const Escritor &e : escritores) {
        SCOPED_TRACE(e.nombre);
        const QStringList antes = guardados(e.columna);
        for (const QString &malo : malos) {
            // The pointer difference gives the bad text's index, 0 to 7, in the trace.
            SCOPED_TRACE(&malo - malos);
            // Guardar must throw. Reaching ADD_FAILURE means the bad text was accepted. The error
            // must be a refusal whose message is Texto::MensajeControl for this writer's field
            // name.
            try {
                MainDataModule->Guardar([&](bd::Transaccion &t) { e.escribir(t, malo); });
                ADD_FAILURE() << "the text was written";
            } catch (const bd::Error &x) {
                EXPECT_TRUE(x.esRechazo()) << x.mensaje().toStdString();
                EXPECT_EQ(x.mensaje(), Texto::MensajeControl(QString::fromUtf8(e.campo)));
            }
            // The column is unchanged, so the refused transaction left no partial write.
            EXPECT_EQ(guardados(e.columna), antes);
        }
        // "Ana Pérez", with an accented letter, must be stored as given, so only control and
        // separator characters are refused.
        MainDataModule->Guardar([&](bd::Transaccion &t) { e.escribir(t, limpio); });
        EXPECT_TRUE(guardados(e.columna).contains(limpio))
            << guardados(e.columna).join('|').toStdString();
    }
}
