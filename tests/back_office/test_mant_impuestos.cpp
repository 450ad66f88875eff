/*
 * Drives the tax and family maintenance dialog with scripted keystrokes against a fresh database,
 * then checks the VARIOS rows and the store settings it leaves behind. The fixture builds a
 * TInicio and publishes it through the global Inicio pointer before creating the screen, because a
 * successful save reloads the settings that the tests read back. abrir commits the seeded rows,
 * loads the combos for a mode (1 lists families, 2 edits rates, the minimum and the store data in
 * these tests), queues a script that runs while the modal is up, and commits again so later
 * queries see fresh data. Each RespondedorGuion lists, in order, the messages and questions the
 * screen is expected to raise. Two plain tests call the static validation rules directly.
 */
#include "back_office/MantImpuestos.h"
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
// Message texts shared by several tests; they must match the screen's wording character for
// character.
const char *const Exitosa = "Actualización de Impuestos y Mínimo de Boletas Exitosa.";
const char *const MinimoInvalido = "Debe ingresar un mínimo de boleta mayor o igual a 0.";

class MantImpuestosTest : public BaseFresca {
protected:
    // The settings are changed before the screen is created. With PuntosActivos off, the rate
    // combo leaves out the Puntos row, as PuntosOcultoNoCorreLaTasaSiguiente checks.
    void SetUp() override {
        BaseFresca::SetUp();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        Ajustes::Actual().tienda.PuntosActivos = false;
        Ajustes::Actual().tienda.EditaFamilias = true;
        pantalla = std::make_unique<TMantImpuestos>();
    }
    // The screen is destroyed first, and the global Inicio is cleared before the object it points
    // to is freed, so nothing can reach a dangling pointer in between.
    void TearDown() override {
        pantalla.reset();
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    // Commits and starts a new transaction, so seeded rows are visible to the screen's own reads
    // and a failed test leaves nothing pending.
    void guardar() {
        T().commit();
        T().iniciar();
    }
    // The script is queued before MostrarModal so it runs inside the modal loop. The closing
    // commit makes the screen's writes readable by the checks that follow.
    void abrir(int modo, Pantallas::Guion g) {
        guardar();
        pantalla->CargaCombo(modo);
        Pantallas::encolarGuion(std::move(g));
        Pantallas::MostrarModal(pantalla.get());
        T().commit();
        T().iniciar();
    }
    // TIPOITEM separates the kinds of VARIOS rows used here: 0 holds rates, 1 the minimum receipt,
    // 2 families, 5 the store name.
    QVariant valor(const QString &item, int tipo) {
        return T().escalar("select VALOR from VARIOS where ITEM = ? and TIPOITEM = ?",
                           {item, tipo});
    }
    // Takes only the first ITEM of the type, so it suits types with a single row.
    QString texto(int tipo) {
        return T().escalar("select ITEM from VARIOS where TIPOITEM = ?", {tipo}).toString();
    }
    int cuenta(const QString &sql, const QVector<QVariant> &p = {}) {
        return T().escalar(sql, p).toInt();
    }
    // The product number comes from the code, so "0001" gets 1, and the tax index is always 0.
    void producto(const QString &codigo, const QString &familia) {
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = codigo,
                                                .descripcion = "P" + codigo,
                                                .impuesto = 0,
                                                .numero = codigo.toInt(),
                                                .familia = familia});
    }
    QString familiaDe(const QString &codigo) {
        return T()
            .escalar("select FAMILIA from MAESPRDT where CODIDBASICO = ?", {codigo})
            .toString();
    }
    // findText returns -1 for a missing text, which leaves the combo with no selection. Focus is
    // moved so the next Enter goes to this combo.
    static void elegir(QDialog *d, const char *combo, const QString &texto) {
        auto *c = hijo<QComboBox>(d, combo);
        c->setCurrentIndex(c->findText(texto));
        c->setFocus();
    }
    // Presses Enter on the focused button instead of clicking it, so the action goes through the
    // screen's keyboard handling.
    static void pulsar(QDialog *d, const char *boton) {
        auto *b = hijo<QPushButton>(d, boton);
        b->setFocus();
        enter(d);
    }
    std::unique_ptr<TInicio> inicio;
    std::unique_ptr<TMantImpuestos> pantalla;
};
} // namespace

// For IVA and Vino a rate from 0 up to just below 1 is accepted, with a point or a comma as
// decimal separator. "19" and "1" are refused, while Puntos accepts 5 but not -1. An empty
// optional means refused.
TEST(MantImpuestosReglas, TasasValidas) {
    struct {
        const char *item, *texto;
        std::optional<double> esperado;
    } casos[] = {
        {"IVA", "0.19", 0.19},   {"IVA", "0,19", 0.19},    {"IVA", "0", 0.0},
        {"IVA", "19", {}},       {"IVA", "1", {}},         {"IVA", "-0.1", {}},
        {"IVA", "abc", {}},      {"IVA", "", {}},          {"IVA", "nan", {}},
        {"Puntos", "5", 5.0},    {"Puntos", "0.5", 0.5},   {"Puntos", "-1", {}},
        {"Vino", "0.999", 0.999},
    };
    for (auto c : casos)
        EXPECT_EQ(MantImpuestos::TasaValida(c.item, c.texto), c.esperado)
            << c.item << " " << c.texto;
}

// Duplicates are caught regardless of case ("abarrotes" against "ABARROTES"), blank names are
// refused, and 25 characters is the longest name accepted.
TEST(MantImpuestosReglas, NombresDeFamilia) {
    QStringList existentes = {"ABARROTES", "Vino"};
    struct {
        QString nombre;
        bool valido;
    } casos[] = {{"Lacteos", true},     {"", false},  {"   ", false},
                 {"abarrotes", false},  {"VINO", false}, {QString(25, 'x'), true},
                 {QString(26, 'x'), false}};
    for (auto &c : casos)
        EXPECT_EQ(!MantImpuestos::NombreFamiliaInvalido(c.nombre, existentes), c.valido)
            << c.nombre.toStdString();
}

TEST_F(MantImpuestosTest, PuntosOcultoNoCorreLaTasaSiguiente) {
    // Puntos sits between IVA and Vino in table order. With Puntos hidden, Down from IVA must show
    // Vino's 0.150, not the hidden row's value.
    T().ejecutar("delete from VARIOS where TIPOITEM = 0");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('IVA', 0.19, 0)");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('Puntos', 0.01, 0)");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('Vino', 0.15, 0)");
    guardar();
    QStringList orden;
    for (const bd::Fila &f : T().consultar("select ITEM from VARIOS where TIPOITEM = 0"))
        orden << f[0].toString();
    ASSERT_EQ(orden, QStringList({"IVA", "Puntos", "Vino"})); // table order puts Puntos first
    RespondedorGuion r;
    r.espera(Exitosa);
    QStringList listadas;
    abrir(2, [&](QDialog *d) {
        auto *c = hijo<QComboBox>(d, "Impuestos");
        for (int i = 0; i < c->count(); ++i)
            listadas << c->itemText(i);
        // Rates are shown with a comma and three decimals, while 0.205 is typed with a point
        // below.
        EXPECT_EQ(hijo<QLineEdit>(d, "Valor")->text(), "0,190");
        tecla(d, Qt::Key_Down);
        EXPECT_EQ(hijo<QLineEdit>(d, "Valor")->text(), "0,150");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Valor");
        escribeEnter(d, "0.205");
        EXPECT_EQ(nombreFoco(d), "Grabar");
        enter(d);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(listadas, QStringList({"IVA", "Vino"}));
    EXPECT_DOUBLE_EQ(valor("Vino", 0).toDouble(), 0.205);
    // The hidden Puntos row keeps its value even though the save rewrote the rates around it.
    EXPECT_DOUBLE_EQ(valor("Puntos", 0).toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(valor("IVA", 0).toDouble(), 0.19);
    EXPECT_DOUBLE_EQ(Ajustes::Actual().tienda.TasaVino, 0.205); // the settings were reloaded
}

// "19" is refused on Enter and focus stays in Valor. Since nothing valid changed, Grabar reports
// no modifications and leaves the dialog open, so the script closes it.
TEST_F(MantImpuestosTest, TasaNoValidaSeRechaza) {
    RespondedorGuion r;
    r.espera("Debe ingresar un valor válido.").espera("No se han realizado Modificaciones.");
    abrir(2, [&](QDialog *d) {
        hijo<QLineEdit>(d, "Valor")->setFocus();
        escribeEnter(d, "19");
        EXPECT_EQ(nombreFoco(d), "Valor");
        pulsar(d, "Grabar");
        EXPECT_TRUE(d->isVisible());
        pantalla->close();
    });
    EXPECT_DOUBLE_EQ(valor("IVA", 0).toDouble(), 0.19);
}

TEST_F(MantImpuestosTest, FamiliaVinoRenombradaSinTocarLaTasa) {
    // A family row named Vino (type 2) next to the fixture's Vino rate row (type 0), to prove the
    // rename touches only the family.
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('Vino', null, 2)");
    producto("0001", "Vino");
    producto("0002", "Vino");
    producto("0003", "ABARROTES");
    RespondedorGuion r;
    r.espera("Familia Modificada al Programa.");
    // In mode 1 focus starts on Nueva.
    abrir(1, [&](QDialog *d) {
        EXPECT_EQ(nombreFoco(d), "Nueva");
        pulsar(d, "Modificar");
        elegir(d, "Familias", "Vino");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "VariosFam");
        escribeEnter(d, "Tintos");
        EXPECT_EQ(nombreFoco(d), "Grabar");
        enter(d);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(cuenta("select count(*) from VARIOS where TIPOITEM = 2 and ITEM = 'Tintos'"), 1);
    EXPECT_EQ(cuenta("select count(*) from VARIOS where TIPOITEM = 2 and ITEM = 'Vino'"), 0);
    // The rate row of the same name keeps the fixture's 0.205.
    EXPECT_DOUBLE_EQ(valor("Vino", 0).toDouble(), 0.205);
    EXPECT_EQ(familiaDe("0001"), "Tintos");
    EXPECT_EQ(familiaDe("0002"), "Tintos");
    EXPECT_EQ(familiaDe("0003"), "ABARROTES");
}

// Each case rebuilds the Vino family and the products from scratch, so the first case's deletion
// does not affect the second.
TEST_F(MantImpuestosTest, BorrarFamilia) {
    struct {
        bool conProductos;
        const char *mensaje;
        int quedan;
    } casos[] = {{false, "Familia Eliminada del Programa", 0},
                 {true, "Imposible Eliminar, existen Productos con esta Familia", 1}};
    for (auto c : casos) {
        T().ejecutar("delete from MAESPRDT");
        T().ejecutar("delete from VARIOS where TIPOITEM = 2 and ITEM = 'Vino'");
        T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('Vino', null, 2)");
        if (c.conProductos)
            producto("0001", "Vino");
        RespondedorGuion r;
        // The deletion question is answered yes in both cases. With a product still in the family
        // the refusal keeps the dialog open.
        r.pregunta("¿Está seguro que desea eliminar esta familia?", true).espera(c.mensaje);
        abrir(1, [&](QDialog *d) {
            pulsar(d, "Eliminar");
            elegir(d, "Familias", "Vino");
            enter(d);
            EXPECT_EQ(d->isVisible(), c.conProductos);
            if (d->isVisible())
                pantalla->close();
        });
        EXPECT_EQ(cuenta("select count(*) from VARIOS where TIPOITEM = 2 and ITEM = 'Vino'"),
                  c.quedan);
        // The Vino rate row of type 0 survives either way.
        EXPECT_EQ(cuenta("select count(*) from VARIOS where TIPOITEM = 0 and ITEM = 'Vino'"), 1);
        EXPECT_DOUBLE_EQ(valor("Vino", 0).toDouble(), 0.205);
    }
}

TEST_F(MantImpuestosTest, NuevaFamiliaYDuplicadaEnOtraCaja) {
    {
        RespondedorGuion r;
        // The duplicate message comes twice, once on Enter and once when Grabar checks again.
        // Cancelar then asks whether to end the entry.
        r.espera("Familia ya ingresada, favor ingrese otra familia.")
            .espera("Familia ya ingresada, favor ingrese otra familia.")
            .pregunta("Desea terminar el ingreso de la Nueva familia?", true);
        abrir(1, [&](QDialog *d) {
            pulsar(d, "Nueva");
            enter(d);
            EXPECT_EQ(nombreFoco(d), "VariosFam");
            escribeEnter(d, "abarrotes");
            EXPECT_EQ(nombreFoco(d), "VariosFam");
            pulsar(d, "Grabar"); // the check runs again before writing
            pulsar(d, "Cancelar");
        });
        // Only the fixture's ABARROTES family remains.
        EXPECT_EQ(cuenta("select count(*) from VARIOS where TIPOITEM = 2"), 1);
    }
    RespondedorGuion r;
    r.espera("Familia Agregada al Programa.");
    abrir(1, [&](QDialog *d) {
        pulsar(d, "Nueva");
        enter(d);
        escribeEnter(d, "Lacteos");
        enter(d);
    });
    auto f = T().primera("select VALOR from VARIOS where TIPOITEM = 2 and ITEM = 'Lacteos'");
    ASSERT_TRUE(f);
    // A new family row is stored with a null VALOR.
    EXPECT_TRUE((*f)[0].isNull());
}

TEST_F(MantImpuestosTest, SinCambiosNoGraba) {
    RespondedorGuion r;
    // Grabar with no changes reports it and stays open. Cancelar answers with the second message.
    r.espera("No se han realizado Modificaciones.").espera("Reservado para uso futuro.");
    bool abierta = false;
    abrir(2, [&](QDialog *d) {
        pulsar(d, "Grabar");
        abierta = d->isVisible();
        pulsar(d, "Cancelar");
        tecla(d, Qt::Key_Escape); // no change: no question on closing
    });
    EXPECT_TRUE(abierta);
}

// 500 is confirmed with Enter, which moves focus to Nombre. 900 is typed but never confirmed, so
// the save offered on Escape writes 500 and the reloaded settings show it.
TEST_F(MantImpuestosTest, MinimoConfirmadoYLuegoEditadoSinEnter) {
    RespondedorGuion r;
    r.pregunta("Desea guardar antes de Salir?", true).espera(Exitosa);
    abrir(2, [&](QDialog *d) {
        hijo<QLineEdit>(d, "MinBoleta")->setFocus();
        escribeEnter(d, "500");
        EXPECT_EQ(nombreFoco(d), "Nombre");
        hijo<QLineEdit>(d, "MinBoleta")->setFocus();
        escribe(d, "900");
        tecla(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_DOUBLE_EQ(valor("MinBoleta", 1).toDouble(), 500);
    EXPECT_DOUBLE_EQ(Ajustes::Actual().tienda.MinimoBoleta, 500);
}

// With no rate rows the combo is empty, so the typed value has nowhere to go. The save reports no
// modifications and inserts no row.
TEST_F(MantImpuestosTest, SinFilasDeTasas) {
    T().ejecutar("delete from VARIOS where TIPOITEM = 0");
    RespondedorGuion r;
    r.espera("No se han realizado Modificaciones.");
    int filas = -1;
    abrir(2, [&](QDialog *d) {
        filas = hijo<QComboBox>(d, "Impuestos")->count();
        hijo<QLineEdit>(d, "Valor")->setFocus();
        escribeEnter(d, "0.5");
        pulsar(d, "Grabar");
        pantalla->close();
    });
    EXPECT_EQ(filas, 0);
    EXPECT_EQ(cuenta("select count(*) from VARIOS where TIPOITEM = 0"), 0);
}

// The valid name and the negative minimum are saved together or not at all. The refusal puts focus
// on MinBoleta and leaves both rows as they were.
TEST_F(MantImpuestosTest, MinimoNoValidoNoGrabaNada) {
    RespondedorGuion r;
    r.espera(MinimoInvalido);
    QString foco;
    abrir(2, [&](QDialog *d) {
        hijo<QLineEdit>(d, "Nombre")->setFocus();
        escribe(d, "Almacen Rosita");
        hijo<QLineEdit>(d, "MinBoleta")->setFocus();
        escribe(d, "-5");
        pulsar(d, "Grabar");
        foco = nombreFoco(d);
        EXPECT_TRUE(d->isVisible());
        pantalla->CargaCombo(2); // drop the changes so closing asks nothing
        pantalla->close();
    });
    EXPECT_EQ(foco, "MinBoleta");
    EXPECT_EQ(texto(5), "NOMBRE NEGOCIO");
    EXPECT_DOUBLE_EQ(valor("MinBoleta", 1).toDouble(), 0);
}

TEST_F(MantImpuestosTest, FallaDeLaBaseNoCambiaLaTasaEnUso) {
    // The exception is committed before the trigger that raises it is created. The trigger fails
    // any update of a type 6 row, which the address save performs.
    T().ejecutar("create exception E_PRUEBA 'falla'");
    guardar();
    T().ejecutar("create trigger T_PRUEBA for VARIOS before update as begin "
                 "if (new.TIPOITEM = 6) then exception E_PRUEBA; end");
    guardar();
    // Loads the settings from the database so antes holds the rate in use before the failed save.
    Inicio->ActualizaVarios();
    double antes = Ajustes::Actual().tienda.TasaVino;
    RespondedorGuion r;
    r.espera("Problemas con la Base. Contacte su Distribuidor.");
    QString quedo;
    abrir(2, [&](QDialog *d) {
        elegir(d, "Impuestos", "Vino");
        enter(d);
        escribeEnter(d, "0.3");
        hijo<QLineEdit>(d, "Direccion")->setFocus();
        escribeEnter(d, "Calle Uno 123");
        enter(d); // Grabar: the address write fails after the rate was written
        EXPECT_TRUE(d->isVisible());
        quedo = hijo<QLineEdit>(d, "Direccion")->text();
        // Reloads the combos so the unsaved changes are dropped and closing asks nothing.
        pantalla->CargaCombo(2);
        pantalla->close();
    });
    EXPECT_EQ(quedo, "Calle Uno 123");
    // The rate written before the failure is rolled back, both in the settings and in the table.
    EXPECT_DOUBLE_EQ(Ajustes::Actual().tienda.TasaVino, antes);
    EXPECT_DOUBLE_EQ(valor("Vino", 0).toDouble(), 0.205);
}
