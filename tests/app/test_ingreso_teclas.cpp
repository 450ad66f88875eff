// A shop's first day and its operators by keys, through the whole program: the first SuperAdmin
// gets the operators' password rule, failed logins count per showing of the login dialog, and
// the maintenance menu shows "Parámetros" and "Promociones" over itself.

#include "core/Claves.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const char *const Invalido = "Password Inválido.";

using IngresoTeclas = ProgramaTeclas;

TEST_F(IngresoTeclas, PrimerOperadorConClaveDeTresOMas) {
    sembrar([](bd::Transaccion &t) { t.ejecutar("delete from USUARIOS"); });
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Largo mínimo de la clave es 3 caracteres. Ingrese nuevamente."));
    respuestasSalida(r);
    bool abiertaTrasClaveCorta = false;
    luego([&](QDialog *d) { // the first operator
        auto *clave = d->findChild<QLineEdit *>("Password");
        auto *repetida = d->findChild<QLineEdit *>("Password2");
        teclea(d->findChild<QLineEdit *>("User"), "rosa");
        teclea(clave, "ab");
        teclea(repetida, "ab");
        abiertaTrasClaveCorta = d->isVisible() && d->focusWidget() == clave;
        teclea(clave, "abc");
        teclea(repetida, "abc");
    });
    entrar("rosa", "abc");
    menuPrincipal([](QDialog *) {});
    EXPECT_EQ(correr(), 0);
    EXPECT_TRUE(abiertaTrasClaveCorta);
    EXPECT_EQ(vistos, QStringList({"TPrimerOperador", "TIngresoClave", "TPrincipal"}))
        << vistos.join(" ").toStdString();
    EXPECT_EQ(valor("select count(*) from USUARIOS").toInt(), 1);
    EXPECT_EQ(valor("select PRIVILEGIO from USUARIOS where USUARIO = 'rosa'").toInt(), 3);
    EXPECT_TRUE(Claves::Verificar(
        "abc", valor("select PASSWORD from USUARIOS where USUARIO = 'rosa'").toString()));
}

// One failure before the login, then an authorisation: two more failures leave the dialog
// open, the third of that showing closes it and nothing is opened.
TEST_F(IngresoTeclas, FallosDeIngresoSeCuentanPorMuestra) {
    sembrar([](bd::Transaccion &t) {
        t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values "
                   "('beto', ?, 0, 0)",
                   {Claves::Hash("clave0")});
    });
    RespondedorGuion r;
    r.espera(QString::fromUtf8(Invalido));
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."));
    r.pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), true);
    for (int i = 0; i < 3; ++i)
        r.espera(QString::fromUtf8(Invalido));
    respuestasSalida(r);
    bool abiertaTrasDos = false, cerradaTrasTres = false;
    luego([](QDialog *d) { // the login: one failure, then beto
        teclea(d->focusWidget(), "beto");
        teclea(d->focusWidget(), "mala");
        teclea(d->focusWidget(), "beto");
        teclea(d->focusWidget(), "clave0");
    });
    menuPrincipal([](QDialog *d) { pulsar(d, "bMantencion"); });
    luego([](QDialog *d) { // the maintenance menu: "Productos" needs a Supervisor
        pulsar(d, "Productos");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // the authorisation
        for (int i = 0; i < 2; ++i) {
            teclea(d->focusWidget(), "ana");
            teclea(d->focusWidget(), "mala");
        }
        abiertaTrasDos = d->isVisible();
        teclea(d->focusWidget(), "ana");
        teclea(d->focusWidget(), "mala");
        cerradaTrasTres = !d->isVisible();
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_TRUE(abiertaTrasDos);
    EXPECT_TRUE(cerradaTrasTres);
    EXPECT_EQ(vistos,
              QStringList({"TIngresoClave", "TPrincipal", "TMenuMantencion", "TIngresoClave"}))
        << vistos.join(" ").toStdString();
}

// "Parámetros" opens over the menu, which stays shown and takes the keys again; "Promociones"
// opens over it too and the menu closes when the promotions close.
TEST_F(IngresoTeclas, MenuMantencionParametrosYPromocionesSobreElMenu) {
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("¿Desea salir de Promociones?"), true);
    respuestasSalida(r);
    QDialog *menu = nullptr;
    bool menuTrasParametros = false, menuCerrado = false;
    bool menuDuranteParametros = false, menuDurantePromociones = false;
    entrar("ana", "clave1");
    menuPrincipal([](QDialog *d) { pulsar(d, "bMantencion"); });
    luego([&](QDialog *d) {
        menu = d;
        pulsar(d, "BtnParametros");
        menuTrasParametros = d->isVisible();
        pulsar(d, "Promocion");
        menuCerrado = !d->isVisible();
    });
    luego([&](QDialog *d) { // the settings screen
        menuDuranteParametros = menu->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // the promotions screen
        menuDurantePromociones = menu->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TMenuMantencion",
                                   "TForm_Parametros", "TMantPromocion"}))
        << vistos.join(" ").toStdString();
    EXPECT_TRUE(menuDuranteParametros);
    EXPECT_TRUE(menuTrasParametros);
    EXPECT_TRUE(menuDurantePromociones);
    EXPECT_TRUE(menuCerrado);
}

} // namespace
