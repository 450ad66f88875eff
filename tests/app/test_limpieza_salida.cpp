// The history clean-up from the maintenance menu (Shift+Ctrl+F11), then the exit accepting
// the backup: the newest generation holds the database as the clean-up left it.

#include "core/Respaldo.h"
#include "platform/Reloj.h"
#include "platform/Servicios.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QFile>
#include <QTest>

namespace {

// The fixed now that the clean-up and the exit backup both read.
const QDateTime Ahora(QDate(2026, 12, 20), QTime(10, 0));
// History of one day before the cut-off (goes) and one after it (stays).
const QDate Viejo(2026, 11, 30), Reciente(2026, 12, 5);
// The tables filas counts, in this order, so an expected list such as {1, 1, 2, 1} reads cash,
// stock, sale lines, headers.
const char *const Tablas[] = {"TRXCAJA", "TRXSTOCK", "TRXSOPER", "TOTOPERC"};

class LimpiezaYSalida : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        Reloj::fijar(Ahora);
        sembrar([](bd::Transaccion &t) {
            // Numbers the seeded operations 1 then 2, one per day.
            int n = 0;
            for (const QDate &d : {Viejo, Reciente}) {
                const QDateTime m(d, QTime(18, 30));
                ++n;
                t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, "
                           "CAJA) values (?, ?, 0, ?, 1000, 1)",
                           {m, m, n});
                t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, "
                           "CANTIDAD) values (?, ?, 0, '0001', 1)",
                           {m, m});
                // Each sale gets this line twice, so TRXSOPER starts with four rows and keeps two.
                const Semilla::Linea linea{.codigo = "0001", .cantidad = 1};
                Semilla::Sembrar(t, Semilla::Venta{.numero = n,
                                                   .tipo = 0,
                                                   .total = 1000,
                                                   .fecha = QDateTime(d, QTime(0, 0)),
                                                   .lineas = {linea, linea}});
            }
        });
    }
    void TearDown() override {
        Reloj::fijar({});
        ProgramaTeclas::TearDown();
    }
};

// Rows per table of a database.
QList<int> filas(bd::Transaccion &t) {
    QList<int> r;
    for (const char *tabla : Tablas)
        r << t.escalar(QStringLiteral("select count(*) from %1").arg(tabla)).toInt();
    return r;
}

TEST_F(LimpiezaYSalida, LimpiaLaHistoriaYRespaldaAlSalir) {
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("A continuación borrará los registros históricos de "
                                 "Transacciones su negocio. Desea continuar?"),
               true);
    r.espera(QString::fromUtf8("Limpieza de Historia de Transacciones concluída."));
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), true);

    entrar("ana", "clave1");
    menuPrincipal([](QDialog *d) { pulsar(d, "bMantencion"); });
    luego([](QDialog *d) { // the maintenance menu
        tecla(d, Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    luego([](QDialog *d) { // "Limpiar Base": the cut-off day, the first scope, OK
        // The cut-off typed falls between the two seeded days, so only the older day's rows go.
        teclea(d->focusWidget(), "01/12/2026");
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Return);
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos,
              QStringList({"TIngresoClave", "TPrincipal", "TMenuMantencion", "TDatosInforme"}))
        << vistos.join(" ").toStdString();
    // Only the recent day remains: one cash row, one stock row, two sale lines and one header.
    EXPECT_EQ(filas(leer()), QList<int>({1, 1, 2, 1}));
    // The header left is the recent one, proving the cut-off kept the later day.
    EXPECT_EQ(leer().escalar("select FECHA from TOTOPERC").toDate(), Reciente);

    // The exit's backup: stamped now, restoring to the cleaned database.
    using G = Respaldo::Generacion;
    // The current generation's stamp matches the fixed clock, so the backup was made during this
    // exit.
    EXPECT_EQ(Respaldo::LeerSello(G::Vigente).value_or("(sin sello)"), "20/12/2026 10:00");
    // The other generation has no stamp, as only this one backup was made.
    EXPECT_FALSE(Respaldo::LeerSello(G::Ultima));
    const QString fbk = Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Vigente));
    ASSERT_TRUE(QFile::exists(fbk));
    EXPECT_NO_THROW(Respaldo::Verificar(fbk));
    bd::ParametrosConexion p;
    p.baseDatos = dir->path() + "/restaurada.fdb";
    // Restores into a new file in the test folder, leaving the live database untouched.
    bd::Restaurar(fbk, p, false);
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c);
    // The restored copy has the cleaned counts, so the backup was taken after the clean-up.
    EXPECT_EQ(filas(t), QList<int>({1, 1, 2, 1}));
    // The product's master row survives both the clean-up and the round trip.
    EXPECT_EQ(t.escalar("select DESCRIPCION from MAESPRDT where CODIDBASICO = '0001'").toString(),
              "Arroz 1 kg");
}

} // namespace
