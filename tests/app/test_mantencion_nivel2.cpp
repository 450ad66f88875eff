// A level-2 operator through the maintenance menu: a new IVA rate reaches the product screen's
// net values and the price screen's, "Márgenes" saves a price, "Usuarios" creates an operator
// who then logs in.

#include "core/Claves.h"
#include "core/Sesion.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class MantencionNivel2 : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values "
                       "('jefe', ?, 2, 0)",
                       {Claves::Hash("clave2")});
        });
    }
    QVariant columna(const char *nombre) {
        return valor(QStringLiteral("select %1 from MAESPRDT where CODIDBASICO = '0001'")
                         .arg(QLatin1String(nombre)));
    }
    static QLineEdit *campo(QDialog *d, const char *nombre) {
        return d->findChild<QLineEdit *>(QString::fromLatin1(nombre));
    }
};

TEST_F(MantencionNivel2, ImpuestoMargenYUnOperadorNuevo) {
    RespondedorGuion r;
    r.espera("Actualización de Impuestos y Mínimo de Boletas Exitosa.");
    r.espera("Grabación Exitosa");  // the product screen
    r.espera("Grabación Exitosa."); // the price screen
    r.espera("Identificación de Usuario Aceptada.");
    r.espera("Por Favor, Ingrese Nuevamente la Clave.");
    r.espera("Grabación Exitosa.");               // the operator
    r.pregunta("Desea salir del Sistema?", true); // back to the start form
    respuestasSalida(r);

    double netoTrasProductos = 0, costoNetoTrasProductos = 0;
    QString usuarioFinal;
    int nivelesOfrecidos = 0;
    entrar("jefe", "clave2");
    menuPrincipal([](QDialog *d) { pulsar(d, "bMantencion"); }, true);
    luego([&](QDialog *d) { // the maintenance menu
        pulsar(d, "Impuestos");
        pulsar(d, "Productos");
        netoTrasProductos = columna("PRECIONETO").toDouble();
        costoNetoTrasProductos = columna("COSTONETO").toDouble();
        pulsar(d, "Margen");
        pulsar(d, "Usuarios");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    luego([](QDialog *d) { // "Impuestos y Boletas": IVA is first
        tecla(d, Qt::Key_Return);
        teclea(campo(d, "Valor"), "0.25");
        tecla(d, Qt::Key_Return); // "Grabar"
    });
    luego([](QDialog *d) { // the product screen: "0001" saved as it stands
        pulsar(d, "Modificar");
        teclea(d->focusWidget(), "0001");
        pulsar(d, "Grabar");
        tecla(d, Qt::Key_Escape);
    });
    luego([](QDialog *d) { // "Márgenes": the grid, Enter on the product
        teclea(d->focusWidget(), "0001");
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Escape);
    });
    luego([](QDialog *d) { // the price screen: cost and margin kept, a new price
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Return);
        teclea(d->focusWidget(), "1500");
        tecla(d, Qt::Key_Return); // "Grabar"
    });
    luego([&](QDialog *d) { // "Usuarios": a new level-0 operator
        auto *nivel = d->findChild<QComboBox *>("TipoAcceso");
        nivelesOfrecidos = nivel ? nivel->count() : -1;
        pulsar(d, "Nuevo");
        teclea(d->focusWidget(), "pedro");
        QTest::keyClicks(d->focusWidget(), "10000013k");
        tecla(d, Qt::Key_Return);
        teclea(d->focusWidget(), "Pedro Perez");
        teclea(d->focusWidget(), "Los Aromos 12");
        teclea(d->focusWidget(), "2223344");
        tecla(d, Qt::Key_Return); // level
        tecla(d, Qt::Key_Return); // state
        teclea(d->focusWidget(), "abc");
        teclea(d->focusWidget(), "abc");
        tecla(d, Qt::Key_Return); // "&Grabar"
        tecla(d, Qt::Key_Return); // "Salir"
    });
    entrar("pedro", "abc");
    menuPrincipal([&](QDialog *) { usuarioFinal = Sesion::Actual().UsuarioActual; });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TMenuMantencion",
                                   "TMantImpuestos", "TMantProductos", "TEstMargen", "TModPrecio",
                                   "TMantOperadores", "TIngresoClave", "TPrincipal"}))
        << vistos.join(" ").toStdString();

    EXPECT_DOUBLE_EQ(
        valor("select VALOR from VARIOS where ITEM = 'IVA' and TIPOITEM = 0").toDouble(), 0.25);
    // Saved by the product screen under the new rate: 600 / 1.25 and 1000 / 1.25.
    EXPECT_DOUBLE_EQ(costoNetoTrasProductos, 480);
    EXPECT_DOUBLE_EQ(netoTrasProductos, 800);
    // The price screen: 1500 over a cost of 600 is a margin of 150 %, net 1500 / 1.25.
    EXPECT_DOUBLE_EQ(columna("PRECIOVENTA").toDouble(), 1500);
    EXPECT_DOUBLE_EQ(columna("MARGEN").toDouble(), 150);
    EXPECT_DOUBLE_EQ(columna("PRECIONETO").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(columna("COSTONETO").toDouble(), 480);

    EXPECT_EQ(nivelesOfrecidos, 3) << "a level-2 opener gives levels 0 to 2";
    EXPECT_EQ(valor("select PRIVILEGIO from USUARIOS where USUARIO = 'pedro'").toInt(), 0);
    EXPECT_TRUE(Claves::Verificar(
        "abc", valor("select PASSWORD from USUARIOS where USUARIO = 'pedro'").toString()));
    EXPECT_EQ(usuarioFinal, "pedro");
}

} // namespace
