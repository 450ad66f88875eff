/*
 * Tests the margin grid's list and its state toggle against a freshly seeded table. SetUp seeds
 * three products out of code order, each with cost 100, margin 25 and price 125 and a different
 * stored state: "ACTIVO", "------" and none. One helper reads the whole list for either grid, with
 * or without the state column, and another reads one product's stored state back. Each test
 * compares what the grid or D::CambiarEstado gives with the rows stored.
 */
#include "back_office/DatosMargenes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <gtest/gtest.h>

namespace D = DatosMargenes;

namespace {
class DatosMargenesTest : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Inserted out of order: the grid brings them in code order.
        for (const auto &[codigo, estado] :
             {std::pair<const char *, std::optional<QString>>{"0003", "ACTIVO"},
              {"0001", "------"},
              {"0002", std::nullopt}})
            Semilla::Sembrar(
                T(), Semilla::Producto{.codigo = codigo,
                                       .descripcion = QStringLiteral("Producto %1").arg(codigo),
                                       .costo = 100,
                                       .margen = 25,
                                       .precioVenta = 125,
                                       .estado = estado});
        T().commit();
    }
    // Every row of the grid's list.
    QVector<bd::Fila> leer(bool conEstado) {
        PaginasPorClave p(dm->TendaroDB, D::Grilla(conEstado));
        QVector<bd::Fila> filas;
        // One call with room for 10 rows covers the three seeded products, and the test expects
        // this call to return false.
        EXPECT_FALSE(p.traer(filas, 10));
        return filas;
    }
    QString estado(const QString &codigo) {
        return T()
            .escalar("select ESTADO from MAESPRDT where CODIDBASICO = ?", {codigo})
            .toString();
    }
};
} // namespace

TEST_F(DatosMargenesTest, GrillaEnOrdenDeCodigo) {
    const auto filas = leer(true);
    ASSERT_EQ(filas.size(), 3);
    QStringList codigos;
    for (const bd::Fila &f : filas)
        codigos << f[D::Codigo].toString();
    EXPECT_EQ(codigos, QStringList({"0001", "0002", "0003"}));
    EXPECT_EQ(filas[2][D::Descripcion].toString(), "Producto 0003");
    EXPECT_EQ(filas[2][D::Costo].toDouble(), 100);
    EXPECT_EQ(filas[2][D::Margen].toDouble(), 25);
    EXPECT_EQ(filas[2][D::Precio].toDouble(), 125);
    EXPECT_EQ(filas[2][D::Estado].toString(), "ACTIVO");
    EXPECT_EQ(filas[0][D::Estado].toString(), "------");
}

// The prices grid brings the same rows and columns without the state.
TEST_F(DatosMargenesTest, PreciosSinEstado) {
    const auto todas = leer(true);
    const auto precios = leer(false);
    ASSERT_EQ(precios.size(), todas.size());
    for (int r = 0; r < todas.size(); ++r) {
        // D::Estado serves as the column count here: the state is the last column, so the prices
        // grid has exactly the columns before it, and mid(0, D::Estado) keeps the same leading
        // values from the full row.
        ASSERT_EQ(precios[r].columnas(), D::Estado);
        EXPECT_EQ(precios[r].valores(), todas[r].valores().mid(0, D::Estado)) << r;
    }
}

// Active becomes inactive; inactive and an empty state become active; twice is back.
TEST_F(DatosMargenesTest, CambiarEstadoSegunLoGuardado) {
    // Each case toggles twice from its seeded state: "ACTIVO" goes to "------" and back, while
    // "------" and the missing state of 0002 both go to "ACTIVO" first and then to "------".
    const struct {
        const char *codigo, *tras, *trasDos;
    } casos[] = {
        {"0003", "------", "ACTIVO"}, {"0001", "ACTIVO", "------"}, {"0002", "ACTIVO", "------"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        dm->Guardar([&](bd::Transaccion &t) { D::CambiarEstado(t, c.codigo); });
        EXPECT_EQ(estado(c.codigo), c.tras);
        dm->Guardar([&](bd::Transaccion &t) { D::CambiarEstado(t, c.codigo); });
        EXPECT_EQ(estado(c.codigo), c.trasDos);
    }
    // A code with no product changes nothing.
    dm->Guardar([](bd::Transaccion &t) { D::CambiarEstado(t, "0009"); });
    // The count stays at the three seeded rows, so an unknown code inserts no product.
    EXPECT_EQ(T().escalar("select count(*) from MAESPRDT").toInt(), 3);
}
