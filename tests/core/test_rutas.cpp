#include "core/Rutas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// "Detalle de Ventas" as an earlier version of the program shipped it.
const char *const DetalleVentasAnterior =
    R"RPT(# Products sold over a period, by the time of their receipt (from included, to excluded).
TITULO Detalle de Ventas
PARAMETRO FechaIni FECHAHORA
PARAMETRO FechaFin FECHAHORA
ENCABEZADO Desde {?FechaIni:FECHAHORA} hasta antes de {?FechaFin:FECHAHORA}
CONSULTA
select L.CODIDBASICO, coalesce(P.DESCRIPCION, '') DESCRIPCION,
       sum(coalesce(L.CANTIDAD, 0)) CANTIDAD,
       sum(coalesce(L.CANTIDAD, 0) * coalesce(L.PRECIOVENTA, 0) - coalesce(L.DESCUENTO, 0)) MONTO
from TOTOPERC O join BOLETAS B on B.NROOPER = O.NROOPERACION
join TRXSOPER L on L.NROOPERACION = O.NROOPERACION
left join MAESPRDT P on P.CODIDBASICO = L.CODIDBASICO
where B.FECHA >= {?FechaIni} and B.FECHA < {?FechaFin} and O.TIPOOPERACION in (0, 1, 27, 28)
group by 1, 2
order by 1
FIN
COLUMNA CODIDBASICO 6 TEXTO Código
COLUMNA DESCRIPCION 34 TEXTO Descripción
COLUMNA CANTIDAD 12 0.000 Cantidad
COLUMNA MONTO 14 0 Monto
TOTAL MONTO
)RPT";

QByteArray leer(const QString &archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString &archivo, const QByteArray &datos) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

class Definiciones : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Rutas::fijarRaiz(dir.path());
        ASSERT_TRUE(Rutas::CrearRaiz());
    }
    void TearDown() override { Rutas::fijarRaiz({}); }
    QString instalada(const QString &n) const { return Rutas::CarpetaInformes() + '/' + n; }
    QByteArray nueva(const QString &n) const {
        return leer(Rutas::CarpetaInstalacion() + "/rpt/" + n);
    }
    QTemporaryDir dir;
};

} // namespace

// Every definition the installation carries is in the list of shipped versions, so the next
// program that mends it can renew it in a data root.
TEST_F(Definiciones, CadaDefinicionInstaladaEstaEnLaLista) {
    const QStringList nombres =
        QDir(Rutas::CarpetaInstalacion() + "/rpt").entryList({"*.rpt"}, QDir::Files);
    ASSERT_FALSE(nombres.isEmpty());
    for (const QString &n : nombres)
        EXPECT_TRUE(Rutas::DefinicionEnviada(n, nueva(n))) << n.toStdString();
    EXPECT_TRUE(Rutas::DefinicionEnviada("DetalleVentas.rpt", DetalleVentasAnterior));
    // A version is the program's only under its own name.
    EXPECT_FALSE(Rutas::DefinicionEnviada("VtasFamiliaRes.rpt", DetalleVentasAnterior));
}

// The next start renews a definition the program shipped; one the shop changed stays, with
// the new one beside it; the current one is left as it is.
TEST_F(Definiciones, LaActualizacionRenuevaSoloLasEnviadas) {
    const QByteArray cambiada = QByteArray(DetalleVentasAnterior) + "# cambiado en la tienda\n";
    struct {
        const char *nombre;
        QByteArray antes;
        bool renovada;
    } casos[] = {
        {"DetalleVentas.rpt", DetalleVentasAnterior, true},
        {"InfDetVta.rpt", cambiada, false},
        {"VtasFamiliaRes.rpt", nueva("VtasFamiliaRes.rpt"), true},
    };
    for (const auto &c : casos)
        escribir(instalada(c.nombre), c.antes);
    ASSERT_TRUE(Rutas::CrearRaiz());
    for (const auto &c : casos) {
        EXPECT_EQ(leer(instalada(c.nombre)), c.renovada ? nueva(c.nombre) : c.antes) << c.nombre;
        EXPECT_EQ(QFile::exists(instalada(c.nombre) + ".nuevo"), !c.renovada) << c.nombre;
        if (!c.renovada) {
            EXPECT_EQ(leer(instalada(c.nombre) + ".nuevo"), nueva(c.nombre));
        }
    }
    // A second start finds nothing more to do.
    ASSERT_TRUE(Rutas::CrearRaiz());
    EXPECT_EQ(leer(instalada("InfDetVta.rpt")), cambiada);
    EXPECT_EQ(leer(instalada("InfDetVta.rpt.nuevo")), nueva("InfDetVta.rpt"));
}
