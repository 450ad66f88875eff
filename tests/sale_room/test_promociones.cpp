/*
 * Tests promotion rounds: Promociones::AplicarRonda over a sale window's temporary lines, and the
 * TFrm_EligePromo screen where the cashier picks a promotion by keys. Each test seeds PROMOCION
 * and DETPROMOCION rows, adds sale lines through the TiendaOperacion fixture and runs a round
 * inside the data module's Guardar. It then reads VENTAPROMO, where each applied promotion line
 * leaves one row per till and window, and reads the line totals and discounts in the window's
 * table. Units already recorded in VENTAPROMO for the same till and window are not promoted again.
 */
#include "platform/Pantallas.h"
#include "sale_room/EligePromo.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/Opventa.h"
#include "sale_room/Promociones.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Messages shown when a promotion is refused for missing products or too few units, and when it is
// applied.
const QString Productos = QString::fromUtf8(
    "Esta promoción no es aplicable a esta venta, los productos no coinciden");
const QString Cantidades = QString::fromUtf8(
    "Esta promoción no es aplicable a esta venta, las cantidades no coinciden");
const QString Aplicada = QString::fromUtf8("Promoción Aplicada...");

// One detail line: the product, the units one application needs and the promotion price per unit.
struct LineaPromo {
    const char *producto;
    double cantidad, precioPromo;
};

} // namespace

class PromocionCaja : public TiendaOperacion {
protected:
    // Stores a promotion header and its lines, all with PRECIO 0, and commits them.
    void promocion(const QString &codigo, const QString &nombre,
                   std::initializer_list<LineaPromo> lineas) {
        T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values (?, ?)", {codigo, nombre});
        for (const LineaPromo &l : lineas)
            T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                         "CANTIDAD) values (?, ?, 0, ?, ?)",
                         {codigo, l.producto, l.precioPromo, l.cantidad});
        T().commit();
    }
    // Runs one round for a sale window inside dm->Guardar and returns what it reports; a bd::Error
    // raised inside reaches the caller.
    Promociones::Ronda ronda(const QString &codigo, int venta = 1) {
        return dm->Guardar(
            [&](bd::Transaccion &t) { return Promociones::AplicarRonda(t, codigo, venta); });
    }
    double totalLinea(int venta, const char *codigo) {
        // Window 1 reads TMPVENTA, window 2 reads TMPVENT2 and any other number reads TMPVENT3,
        // always for till CAJA1.
        const QString tabla = venta == 1 ? "TMPVENTA" : venta == 2 ? "TMPVENT2" : "TMPVENT3";
        return T().escalar(QString("select TOTAL from %1 where CODIDBASICO = ? and CAJA = "
                                   "'CAJA1'").arg(tabla),
                           {codigo})
            .toDouble();
    }
};

TEST_F(PromocionCaja, RondasSegunLaVenta) {
    promocion("P2", "Dos leches", {{"0001", 2, 750}});
    promocion("PH", "Leche y huevos", {{"0001", 1, 800}, {"0002", 1, 300}});
    promocion("VACIA", "Sin lineas", {});
    promocion("CERO", "Cantidad cero", {{"0001", 0, 500}});
    struct Caso {
        const char *nombre, *promo;
        double cantidadLeche; // 0: no milk in the sale
        int aplicaciones;
        double descuento;
        Promociones::Rechazo rechazo;
    } casos[] = {
        {"cinco unidades, dos veces", "P2", 5, 2, 600, Promociones::Rechazo::Ninguno},
        {"una unidad", "P2", 1, 0, 0, Promociones::Rechazo::Cantidades},
        {"falta un producto", "PH", 3, 0, 0, Promociones::Rechazo::Productos},
        {"sin lineas termina", "VACIA", 5, 0, 0, Promociones::Rechazo::Productos},
        {"cantidad cero termina", "CERO", 5, 0, 0, Promociones::Rechazo::Productos},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from an empty window and no promoted units, so the cases do not see
        // each other's rows.
        T().ejecutar("delete from TMPVENTA");
        T().ejecutar("delete from VENTAPROMO");
        T().commit();
        linea(1, "0001", c.cantidadLeche, 900);
        const Promociones::Ronda r = ronda(c.promo);
        EXPECT_EQ(r.aplicaciones, c.aplicaciones);
        EXPECT_DOUBLE_EQ(r.descuento, c.descuento);
        EXPECT_EQ(r.rechazo, c.rechazo);
        EXPECT_DOUBLE_EQ(totalLinea(1, "0001"), 900 * c.cantidadLeche - c.descuento);
        EXPECT_DOUBLE_EQ(r.totalConPromocion, 900 * c.cantidadLeche - c.descuento);
        // P2 has one line, so each application leaves exactly one VENTAPROMO row.
        EXPECT_EQ(contar("select count(*) from VENTAPROMO where CAJA = 'CAJA1' and VENTA = 1"),
                  c.aplicaciones);
    }
}

TEST_F(PromocionCaja, LasUnidadesUsadasNoVuelvenAContar) {
    promocion("P2", "Dos leches", {{"0001", 2, 750}});
    linea(1, "0001", 4, 900);
    // Four units give two applications and use all four; the second round finds none free, and the
    // line keeps 3600 - 600 = 3000.
    EXPECT_EQ(ronda("P2").aplicaciones, 2);
    const Promociones::Ronda otra = ronda("P2");
    EXPECT_EQ(otra.aplicaciones, 0);
    EXPECT_EQ(otra.rechazo, Promociones::Rechazo::Cantidades);
    EXPECT_DOUBLE_EQ(totalLinea(1, "0001"), 3000);
}

// Each sale window keeps its own promoted units; saving sale 1 frees nothing of sale 2, so
// its units cannot be promoted twice.
TEST_F(PromocionCaja, CadaVentanaTieneSusUnidades) {
    promocion("P2", "Dos leches", {{"0001", 2, 750}});
    linea(1, "0001", 2, 1000);
    linea(2, "0001", 2, 1000);
    EXPECT_EQ(ronda("P2", 1).aplicaciones, 1);
    EXPECT_EQ(ronda("P2", 2).aplicaciones, 1);

    // Saves sale 1 with its 500 discount, which is 2 × (1000 - 750).
    DatosOperacion d;
    d.venta = 1;
    d.subtotal = 2000;
    d.descuento = 500;
    d.total = 1500;
    d.afectoOperacion = 1500;
    d.tipoDocumento = "BOLETA";
    GrabarOperacion g;
    ASSERT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
    // Sale 2's promoted row survives the save of sale 1.
    EXPECT_EQ(contar("select count(*) from VENTAPROMO where VENTA = 2"), 1);

    const Promociones::Ronda r = ronda("P2", 2);
    EXPECT_EQ(r.aplicaciones, 0);
    EXPECT_EQ(r.rechazo, Promociones::Rechazo::Cantidades);
    // Sale 2 keeps one application's discount: 2000 - 500 = 1500.
    EXPECT_DOUBLE_EQ(totalLinea(2, "0001"), 1500);
}

TEST_F(PromocionCaja, OtraCajaNoCuenta) {
    promocion("P2", "Dos leches", {{"0001", 2, 750}});
    linea(1, "0001", 2, 900);
    T().ejecutar("insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, CAJA, VENTA) "
                 "values ('0001', 2, 750, 'CAJA2', 1)");
    T().commit();
    // The CAJA2 row uses none of CAJA1's units, so two units still give one application.
    EXPECT_EQ(ronda("P2").aplicaciones, 1);
}

// A failure in the middle of a round leaves the sale as it was: every application or none.
TEST_F(PromocionCaja, UnErrorEnLaRondaNoCambiaNada) {
    promocion("P2", "Dos leches", {{"0001", 2, 750}});
    linea(1, "0001", 6, 900);
    // The exception is created and committed on its own, before the trigger that raises it.
    T().ejecutar("create exception E_PRUEBA 'falla de prueba'");
    T().commit();
    // The trigger fails a till's third VENTAPROMO insert, so six units (three applications) fail
    // partway through the round.
    T().ejecutar("create trigger VENTAPROMO_FALLA for VENTAPROMO before insert as begin "
                 "if ((select count(*) from VENTAPROMO where CAJA = new.CAJA) >= 2) then "
                 "exception E_PRUEBA; end");
    T().commit();
    EXPECT_THROW(ronda("P2"), bd::Error);
    EXPECT_EQ(contar("select count(*) from VENTAPROMO"), 0);
    // The line keeps its full 6 × 900 = 5400, and no line has a discount.
    EXPECT_DOUBLE_EQ(totalLinea(1, "0001"), 5400);
    EXPECT_EQ(contar("select count(*) from TMPVENTA where DESCUENTO <> 0"), 0);
}

// A promotion of more lines than one statement takes, one product in two of its lines: the
// round writes each application's rows and each line's discount, and nothing else.
TEST_F(PromocionCaja, RondaDeMuchasLineasEscribeCadaFila) {
    const int productos = 60;
    const auto codigo = [](int i) { return QString::asprintf("%04d", i); };
    T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('PG', 'Grande')");
    // The loop starts at 0, and qMax maps both 0 and 1 to product 0001. That gives 61 lines, with
    // 0001 in two of them at 501 each and product i at 500 + i, one unit per line.
    for (int i = 0; i <= productos; ++i)
        T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                     "CANTIDAD) values ('PG', ?, 0, ?, 1)",
                     {codigo(qMax(i, 1)), 500 + qMax(i, 1)});
    T().commit();
    // Two applications fit: 0001 gives two units to each, 0060 has two.
    QMap<QString, double> cantidad;
    for (int i = 1; i <= productos; ++i)
        cantidad[codigo(i)] = i == 1 ? 5 : i == productos ? 2 : 3;
    for (auto c = cantidad.cbegin(); c != cantidad.cend(); ++c)
        linea(2, c.key().toLatin1().constData(), c.value(), 1000);
    // 0999 is in the sale but in no promotion line: its 5 × 1000 is the starting total, and its
    // discount must stay 0.
    linea(2, "0999", 5, 1000);

    const Promociones::Ronda r = ronda("PG", 2);
    ASSERT_EQ(r.aplicaciones, 2);
    QMap<QString, QVariantList> filas, esperadas;
    QMap<QString, double> descuento, esperado;
    double total = 5000, descuentoRonda = 0;
    for (int i = 1; i <= productos; ++i) {
        // 0001 fills two lines, so two applications promote 4 of its units and 2 of every other
        // product. The discount per unit is 1000 - (500 + i); for 0001 that is 4 × 499 = 1996.
        const int unidades = i == 1 ? 4 : 2;
        esperadas[codigo(i)] = {unidades, 1.0, 1.0, 500.0 + i, 500.0 + i};
        esperado[codigo(i)] = unidades * (500.0 - i);
        descuentoRonda += unidades * (500.0 - i);
        total += 1000 * cantidad[codigo(i)] - unidades * (500.0 - i);
    }
    esperado["0999"] = 0;
    // Groups the rows by product into a count, a quantity range and a price range; each row must
    // hold one unit at that product's promotion price.
    for (const bd::Fila &f :
         T().consultar("select CODIDBASICO, count(*), min(CANTIDAD), max(CANTIDAD), min(PRECIO), "
                       "max(PRECIO) from VENTAPROMO where CAJA = 'CAJA1' and VENTA = 2 group by 1"))
        filas[f[0].toString()] = {f[1].toInt(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble(),
                                  f[5].toDouble()};
    EXPECT_EQ(filas, esperadas);
    for (const bd::Fila &f :
         T().consultar("select CODIDBASICO, DESCUENTO, PRECIO * CANTIDAD - TOTAL from TMPVENT2 "
                       "where CAJA = 'CAJA1'")) {
        descuento[f[0].toString()] = f[1].toDouble();
        // Each line's discount must equal its price times its units, less its total.
        EXPECT_DOUBLE_EQ(f[2].toDouble(), f[1].toDouble()) << f[0].toString().toStdString();
    }
    EXPECT_EQ(descuento, esperado);
    EXPECT_DOUBLE_EQ(r.descuento, descuentoRonda);
    EXPECT_DOUBLE_EQ(r.totalConPromocion, total);
    // Each of the 61 lines is written once per application: 2 × 61 = 122 rows.
    EXPECT_EQ(contar("select count(*) from VENTAPROMO"), 2 * (productos + 1));
}

TEST_F(PromocionCaja, ElegirPorTeclas) {
    promocion("P2", "Leche 2x", {{"0001", 2, 750}});
    promocion("PL", "leche%extra", {{"0001", 1, 500}});
    promocion("PQ", "Queso", {{"0003", 1, 100}});
    linea(1, "0001", 5, 900);

    TFrm_EligePromo f(1);
    auto *filtro = f.findChild<QLineEdit *>("Edt_Filtro");
    auto *grilla = f.findChild<QTableWidget *>("DBGridPromo");
    // Names are listed in case-sensitive order, and the filter matches case-sensitively with % and
    // _ taken as plain characters; e_e would match the e%e in leche%extra if _ were a wildcard.
    struct Caso {
        const char *texto;
        QStringList nombres;
    } casos[] = {{"", {"Leche 2x", "Queso", "leche%extra"}},
                 {"leche", {"leche%extra"}},
                 {"%", {"leche%extra"}},
                 {"e_e", {}},
                 {"Leche", {"Leche 2x"}}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // Setting the filter text alone refreshes the grid, with no Return.
        filtro->setText(c.texto);
        QStringList vistos;
        for (int i = 0; i < grilla->rowCount(); ++i)
            vistos << grilla->item(i, 0)->text();
        EXPECT_EQ(vistos, c.nombres);
    }

    RespondedorGuion r;
    r.espera(Aplicada);
    // Types a filter, confirms it, picks the first grid row and presses BitBtn1, which applies the
    // promotion and shows the applied message.
    Pantallas::encolarGuion([](QDialog *d) {
        auto *filtro = d->findChild<QLineEdit *>("Edt_Filtro");
        filtro->clear();
        QTest::keyClicks(filtro, "Leche 2");
        QTest::keyClick(filtro, Qt::Key_Return);
        QTest::keyClick(d->findChild<QTableWidget *>("DBGridPromo"), Qt::Key_Return);
        QTest::keyClick(d->findChild<QPushButton *>("BitBtn1"), Qt::Key_Return);
    });
    TFrm_EligePromo g(1);
    EXPECT_EQ(Pantallas::MostrarModal(&g), QDialog::Accepted);
    // Five milks at 900 give two applications and 600 off: 4500 - 600 = 3900.
    EXPECT_DOUBLE_EQ(g.DescuentoPromocionRonda, 600);
    EXPECT_DOUBLE_EQ(g.TotalConPromocion, 3900);
}

TEST_F(PromocionCaja, RechazoConMensaje) {
    promocion("PQ", "Queso", {{"0003", 1, 100}});
    linea(1, "0001", 5, 900);
    RespondedorGuion r;
    r.espera(Productos);
    // Applying Queso, the only promotion listed, to a sale of milk alone is refused with the
    // product message and writes nothing.
    Pantallas::encolarGuion([](QDialog *d) {
        QTest::keyClick(d->findChild<QPushButton *>("BitBtn1"), Qt::Key_Return);
    });
    TFrm_EligePromo g(1);
    Pantallas::MostrarModal(&g);
    EXPECT_DOUBLE_EQ(g.DescuentoPromocionRonda, 0);
    EXPECT_EQ(contar("select count(*) from VENTAPROMO"), 0);
}
