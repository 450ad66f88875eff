/*
 * Drives the stock limits dialog through queued scripts that type into its fields and press Enter
 * or OK. abrir() puts the dialog in mode 0 for product 0157 with stock pending, queues the script
 * and shows it modally, returning the dialog's result; an expected message is registered on the
 * responder before each run. The tests check the per-field checks on Enter, the checks that OK
 * repeats, the four limits it hands back, and mode 1 loading stored limits.
 */
#include "back_office/IngresoStock.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
const char *const Invalida = "Debe ingresar una cantidad mayor a 0.";

class IngresoStockTest : public BaseFresca {
protected:
    void TearDown() override {
        BaseFresca::TearDown();
    }
    int abrir(TIngresoStock &s, Pantallas::Guion g) {
        s.ModoStock = 0;
        s.StockPendiente = true;
        s.Codigo = "0157";
        s.DescripcionProducto = "Aceite";
        Pantallas::encolarGuion(std::move(g));
        return Pantallas::MostrarModal(&s);
    }
};
} // namespace

TEST_F(IngresoStockTest, CeroSeAceptaNegativoYTextoNoAlEnter) {
    struct {
        const char *valor;
        bool aceptado;
    } casos[] = {{"0", true}, {"6.5", true}, {"-1", false}, {"seis", false}, {"", false}};
    for (auto c : casos) {
        TIngresoStock s;
        RespondedorGuion r;
        if (!c.aceptado)
            r.espera(Invalida);
        abrir(s, [&](QDialog *d) {
            EXPECT_EQ(nombreFoco(d), "MinSalaBodega");
            escribeEnter(d, c.valor);
            EXPECT_EQ(nombreFoco(d), c.aceptado ? "MaxSalaBodega" : "MinSalaBodega") << c.valor;
        });
    }
}

TEST_F(IngresoStockTest, OKDevuelveLosCuatroLimites) {
    TIngresoStock s;
    RespondedorGuion r;
    int res = abrir(s, [](QDialog *d) {
        for (const char *v : {"0", "12", "6", "12"})
            escribeEnter(d, v);
        // The final Enter, after the four values, accepts the dialog with the limits kept as typed
        // text.
        enter(d);
    });
    EXPECT_EQ(res, QDialog::Accepted);
    EXPECT_FALSE(s.StockPendiente);
    EXPECT_EQ(s.LimiteMinNegocio, "0");
    EXPECT_EQ(s.LimiteMaxSala, "12");
    // Nothing is stored by the dialog itself.
    EXPECT_EQ(T().escalar("select count(*) from MAESTOCK").toInt(), 0);
}

TEST_F(IngresoStockTest, OKRevisaDeNuevoCadaLimite) {
    struct {
        const char *valores[4];
        const char *mensaje;
    } casos[] = {
        {{"1", "2", "3", ""}, "Debe Ingresar el Stock Máximo en Sala de Ventas"},
        {{"", "2", "3", "4"}, "Debe Ingresar el Stock Mínimo en Sala y Bodega juntos"},
        {{"1", "-1", "3", "4"}, Invalida},
        {{"1", "2", "tres", "4"}, Invalida},
    };
    for (auto c : casos) {
        TIngresoStock s;
        RespondedorGuion r;
        // Each case expects its message and then answers No to the question about ending the
        // entry, so the dialog stays open and is not accepted.
        r.espera(c.mensaje).pregunta("Desea terminar el ingreso de Stock?", false);
        int res = abrir(s, [&](QDialog *d) {
            const char *campos[] = {"MinSalaBodega", "MaxSalaBodega", "MinSala", "MaxSala"};
            for (int i = 0; i < 4; ++i) // typed without Enter
                hijo<QLineEdit>(d, campos[i])->setText(c.valores[i]);
            hijo<QPushButton>(d, "OK")->click();
            EXPECT_TRUE(d->isVisible()); // "No" keeps it open
        });
        EXPECT_NE(res, QDialog::Accepted) << c.mensaje;
        EXPECT_TRUE(s.StockPendiente);
    }
}

TEST_F(IngresoStockTest, ModificarMuestraLosGuardadosOFallaSinFila) {
    // Stored limits 6, 12, 3 and 9 for 0157; mode 1 shows them in the four fields.
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA) "
                 "values ('0157', 6, 12, 3, 9)");
    T().commit();
    T().iniciar();
    {
        TIngresoStock s;
        RespondedorGuion r;
        s.ModoStock = 1;
        s.Codigo = "0157";
        Pantallas::encolarGuion([](QDialog *d) {
            EXPECT_EQ(hijo<QLineEdit>(d, "MinSalaBodega")->text(), "6");
            EXPECT_EQ(hijo<QLineEdit>(d, "MaxSala")->text(), "9");
        });
        Pantallas::MostrarModal(&s);
    }
    TIngresoStock s;
    RespondedorGuion r;
    r.espera("Error de Ingreso de Producto.");
    s.ModoStock = 1;
    // A code with no stock row: the dialog shows its error, ends Rejected and flags SinFilaStock.
    s.Codigo = "0999";
    Pantallas::encolarGuion([](QDialog *) {});
    EXPECT_EQ(Pantallas::MostrarModal(&s), QDialog::Rejected);
    EXPECT_TRUE(s.SinFilaStock);
}
