/*
 * Tests TFormMenuBoletas. It checks which buttons each fiscal and sales-note setting enables, and
 * that each report button opens TDatosInforme with its kind, title and options. Confirmed reports
 * are written to PDF and read back as text through pdftotext. It also covers the access rule by
 * privilege or typed access word, and the cash-movement button. The Boletas fixture fixes the
 * clock at 14 December 2026, creates TInicio and the options dialog, installs the scripted
 * responder and names this computer's box CAJA 1 with number 1. TearDown resets every setting the
 * tests change.
 */
#include "fiscal/MenuBoletas.h"

#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"
#include "reports/MenuInformes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace Informes;

namespace {

const char *const SinPrivilegio = "Usuario Sin Privilegio para esta Operación.";
const char *const OtroUsuario = "Desea Ingresar Otro Usuario para esta Operación?";

// Runs pdftotext with -layout, writing to standard output, and waits up to 30 seconds. It returns
// an empty text on timeout or a non-zero exit, so a missing PDF makes every contains check fail.
QString TextoDe(const QString &archivo) {
    QProcess p;
    p.start("pdftotext", {"-layout", archivo, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Boletas : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        inicio = std::make_unique<TInicio>();
        // Inicio points at the fixture's object; TearDown clears it before freeing that object.
        Inicio = inicio.get();
        // Scripts read and set the options dialog's fields through this object.
        opciones = std::make_unique<TDatosInforme>();
        Dialogos::instalar(&r);
        Ajustes::Actual().caja.NombreCaja = "CAJA 1";
        Ajustes::Actual().caja.NumeroCaja = 1;
    }
    void TearDown() override {
        Dialogos::instalar(nullptr);
        opciones.reset();
        Inicio = nullptr;
        inicio.reset();
        Ajustes::Actual().caja.NombreCaja.clear();
        Ajustes::Actual().caja.NumeroCaja = 0;
        Ajustes::Actual().tienda.PermisoDescuento.clear();
        Ajustes::Actual().tienda.ModoBoletaFiscal = Ajustes::Actual().tienda.ModoNotaVenta = false;
        Sesion::Actual().PrivilegioActual = 0;
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    RespondedorGuion r;
    std::unique_ptr<TInicio> inicio;
    std::unique_ptr<TDatosInforme> opciones;
};

} // namespace

// The settings change while the menu is hidden, and each of the four combinations is checked when
// it is shown again. Fiscal follows ModoBoletaFiscal and NotaVenta follows ModoNotaVenta, the
// other buttons stay enabled, and the focus starts on MovCaja.
TEST_F(Boletas, BotonesSegunLosModos) {
    TFormMenuBoletas menu;
    for (bool fiscal : {false, true})
        for (bool nota : {false, true}) {
            Ajustes::Actual().tienda.ModoBoletaFiscal = fiscal;
            Ajustes::Actual().tienda.ModoNotaVenta = nota;
            menu.show();
            EXPECT_EQ(menu.findChild<QPushButton *>("Fiscal")->isEnabled(), fiscal);
            EXPECT_EQ(menu.findChild<QPushButton *>("NotaVenta")->isEnabled(), nota);
            for (const char *b : {"Ajustes", "DetBole", "Detalle", "VtasFamilias", "MovCaja",
                                  "Correlativo"})
                EXPECT_TRUE(menu.findChild<QPushButton *>(b)->isEnabled()) << b;
            EXPECT_EQ(menu.focusWidget(), menu.findChild<QPushButton *>("MovCaja"));
            menu.hide();
        }
}

// Each report: the options of its kind, a cancel runs nothing, a confirm runs its file with
// whole days and this computer's box, or with the typed hours.
TEST_F(Boletas, InformesDelMenu) {
    Sesion::Actual().PrivilegioActual = 1;
    // One sale of 1500 at midnight on the 14th: code 0001, 3 units at 500.
    Semilla::Sembrar(
        T(),
        Semilla::Venta{
            .numero = 1,
            .tipo = 0,
            .total = 1500,
            .fecha = QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
            .lineas = {{.codigo = "0001", .cantidad = 3, .precioVenta = 500, .descuento = 0}}});
    // 1520 is in this box late on the 14th, 1521 is in another box, and 1522 falls on the next
    // day. Only 1520 should pass a whole-day filter for CAJA 1.
    const char *b = "insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (?, ?, ?, ?, ?)";
    T().ejecutar(b, {1520, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 30)), 1500, 1, "CAJA 1"});
    T().ejecutar(b, {1521, QDateTime(QDate(2026, 12, 14), QTime(9, 0)), 777, 2, "CAJA 2"});
    T().ejecutar(b, {1522, QDateTime(QDate(2026, 12, 15), QTime(0, 0)), 888, 3, "CAJA 1"});
    T().commit();
    TFormMenuBoletas menu;
    menu.show();
    const QString pdf = dir->path() + "/boletas.pdf";
    struct {
        const char *boton;
        int tipo;
        bool conHora;
        const char *titulo;
    } casos[] = {{"Ajustes", 51, false, "Ventas por Boleta"},
                 {"DetBole", 51, false, "Detalle por Boleta"},
                 {"Detalle", 51, true, "Detalle de Ventas"},
                 {"VtasFamilias", 101, false, "Resumen Ventas por Familia"}};
    // Cancel phase: the script records the dialog's options and presses Terminar, which must show
    // the cancel message and leave the focus on Terminar. Kind 51 always asks for no box and takes
    // hours only for Detalle.
    for (const auto &c : casos) {
        int tipo = 0;
        QString titulo;
        bool conHora = false, sinCaja = false;
        r.espera("Emisión de Informe Anulada.");
        Pantallas::encolarGuion([&](QDialog *) {
            tipo = opciones->Tipo();
            titulo = opciones->Titulo->text();
            conHora = opciones->ConHora;
            sinCaja = opciones->SinCaja;
            opciones->Terminar->click();
        });
        menu.findChild<QPushButton *>(c.boton)->click();
        EXPECT_EQ(tipo, c.tipo) << c.boton;
        EXPECT_EQ(titulo, c.titulo);
        if (c.tipo == 51) {
            EXPECT_EQ(conHora, c.conHora) << c.boton;
            EXPECT_TRUE(sinCaja);
        }
        EXPECT_EQ(menu.focusWidget(), menu.findChild<QPushButton *>("Terminar"));
    }
    // Confirmed: receipts by whole days of this computer's box whatever hours were left; the
    // sales detail by the typed hours, each to its whole minute.
    T().ejecutar(b, {1523, QDateTime(QDate(2026, 12, 14), QTime(8, 0)), 40, 4, "CAJA 1"});
    T().commit();
    // Reports go to this PDF, and the destination is reset at the end so later tests print
    // normally.
    MenuBoletas::Destino = {Informe::Salida::Pdf, 1, pdf};
    struct {
        const char *boton;
        QStringList hay, falta;
    } corridas[] = {
        {"Ajustes", {"1520", "1523", "Caja: CAJA 1"}, {"1521", "1522"}},
        {"DetBole", {"Boleta: 1520", "Caja: CAJA 1"}, {"1521", "1522"}},
        {"Detalle", {"0001", "1500"}, {}},
        {"VtasFamilias", {"1500"}, {}},
    };
    for (const auto &c : corridas) {
        Pantallas::encolarGuion([&](QDialog *) {
            opciones->FechDe->setText("14/12/2026");
            opciones->FechHa->setText("14/12/2026");
            opciones->HoDe->setText("00:00");
            opciones->HoHa->setText("23:59");
            opciones->OK->click();
        });
        // Removed first so a report that writes nothing leaves no old text to match.
        QFile::remove(pdf);
        menu.findChild<QPushButton *>(c.boton)->click();
        const QString t = TextoDe(pdf);
        for (const QString &h : c.hay)
            EXPECT_TRUE(t.contains(h)) << c.boton << " " << h.toStdString() << "\n" << t.toStdString();
        for (const QString &f : c.falta)
            EXPECT_FALSE(t.contains(f)) << c.boton << " " << f.toStdString();
    }
    MenuBoletas::Destino = {};
}

// The cash and fiscal reports: level 1 passes; a cashier who declines the second login types
// the access word, checked against its stored hash.
TEST_F(Boletas, AccesoConLaPalabraDeAcceso) {
    // A cashier at level 0 sees the no-privilege message, declines the second login and is asked
    // for the access word. Only the word matching the stored hash passes. With no stored hash,
    // every answer fails, even an empty one.
    struct {
        const char *hash; // nullptr: no stored word
        std::optional<QString> palabra;
        bool pasa;
    } casos[] = {
        {"clave-correcta", QString("clave-correcta"), true},
        {"clave-correcta", QString("otra"), false},
        {"clave-correcta", QString(""), false},
        {"clave-correcta", std::nullopt, false},
        {nullptr, QString(""), false},
        {nullptr, QString("cualquiera"), false},
    };
    for (const auto &c : casos) {
        // Stores the hash of the right word, or nothing for the cases without a stored word.
        Ajustes::Actual().tienda.PermisoDescuento = c.hash ? Claves::Hash(c.hash) : QString();
        Sesion::Actual().PrivilegioActual = 0;
        r.espera(SinPrivilegio).pregunta(OtroUsuario, false);
        r.entrada("INGRESE CONTRASEÑA DE ACCESO ", c.palabra);
        if (!c.pasa)
            r.espera("Contraseña incorrecta");
        // Levels 1 and 2 below pass without any prompt.
        EXPECT_EQ(MenuBoletas::Acceso(), c.pasa) << (c.palabra ? c.palabra->toStdString() : "-");
    }
    Sesion::Actual().PrivilegioActual = 1;
    EXPECT_TRUE(MenuBoletas::Acceso());
    Sesion::Actual().PrivilegioActual = 2;
    EXPECT_TRUE(MenuBoletas::Acceso());
}

// "Movimiento de Caja" runs the reports menu's cash report once access is granted.
TEST_F(Boletas, MovimientoDeCajaPorLaPalabraDeAcceso) {
    Semilla::Sembrar(T(), Semilla::Caja{1, "CAJA 1", "PC1"});
    T().commit();
    // The options dialog lists the boxes it finds when it is created.
    opciones.reset();
    opciones = std::make_unique<TDatosInforme>();
    // Records 1000 in cash on the 14th at 09:00 in box 1, which the report must list as Efectivo
    // 1000.
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(QDate(2026, 12, 14),
                                            QDateTime(QDate(2026, 12, 14), QTime(9, 0)), 0, 1000,
                                            "", "EFECTIVO", "ana", 1));
    Ajustes::Actual().tienda.PermisoDescuento = Claves::Hash("permiso-2026");
    const QString pdf = dir->path() + "/caja.pdf";
    // This report is run by the reports menu, so its destination is set there rather than on
    // MenuBoletas.
    MenuInformes()->Destino = {Informe::Salida::Pdf, 1, pdf};
    TFormMenuBoletas menu;
    menu.show();
    r.espera(SinPrivilegio).pregunta(OtroUsuario, false);
    r.entrada("INGRESE CONTRASEÑA DE ACCESO ", QString("permiso-2026"));
    Pantallas::encolarGuion([&](QDialog *) {
        // Kind 20 is the cash-movement report opened by MovCaja.
        EXPECT_EQ(opciones->Tipo(), 20);
        EXPECT_EQ(opciones->Titulo->text(), "Movimientos de Caja");
        opciones->FechDe->setText("14/12/2026");
        opciones->FechHa->setText("14/12/2026");
        opciones->HoDe->setText("00:00");
        opciones->HoHa->setText("23:59");
        opciones->ComboCaja->setCurrentIndex(opciones->ComboCaja->findText("CAJA 1"));
        opciones->OK->click();
    });
    menu.findChild<QPushButton *>("MovCaja")->click();
    const QString t = TextoDe(pdf);
    EXPECT_TRUE(t.contains(QRegularExpression("Efectivo\\s+1000"))) << t.toStdString();
    MenuInformes()->Destino = {};
}
