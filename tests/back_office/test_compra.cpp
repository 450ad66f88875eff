/*
 * Tests the purchase side of the back office through its screens: supplier maintenance with RUT
 * checks and required fields, the purchase line entry and its costing, the purchase screen that
 * files a document, moves stock and prints a voucher, and the quick purchase screen. CompraTest
 * registers till CAJA1, sets 19% VAT and a fixed clock, and seeds two products whose stock figures
 * are, in order, shop, floor and warehouse. Screens are driven by scripts queued with Pantallas
 * and by messages answered in order by a RespondedorGuion, and results are read back through T().
 */
#include "back_office/Compra.h"
#include "back_office/IngresoProductosCompra.h"
#include "back_office/IngresoProductosCompraRapida.h"
#include "back_office/MantProveedores.h"
#include "back_office/MenuMantencion.h"
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
const char *const TerminarIngreso = "Desea Terminar el Ingreso de Productos de la Compra?";
const char *const Totalizar =
    "Desea terminar el ingreso de productos y Totalizar los productos de la Compra?";
const char *const AbandonarNuevo = "Desea abandonar el Ingreso del Nuevo Proveedor?";

class CompraTest : public BaseFresca {
protected:
    // The clock is fixed at 14/12/2026 10:30 and both products are seeded here, so every test
    // starts with 0001 at {10, 4, 6} and 0002 at zero.
    void SetUp() override {
        BaseFresca::SetUp();
        T().procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
        Ajustes::Actual().caja.NombreCaja = "CAJA1";
        Ajustes::Actual().tienda.IVA = 0.19;
        Ajustes::Actual().tienda.NombreNegocio = "Almacen Rosita";
        Ajustes::Actual().tienda.DireccionNegocio = "Pasaje 3";
        Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        producto("0001", 0, 1000, 30, {10, 4, 6});
        producto("0002", 2, 500, 20, {0, 0, 0});
    }
    // Clock, till name and VAT live in global settings, so they are reset for the tests that
    // follow.
    void TearDown() override {
        Reloj::fijar({});
        Ajustes::Actual().caja.NombreCaja.clear();
        Ajustes::Actual().tienda.IVA = 0;
        BaseFresca::TearDown();
    }
    // costoNeto divides the cost by 1.19 except for tax class 2, which keeps the cost as net; the
    // sale price is the cost raised by the margin, so 1000 at 30% sells at 1300.
    void producto(const QString &codigo, int clase, double costo, double margen,
                  std::array<double, 3> stock) {
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = codigo,
                                                .barra = "78" + codigo,
                                                .ampliado = codigo,
                                                .descripcion = "Producto " + codigo,
                                                .impuesto = clase,
                                                .costo = costo,
                                                .margen = margen,
                                                .precioVenta = costo * (1 + margen / 100),
                                                .costoNeto = clase == 2 ? costo : costo / 1.19,
                                                .precioNeto = 0,
                                                .estado = "ACTIVO",
                                                .stock = Semilla::Stock{.actualNegocio = stock[0],
                                                                        .actualSala = stock[1],
                                                                        .actualBod = stock[2]}});
        // The seed is committed and a new transaction begun, so the product is visible outside
        // this transaction and T() still has an open one.
        T().commit();
        T().iniciar();
    }
    int cuenta(const QString &sql) { return T().escalar(sql).toInt(); }
    // Returns shop, floor and warehouse stock; the row is dereferenced unchecked, so the code must
    // exist.
    std::array<double, 3> stock(const QString &codigo) {
        auto f = T().primera("select ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD from MAESTOCK where "
                             "CODIDBASICO = ?",
                             {codigo});
        return {(*f)[0].toDouble(), (*f)[1].toDouble(), (*f)[2].toDouble()};
    }
    // One line typed on the line entry, from the code box to "Otro Producto".
    static void lineaPorTeclas(QDialog *d, const QString &codigo, const QString &cantidad,
                               const QString &valor) {
        // Starts and ends with the focus on the code box, so calls can chain to enter several
        // lines; each assert pins one step of the field order.
        EXPECT_EQ(nombreFoco(d), "IngresoCodigo");
        escribeEnter(d, codigo);
        EXPECT_EQ(nombreFoco(d), "Cantidad");
        escribeEnter(d, cantidad);
        EXPECT_EQ(nombreFoco(d), "Valor");
        escribeEnter(d, valor);
        EXPECT_EQ(nombreFoco(d), "UxPack");
        enter(d); // empty: one unit per pack, the focus stays
        EXPECT_EQ(hijo<QLineEdit>(d, "UxPack")->text(), "1");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Descuento");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Margen");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "PrecioVenta");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Traspaso");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "OtroProducto");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "IngresoCodigo");
    }
    void proveedor(const QString &rut, const QString &razon) {
        Semilla::Sembrar(T(), Semilla::Proveedor{.rut = rut,
                                                 .razon = razon,
                                                 .nombre = razon,
                                                 .direccion = "Calle Uno 12",
                                                 .fono = "221234"});
        T().commit();
        T().iniciar();
    }
};

// ---- Suppliers

TEST_F(CompraTest, RutDeProveedorNuevo) {
    // The existing supplier's RUT ends in an upper-case K. Each case opens a new maintenance
    // screen, presses Nuevo and types one RUT; closing the screen raises the abandon question,
    // answered Yes.
    proveedor("10000013K", "Existente");
    struct {
        const char *tecleado;
        const char *mensaje;
        const char *guardado; // the Rut edit after acceptance
    } casos[] = {
        {"765432103", "Rut Aceptado.", "765432103"},
        {"10000004k", "Rut Incorrecto.", nullptr},     // 10000004's check is 0
        {"100000130", "Rut Incorrecto.", nullptr},
        {"07654321" "6", "Rut Aceptado.", "76543216"}, // a shorter RUT with its leading zero
        {"765432", "Rut No Válido.", nullptr},
        {"10000013k", "Rut ya ingresado, Ingrese Otro", nullptr}, // "k" and "K" alike
        {"10000013K", "Rut ya ingresado, Ingrese Otro", nullptr},
    };
    for (auto c : casos) {
        TMantProveedores m;
        RespondedorGuion r;
        r.espera(c.mensaje).pregunta(AbandonarNuevo, true);
        Pantallas::encolarGuion([&](QDialog *d) {
            hijo<QPushButton>(d, "Nuevo")->click();
            EXPECT_EQ(nombreFoco(d), "IngRutBox");
            escribeEnter(d, c.tecleado);
            if (c.guardado) {
                EXPECT_EQ(hijo<QLineEdit>(d, "Rut")->text(), c.guardado) << c.tecleado;
                EXPECT_EQ(nombreFoco(d), "Razon");
            } else {
                EXPECT_EQ(nombreFoco(d), "IngRutBox") << c.tecleado;
            }
            d->close();
        });
        Pantallas::MostrarModal(&m);
    }
    EXPECT_EQ(cuenta("select count(*) from MAESPROV"), 1); // nothing saved by abandoning
}

TEST_F(CompraTest, GrabarProveedorExigeCadaCampoEnOrden) {
    const char *campos[] = {"Razon", "Nombre", "Rubro", "Giro",
                            "Direccion", "Fono", "Fax", "Contacto"};
    const char *mensajes[] = {"Debe ingresar la Razón Social.",
                              "Debe ingresar el Nombre de Fantasía",
                              "Debe ingresar el Rubro",
                              "Debe ingresar el Giro",
                              "Debe ingresar la Dirección",
                              "Debe ingresar el Teléfono",
                              "Debe ingresar el Fax",
                              "Debe ingresar el nombre del contacto."};
    TMantProveedores m;
    RespondedorGuion r;
    r.espera("Rut Aceptado.");
    for (const char *msg : mensajes)
        r.espera(msg);
    r.espera("Grabación Exitosa");
    Pantallas::encolarGuion([&](QDialog *d) {
        hijo<QPushButton>(d, "Nuevo")->click();
        escribeEnter(d, "10000013k");
        // Each press of Grabar refuses with the message for the first empty field, in the listed
        // order, and puts the focus there; filling that field with x and its index makes the next
        // press stop at the following one. After the eighth field the save succeeds, the focus
        // goes to Salir and the entry fields are hidden.
        for (int i = 0; i < 8; ++i) {
            // Every field before this one filled, this one and the rest empty.
            hijo<QPushButton>(d, "Grabar")->click();
            EXPECT_EQ(nombreFoco(d), campos[i]);
            hijo<QLineEdit>(d, campos[i])->setText(QString("x%1").arg(i));
        }
        hijo<QPushButton>(d, "Grabar")->click();
        EXPECT_EQ(nombreFoco(d), "Salir");
        EXPECT_FALSE(hijo<QLineEdit>(d, "Razon")->isVisible());
    });
    Pantallas::MostrarModal(&m);
    auto f = T().primera("select RAZON, FAX, CONTACTO from MAESPROV where RUT = '10000013k'");
    ASSERT_TRUE(f); // stored with the check character as typed
    EXPECT_EQ((*f)[0].toString(), "x0");
    EXPECT_EQ((*f)[1].toString(), "x6");
    EXPECT_EQ((*f)[2].toString(), "x7");
}

// A supplier table this installation cannot write takes no new RUT.
TEST_F(CompraTest, NuevoProveedorSinPoderEscribir) {
    TMantProveedores m;
    RespondedorGuion r;
    r.espera("No puedo Modificar");
    TMainDataModule sinConexion;
    TMainDataModule *antes = MainDataModule;
    bool rutVisible = true;
    Pantallas::encolarGuion([&](QDialog *d) {
        // MainDataModule points at a module with no connection only while Nuevo is clicked: the
        // screen reports it cannot modify, the RUT box stays hidden and RUT entry does not begin.
        MainDataModule = &sinConexion;
        hijo<QPushButton>(d, "Nuevo")->click();
        MainDataModule = antes;
        rutVisible = hijo<QLineEdit>(d, "IngRutBox")->isVisible();
        EXPECT_FALSE(m.IngresandoRutProveedor);
        d->close();
    });
    Pantallas::MostrarModal(&m);
    // Restored again after the modal, so a script that stops early still leaves the global module
    // as it was.
    MainDataModule = antes;
    EXPECT_FALSE(rutVisible);
}

TEST_F(CompraTest, ModificarOEliminarSinProveedoresNoBusca) {
    TMantProveedores m;
    RespondedorGuion r;
    // The two messages differ only in en and a, and each must match exactly for its button.
    r.espera("No existen Proveedores ingresados en la Base.")
        .espera("No existen Proveedores ingresados a la Base.");
    Pantallas::encolarGuion([](QDialog *d) {
        hijo<QPushButton>(d, "Modificar")->click();
        hijo<QPushButton>(d, "Eliminar")->click();
    });
    Pantallas::MostrarModal(&m);
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
}

TEST_F(CompraTest, ProveedoresDesdeElMenuDeMantencion) {
    TInicio inicio;
    // The maintenance menu needs Inicio and a privilege; Inicio is cleared afterwards because the
    // local TInicio goes out of scope.
    Inicio = &inicio;
    Sesion::Actual().PrivilegioActual = 1;
    TMenuMantencion menu;
    RespondedorGuion r;
    r.espera("Rut Aceptado.").espera("Grabación Exitosa");
    Pantallas::encolarGuion([](QDialog *d) {
        Pantallas::encolarGuion([](QDialog *p) {
            EXPECT_EQ(nombreFoco(p), "Nuevo");
            enter(p);
            escribeEnter(p, "765432103");
            // Fills Razon through Contacto in screen order, each Enter moving to the next field
            // and ending on Grabar.
            for (const char *v : {"Distribuidora Sur", "Sur", "Abarrotes", "Comercio",
                                  "Calle 1", "221234", "221235", "Ana"})
                escribeEnter(p, v);
            EXPECT_EQ(nombreFoco(p), "Grabar");
            enter(p);
            EXPECT_EQ(nombreFoco(p), "Salir");
            enter(p);
        });
        hijo<QPushButton>(d, "Proveedores")->click();
    });
    Pantallas::MostrarModal(&menu);
    Inicio = nullptr;
    EXPECT_EQ(T().escalar("select CONTACTO from MAESPROV where RUT = '765432103'").toString(),
              "Ana");
}

// ---- Line entry

TEST_F(CompraTest, LineaExistentePreguntaYSumaLaCantidad) {
    // A line for this till already holds 2.5 units of 0001, so typing that code asks whether to
    // add to it.
    T().ejecutar("insert into PRODCOMPTEMP (CAJA, CODIDBASICO, CANTIDAD, ASALA, "
                 "COSTOBRUTOUNITARIO) values ('CAJA1', '0001', 2.5, 2.5, 1000)");
    T().commit();
    T().iniciar();
    const QString pregunta =
        QStringLiteral("Producto \" Producto 0001\" tiene ingresado: 2.5. Desea agregar cantidad "
                       "o modificar datos(precio, descuento) de ingreso?");
    TIngresoProductosCompra l;
    l.DescuentoDocumento = "0";
    RespondedorGuion r;
    // No clears the boxes and keeps the focus on the code; Yes lets lineaPorTeclas enter 1 more at
    // 1190, which adds to the quantity and floor quantity, 2.5 + 1 = 3.5, replaces the unit cost
    // and leaves one row.
    r.pregunta(pregunta, false).pregunta(pregunta, true).pregunta(Totalizar, true);
    Pantallas::encolarGuion([&](QDialog *d) {
        escribeEnter(d, "0001");
        EXPECT_EQ(nombreFoco(d), "IngresoCodigo"); // No: the boxes are cleared
        EXPECT_TRUE(hijo<QLineEdit>(d, "Descripcion")->text().isEmpty());
        lineaPorTeclas(d, "0001", "1", "1190");
        hijo<QPushButton>(d, "Totalizar")->click();
    });
    Pantallas::MostrarModal(&l);
    auto f = T().primera("select CANTIDAD, ASALA, COSTOBRUTOUNITARIO from PRODCOMPTEMP");
    EXPECT_DOUBLE_EQ((*f)[0].toDouble(), 3.5);
    EXPECT_DOUBLE_EQ((*f)[1].toDouble(), 3.5);
    EXPECT_EQ((*f)[2].toDouble(), 1190);
    EXPECT_EQ(cuenta("select count(*) from PRODCOMPTEMP"), 1);
}

TEST_F(CompraTest, CosteoEnPantallaConPackYDescuentos) {
    TIngresoProductosCompra l;
    l.ConImpuestos = false;
    l.DescuentoDocumento = "5";
    RespondedorGuion r;
    r.espera("Debe ingresar una cantidad mayor a 0.").pregunta(Totalizar, true);
    Pantallas::encolarGuion([&](QDialog *d) {
        escribeEnter(d, "0001");
        escribeEnter(d, "0"); // refused, the focus stays
        EXPECT_EQ(nombreFoco(d), "Cantidad");
        escribeEnter(d, "2");
        escribeEnter(d, "1000");
        escribeEnter(d, "12"); // a pack of 12
        escribeEnter(d, "10");
        // Two packs of 12 at 1000 with a 10% line and 5% document discount: net cost 1000 × 0.9 ×
        // 0.95 = 855, unit cost 855 × 1.19 = 1017.45, total 1017.45 × 24 = 24418.80, and the row
        // stores 2 × 12 = 24 units.
        EXPECT_EQ(hijo<QLineEdit>(d, "CostoNeto")->text(), "855,00");
        EXPECT_EQ(hijo<QLineEdit>(d, "CostoUnitario")->text(), "1017,45");
        EXPECT_EQ(hijo<QLineEdit>(d, "Total")->text(), "24418,80");
        enter(d);
        enter(d);
        enter(d);
        enter(d);
        EXPECT_EQ(nombreFoco(d), "IngresoCodigo");
        hijo<QPushButton>(d, "Totalizar")->click();
    });
    Pantallas::MostrarModal(&l);
    EXPECT_EQ(T().escalar("select CANTIDAD from PRODCOMPTEMP").toDouble(), 24);
}

// ---- The purchase screen

TEST_F(CompraTest, CompraPorTeclasConProveedorNuevo) {
    TOperacionCompra c;
    c.ModoCompra = true;
    RespondedorGuion r;
    r.pregunta("Proveedor no Ingresado. Desea Ingresar?", true)
        .espera("Rut Aceptado.")
        .espera("Grabación Exitosa")
        .pregunta(Totalizar, true)
        .espera("Operación de Ingreso de Compra Exitosa.");
    QString voucher;
    Pantallas::encolarGuion([&](QDialog *d) {
        // Two Enters reach Descuento; an empty discount becomes 0, and 4411 goes into the next
        // field and is saved as NROFACTURA, after which the focus is on Rut.
        EXPECT_EQ(nombreFoco(d), "TipoDoc");
        enter(d);
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Descuento");
        enter(d);
        EXPECT_EQ(hijo<QLineEdit>(d, "Descuento")->text(), "0");
        escribeEnter(d, "4411");
        EXPECT_EQ(nombreFoco(d), "Rut");
        // The supplier screen, opened for the unknown RUT.
        Pantallas::encolarGuion([](QDialog *p) {
            EXPECT_EQ(nombreFoco(p), "Razon");
            for (const char *v : {"Distribuidora Sur", "Sur", "Abarrotes", "Comercio",
                                  "Calle 1", "221234", "221235", "Ana"})
                escribeEnter(p, v);
            enter(p);
        });
        // The formatted RUT is taken as 765432103; being unknown, it asks to add the supplier,
        // whose screen opens straight at Razon.
        escribeEnter(d, "76.543.210-3");
        EXPECT_EQ(hijo<QLineEdit>(d, "RazonSocial")->text(), "Distribuidora Sur");
        EXPECT_EQ(nombreFoco(d), "IngresarProd");
        Pantallas::encolarGuion([](QDialog *l) {
            lineaPorTeclas(l, "0001", "5", "1190");
            lineaPorTeclas(l, "0002", "2", "500");
            hijo<QPushButton>(l, "Totalizar")->click();
        });
        enter(d);
        // 0001's 5 × 1190 = 5950 gross holds 5000 net and 950 VAT at 19%, and 0002's 2 × 500 =
        // 1000 carries no tax, giving gross 6950, subtotal 6000 and tax 950.
        EXPECT_EQ(hijo<QLineEdit>(d, "TotalBruto")->text(), "6950");
        EXPECT_EQ(hijo<QLineEdit>(d, "Subtotal")->text(), "6000");
        EXPECT_EQ(hijo<QLineEdit>(d, "Impuesto")->text(), "950");
        EXPECT_FALSE(hijo<QComboBox>(d, "ConSinIVA")->isEnabled()); // locked with lines
        EXPECT_EQ(nombreFoco(d), "Grabar");
        Pantallas::encolarGuion([&](QDialog *v) {
            voucher = v->windowTitle();
            EXPECT_TRUE(qobject_cast<QPrintPreviewDialog *>(v));
        });
        enter(d);
    });
    Pantallas::MostrarModal(&c);
    EXPECT_EQ(voucher, "Comprobante de Compra");
    auto h = T().primera("select RUTPROVEEDOR, TOTAL, IMPUESTO, NROFACTURA, ESCOMPRA, TIPODOC "
                         "from COMPRAS");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0].toString(), "765432103");
    EXPECT_EQ((*h)[1].toDouble(), 6000);
    EXPECT_EQ((*h)[2].toDouble(), 950);
    EXPECT_EQ((*h)[3].toInt(), 4411);
    EXPECT_EQ((*h)[4].toInt(), 0);
    EXPECT_EQ((*h)[5].toInt(), 0);
    // The 5 units go to both shop and floor of 0001 while its warehouse stays at 6, and each line
    // writes one type 8 movement.
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{15, 9, 6}));
    EXPECT_EQ(stock("0002"), (std::array<double, 3>{2, 2, 0}));
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where TIPOOPERACION = 8"), 2);
}

TEST_F(CompraTest, AbortarBorraTodasLasLineasDelDocumento) {
    proveedor("765432103", "Distribuidora Sur");
    TOperacionCompra c;
    RespondedorGuion r;
    r.pregunta(Totalizar, true).pregunta(TerminarIngreso, true).pregunta(
        "Desea terminar el Ingreso de la Compra?", true);
    Pantallas::encolarGuion([&](QDialog *d) {
        hijo<QLineEdit>(d, "NroFactura")->setText("1");
        hijo<QLineEdit>(d, "Descuento")->setText("0");
        hijo<QLineEdit>(d, "Rut")->setFocus();
        escribeEnter(d, "765432103");
        Pantallas::encolarGuion([](QDialog *l) {
            lineaPorTeclas(l, "0001", "5", "1190");
            hijo<QPushButton>(l, "Totalizar")->click();
        });
        // Enter on IngresarProd opens the line screen, whose first line is totalized into
        // PRODCOMPTEMP.
        enter(d);
        EXPECT_EQ(cuenta("select count(*) from PRODCOMPTEMP"), 1);
        Pantallas::encolarGuion([](QDialog *l) {
            lineaPorTeclas(l, "0002", "1", "500");
            tecla(l, Qt::Key_Escape);
        });
        // The second visit enters 0002 and leaves with Escape; answering Yes to ending the entry
        // drops the whole document and resets the screen.
        hijo<QPushButton>(d, "IngresarProd")->click();
        // Every line of the document goes, not only the one in progress.
        EXPECT_EQ(cuenta("select count(*) from PRODCOMPTEMP"), 0);
        EXPECT_EQ(hijo<QLineEdit>(d, "TotalBruto")->text(), "0");
        EXPECT_TRUE(hijo<QLineEdit>(d, "Rut")->text().isEmpty());
        EXPECT_EQ(nombreFoco(d), "TipoDoc");
        hijo<QLineEdit>(d, "Rut")->setText("765432103");
        // Closing with a RUT filled asks whether to end the purchase; Yes leaves nothing in
        // COMPRAS.
        d->close();
    });
    Pantallas::MostrarModal(&c);
    EXPECT_EQ(cuenta("select count(*) from COMPRAS"), 0);
}

TEST_F(CompraTest, GrabarSinProveedorValidadoNoGraba) {
    proveedor("765432103", "Distribuidora Sur");
    TOperacionCompra c;
    RespondedorGuion r;
    r.espera("Debe ingresar el Rut del Proveedor").pregunta(
        "Desea terminar el Ingreso de la Compra?", true);
    Pantallas::encolarGuion([&](QDialog *d) {
        hijo<QLineEdit>(d, "Descuento")->setText("0");
        hijo<QLineEdit>(d, "Rut")->setFocus();
        escribeEnter(d, "765432103");
        // Edited after it was found: no longer the validated supplier.
        hijo<QLineEdit>(d, "Rut")->setFocus();
        // One Backspace clears the business name, so Grabar asks for the RUT and sends the focus
        // back to it.
        QTest::keyClick(hijo<QLineEdit>(d, "Rut"), Qt::Key_Backspace);
        EXPECT_TRUE(hijo<QLineEdit>(d, "RazonSocial")->text().isEmpty());
        hijo<QPushButton>(d, "Grabar")->click();
        EXPECT_EQ(nombreFoco(d), "Rut");
        d->close();
    });
    Pantallas::MostrarModal(&c);
}

TEST_F(CompraTest, ReimprimirSigueElModoDeLaPantalla) {
    proveedor("765432103", "Distribuidora Sur");
    // Document 7 is stored as a purchase, with ESCOMPRA 1, in both modes.
    T().ejecutar("insert into COMPRAS (NRODOC, RUTPROVEEDOR, ESCOMPRA) values (7, '765432103', "
                 "1)");
    T().commit();
    T().iniciar();
    for (bool modo : {true, false}) {
        TOperacionCompra c;
        c.ModoCompra = modo;
        RespondedorGuion r;
        r.entrada("INGRESE EL NUMERO DE DOCUMENTO ", QString("siete"))
            .espera("El valor ingresado no es válido")
            .entrada("INGRESE EL NUMERO DE DOCUMENTO ", QString("8"))
            .espera("No se encontró el documento")
            .entrada("INGRESE EL NUMERO DE DOCUMENTO ", QString("7"));
        QString voucher;
        Pantallas::encolarGuion([&](QDialog *d) {
            // Each Imprimir click asks for one number: a non-number is refused and 8 is not found;
            // the preview script is queued only before the third click, which prints 7.
            for (int i = 0; i < 2; ++i)
                hijo<QPushButton>(d, "Imprimir")->click();
            Pantallas::encolarGuion([&](QDialog *v) { voucher = v->windowTitle(); });
            hijo<QPushButton>(d, "Imprimir")->click();
        });
        Pantallas::MostrarModal(&c);
        // A return reprinted from the purchase screen takes the purchase layout.
        EXPECT_EQ(voucher,
                  modo ? "Comprobante de Compra" : "Comprobante de Devolución a Proveedor");
    }
}

// ---- Quick purchase

TEST_F(CompraTest, CompraRapidaCreaProveedorYGraba) {
    // 0001 becomes a weighed product with floor 2.6 and shop 8.6 before the quick purchase.
    T().ejecutar("update MAESTOCK set ACTUALSALA = 2.6, ACTUALNEGOCIO = 8.6 where CODIDBASICO = "
                 "'0001'");
    T().ejecutar("update MAESPRDT set MEDIDA = 'Kilo' where CODIDBASICO = '0001'");
    T().commit();
    T().iniciar();
    TIngresoProductosCompraRapida q;
    RespondedorGuion r;
    r.pregunta("Debe ingresar la cantidad del Producto. Desea continuar el ingreso?", true)
        .espera("Operación de Ingreso de Compra Rápida Exitosa.");
    Pantallas::encolarGuion([&](QDialog *d) {
        // The supplier of quick purchases exists once the screen is shown.
        EXPECT_EQ(cuenta("select count(*) from MAESPROV where RUT = '19'"), 1);
        hijo<QPushButton>(d, "Grabar")->click(); // no lines, no code: asks for the quantity
        EXPECT_EQ(nombreFoco(d), "Cantidad");
        hijo<QLineEdit>(d, "IngresoCodigo")->setFocus();
        escribeEnter(d, "0001");
        // The code fills Valor with the product cost; quantity and value follow, and the focus
        // then goes on to Margen.
        EXPECT_EQ(hijo<QLineEdit>(d, "Valor")->text(), "1000,00");
        escribeEnter(d, "1");
        escribeEnter(d, "1190");
        EXPECT_EQ(nombreFoco(d), "Margen");
        escribeEnter(d, "0");
        EXPECT_EQ(hijo<QLineEdit>(d, "PrecioVenta")->text(), "1190"); // margin 0: the cost
        enter(d);
        enter(d);
        EXPECT_EQ(nombreFoco(d), "OtroProducto");
        enter(d);
        hijo<QPushButton>(d, "Grabar")->click();
    });
    Pantallas::MostrarModal(&q);
    auto h = T().primera("select RUTPROVEEDOR, TIPODOC, IVA, NROFACTURA, TOTAL, IMPUESTO from "
                         "COMPRAS");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0].toString(), "19");
    // 1190 gross at 19% is filed as 1000 total and 190 tax, under the quick-purchase supplier 19.
    EXPECT_EQ((*h)[4].toDouble(), 1000);
    EXPECT_EQ((*h)[5].toDouble(), 190);
    // Weighed goods: floor stock 2.6 plus 1 is 3.6, not 4.
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{9.6, 3.6, 6}));
    EXPECT_EQ(T().escalar("select RAZON from MAESPROV where RUT = '19'").toString(),
              "Proveedor Compra Rápida");
}

// The lines wait on the screen: a purchase killed before "GRABAR" leaves none, and one refused
// halfway (another till holds the second product's stock) leaves none either; "GRABAR" again
// files the same lines once.
TEST_F(CompraTest, CompraRapidaRechazadaAMitadNoDejaLineas) {
    // Lowered so the save refused on the row the other connection holds comes back with the busy
    // message.
    dm->EsperaBloqueo = 1;
    TIngresoProductosCompraRapida q;
    RespondedorGuion r;
    r.espera("La base de datos está ocupada por otra caja. Intente nuevamente.")
        .espera("Operación de Ingreso de Compra Rápida Exitosa.");
    int trasLineas = -1;
    int grilla = 0;
    Pantallas::encolarGuion([&](QDialog *d) {
        for (const char *codigo : {"0001", "0002"}) {
            escribeEnter(d, codigo);
            escribeEnter(d, "2");
            escribeEnter(d, "500");
            escribeEnter(d, "10");
            enter(d);
            enter(d);
            enter(d); // "Otro Producto"
        }
        // After two lines the grid shows two rows while PRODCOMPTEMP is still empty.
        grilla = hijo<QTableView>(d, "GDet")->model()->rowCount();
        trasLineas = cuenta("select count(*) from PRODCOMPTEMP");
        // The test's own transaction is committed; the second connection then locks 0002's stock
        // row with an update that changes nothing, and holds it until its rollback, so Grabar is
        // refused on the second product.
        T().commit();
        bd::Conexion otra;
        otra.abrir(dm->Parametros);
        {
            bd::Transaccion ot(otra);
            ot.ejecutar("update MAESTOCK set ACTUALSALA = ACTUALSALA where CODIDBASICO = '0002'");
            hijo<QPushButton>(d, "Grabar")->click();
            ot.rollback();
        }
        // Nothing is filed for either product, 0001 included: all four tables are empty and its
        // stock is unchanged.
        T().iniciar();
        for (const char *tabla : {"COMPRAS", "PRODCOMP", "PRODCOMPTEMP", "TRXSTOCK"})
            EXPECT_EQ(cuenta(QStringLiteral("select count(*) from %1").arg(tabla)), 0) << tabla;
        EXPECT_EQ(stock("0001"), (std::array<double, 3>{10, 4, 6}));
        // Committed again so the retry meets no lock from the test; asegurarActiva reopens the
        // transaction afterwards for the final reads.
        T().commit();
        EXPECT_TRUE(d->isVisible());
        hijo<QPushButton>(d, "Grabar")->click();
    });
    Pantallas::MostrarModal(&q);
    EXPECT_EQ(grilla, 2);
    EXPECT_EQ(trasLineas, 0);
    T().asegurarActiva();
    EXPECT_EQ(cuenta("select count(*) from PRODCOMP"), 2);
    // The retry files both lines once: 0001 gains 2 on shop and floor, and 0002 goes from zero to
    // 2.
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{12, 6, 6}));
    EXPECT_EQ(stock("0002"), (std::array<double, 3>{2, 2, 0}));
}

} // namespace
