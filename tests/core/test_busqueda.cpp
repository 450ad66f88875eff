/*
 * Tests the TBusquedaGral search dialog, the Busqueda pattern helpers and the
 * DatosBusqueda/ModeloTabla listing on a fresh database from BaseFresca. `buscar` queues a
 * Pantallas script, a function handed the open dialog that drives it with simulated keys. It then
 * runs Buscar and returns the result slot and the pending flag. RespondedorGuion objects declare
 * the messages a step must show. Products are seeded through Semilla. Several tests open a second
 * connection to act as another till changing the catalogue during or between searches.
 */
#include "core/BusquedaGral.h"
#include "core/DatosBusqueda.h"
#include "core/ModeloTabla.h"
#include "platform/Pantallas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const char *const ProblemasConLaBase = "Problemas con la Base. Contacte su Distribuidor.";
const char *const SinProducto =
    "Ningún Producto con la Palabra Buscada en Descripción. Ingrese Nuevamente.";

// Activates the dialog if needed and waits up to a second, ignoring the outcome. It returns
// whichever widget has focus, and that widget receives the keys.
QWidget *foco(QDialog *d) {
    if (!d->isActiveWindow()) {
        d->activateWindow();
        [[maybe_unused]] bool activa = QTest::qWaitForWindowActive(d, 1000);
    }
    return d->focusWidget();
}
void tecla(QDialog *d, Qt::Key k) {
    QTest::keyClick(foco(d), k);
}
void palabra(QDialog *d, const QString &p) {
    QTest::keyClicks(foco(d), p);
    // Each word is typed and then confirmed with Return, which starts the search.
    tecla(d, Qt::Key_Return);
}

class BusquedaTest : public BaseFresca {
protected:
    void TearDown() override {
        BaseFresca::TearDown();
    }
    // Seeds a product whose barcode equals its code. It then sets the NUEVOPRD row with that
    // CODIDBASICO to the same description.
    void producto(const QString &codigo, const QString &descripcion) {
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = codigo,
                                                .barra = codigo,
                                                .descripcion = descripcion,
                                                .precioVenta = 100});
        T().ejecutar("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?",
                     {descripcion, codigo});
    }
    // Commits the setup rows and starts a new transaction so later work, and the other connections
    // some tests open, see them.
    void guardar() {
        T().commit();
        T().iniciar();
    }
    // Runs a search with the given script; returns the result slot and the pending flag.
    std::pair<QString, bool> buscar(SolicitudBusqueda s, Pantallas::Guion g,
                                    QString previo = "previo") {
        bool pendiente = true;
        QString codigo = previo;
        s.pendiente = &pendiente;
        s.codigo = &codigo;
        TBusquedaGral b;
        Pantallas::encolarGuion(std::move(g));
        b.Buscar(s);
        return {codigo, pendiente};
    }
    // Reads column `columna` of every row the grid's model currently holds; rows not yet fetched
    // are not included.
    static QStringList filas(QDialog *d, int columna) {
        QStringList r;
        auto *m = d->findChild<QTableView *>("GridProductos")->model();
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->index(i, columna).data().toString();
        return r;
    }
};
} // namespace

TEST(PatronBusqueda, ComodinesLiterales) {
    // Each %, _ and backslash gets a backslash before it, and the whole is wrapped in %. So "50%"
    // becomes "%50\%%", a match for a literal percent anywhere.
    EXPECT_EQ(Busqueda::PatronContiene("50%").toStdString(), "%50\\%%");
    EXPECT_EQ(Busqueda::PatronContiene("a_b\\c").toStdString(), "%a\\_b\\\\c%");
    // Formas gives the lower, capitalised and upper forms; the capital form uppercases only the
    // first letter of the lowered word.
    auto f = Busqueda::Formas("AcEiTe");
    EXPECT_EQ(f.minusculas, "aceite");
    EXPECT_EQ(f.capital, "Aceite");
    EXPECT_EQ(f.mayusculas, "ACEITE");
}

// Any input casing searches the same three forms, so each word gives the same list. "AcEiTe raro"
// matches none of the forms and never shows. The list is ordered by description, with "ACEITE
// GIRASOL" ahead of "Aceite Maravilla", so the first row chosen is 0002.
TEST_F(BusquedaTest, PalabraEnSusTresFormas) {
    producto("0001", "Aceite Maravilla");
    producto("0002", "ACEITE GIRASOL");
    producto("0003", "Vinagre y aceite");
    producto("0004", "AcEiTe raro");
    producto("0005", "Arroz");
    guardar();
    for (const char *p : {"aceite", "Aceite", "ACEITE", "AcEiTe"}) {
        SolicitudBusqueda s;
        s.titulo = "Busqueda de Producto";
        QStringList vistas;
        auto [codigo, pendiente] = buscar(s, [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Busqueda de Producto");
            palabra(d, p);
            vistas = filas(d, 1);
            tecla(d, Qt::Key_Return); // list -> "Elegir"
            tecla(d, Qt::Key_Return);
        });
        EXPECT_EQ(vistas, QStringList({"ACEITE GIRASOL", "Aceite Maravilla", "Vinagre y aceite"}))
            << p;
        EXPECT_FALSE(pendiente);
        EXPECT_EQ(codigo, "0002") << p;
    }
}

TEST_F(BusquedaTest, ComodinesTecleadosYPalabraLarga) {
    producto("0001", "Descuento 50% lunes");
    producto("0002", "Descuento 500 gr");
    producto("0003", "Pack a_b");
    producto("0004", "Pack axb");
    guardar();
    struct {
        QString palabra;
        QStringList esperadas;
    } casos[] = {
        {"50%", {"Descuento 50% lunes"}}, {"a_b", {"Pack a_b"}}, {"%", {"Descuento 50% lunes"}}};
    for (const auto &c : casos) {
        QStringList vistas;
        buscar({}, [&](QDialog *d) {
            palabra(d, c.palabra);
            vistas = filas(d, 1);
        });
        EXPECT_EQ(vistas, c.esperadas) << c.palabra.toStdString();
    }
    RespondedorGuion r;
    r.espera(SinProducto);
    // A 300-character word matches nothing, so the no-product message is shown instead of an
    // error.
    buscar({}, [&](QDialog *d) { palabra(d, QString(300, u'x')); });
}

// With the list focused, the first Esc only returns focus to the word box, and the second closes
// the dialog. Closing this way leaves the slot at "previo" and the pending flag true.
TEST_F(BusquedaTest, CancelarNoTocaLaRanuraYEscVuelvePrimeroALaPalabra) {
    producto("0001", "Aceite");
    guardar();
    bool abiertaTrasPrimerEsc = false;
    auto [codigo, pendiente] = buscar({}, [&](QDialog *d) {
        palabra(d, ""); // empty word: the full list takes the focus
        EXPECT_EQ(d->focusWidget()->objectName(), "GridProductos");
        tecla(d, Qt::Key_Escape);
        abiertaTrasPrimerEsc = d->isVisible() && d->focusWidget()->objectName() == "Palabra";
        tecla(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(abiertaTrasPrimerEsc);
    EXPECT_EQ(codigo, "previo");
    EXPECT_TRUE(pendiente);
}

// Choosing from an empty list still ends the search: pending is cleared and the slot is emptied.
TEST_F(BusquedaTest, ElegirEnListaVaciaDevuelveVacio) {
    producto("0001", "Aceite");
    guardar();
    RespondedorGuion r;
    r.espera(SinProducto);
    auto [codigo, pendiente] = buscar({}, [&](QDialog *d) {
        palabra(d, "leche");
        d->findChild<QPushButton *>("Elegir")->click();
    });
    EXPECT_FALSE(pendiente);
    EXPECT_EQ(codigo, "");
}

// The full list is ordered by code, with 0001 Cafe first. A letter looks for the next row starting
// with it after the current one, so C lands on Cloro. A letter with no match, like Z, keeps the
// first row selected.
TEST_F(BusquedaTest, LetraEnLaListaCompleta) {
    producto("0001", "Cafe");
    producto("0002", "Arroz");
    producto("0003", "Cloro");
    guardar();
    auto [codigo, pendiente] = buscar({}, [&](QDialog *d) {
        palabra(d, "");
        tecla(d, Qt::Key_C); // the first row is skipped: the next "C" is Cloro
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Return);
    });
    EXPECT_EQ(codigo, "0003");
    auto [otro, p2] = buscar({}, [&](QDialog *d) {
        palabra(d, "");
        tecla(d, Qt::Key_Z); // none: the first row stays
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Return);
    });
    EXPECT_EQ(otro, "0001");
}

// With codigosLibres set, choosing a product yields a free pool code instead of the product's own.
// limpiaResultado empties the slot when none is found.
TEST_F(BusquedaTest, CodigoLibreParaNuevoProducto) {
    producto("0001", "Aceite uno");
    producto("0002", "Aceite dos");
    // A description on pool row 0003 counts that code as taken, as the first case's note says.
    T().ejecutar("update NUEVOPRD set DESCRIPCION = 'Reservado' where CODIDBASICO = '0003'");
    producto("9999", "Zanahoria");
    guardar();
    SolicitudBusqueda s;
    s.codigosLibres = true;
    s.limpiaResultado = true;
    struct {
        const char *palabra; // nullptr: choose a row of the pool list as shown
        const char *esperado;
    } casos[] = {
        {"aceite dos", "0004"}, // 0003 is taken: the walk goes on in code order
        {"zanahoria", ""},      // the highest code, no free code after it
        {nullptr, ""},          // row 0001 of the pool carries a product's name
        {"", "0004"},           // empty word: pool by description, first free row
    };
    for (auto c : casos) {
        auto [codigo, pendiente] = buscar(s, [&](QDialog *d) {
            if (c.palabra)
                palabra(d, c.palabra);
            else
                d->findChild<QTableView *>("GridProductos")->setFocus();
            tecla(d, Qt::Key_Return);
            tecla(d, Qt::Key_Return);
        });
        EXPECT_FALSE(pendiente);
        EXPECT_EQ(codigo, c.esperado) << (c.palabra ? c.palabra : "(pool)");
    }
    // A product whose code is missing from the pool.
    T().ejecutar("delete from NUEVOPRD where CODIDBASICO = '0002'");
    guardar();
    RespondedorGuion r;
    r.espera("Problemas con Base de Datos. Contacte al Fono:  y reporte Error al ingresar nuevo "
             "producto.");
    auto [codigo, pendiente] = buscar(s, [&](QDialog *d) {
        palabra(d, "aceite dos");
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Return);
    });
    EXPECT_EQ(codigo, "");
    EXPECT_FALSE(pendiente);
}

TEST_F(BusquedaTest, ClientesPorNombreDevuelvenElRut) {
    Semilla::Sembrar(
        T(),
        {Semilla::Cliente{.id = 1, .rut = "11111111-1", .codInterno = "C1", .nombre = "Juan Perez"},
         Semilla::Cliente{
             .id = 2, .rut = "22222222-2", .codInterno = "C2", .nombre = "Maria Soto"}});
    guardar();
    SolicitudBusqueda s;
    // For clients the slot receives the RUT, and `s.nombre` receives the name of the chosen row.
    s.tipo = TipoBusqueda::Clientes;
    QString nombre;
    s.nombre = &nombre;
    auto [rut, pendiente] = buscar(s, [&](QDialog *d) {
        palabra(d, "soto");
        tecla(d, Qt::Key_Return);
        tecla(d, Qt::Key_Return);
    });
    EXPECT_EQ(rut, "22222222-2");
    EXPECT_EQ(nombre, "Maria Soto");
    RespondedorGuion r;
    r.espera("Ningún Producto con la Palabra Buscada en Nombre. Ingrese Nuevamente.");
    buscar(s, [&](QDialog *d) { palabra(d, "rojas"); });
}

TEST_F(BusquedaTest, ConexionCaidaAntesDeAbrirMuestraElMensajeYSigue) {
    producto("0001", "Aceite");
    guardar();
    // Rolls back the data module's three transactions and closes its connection, as a dropped
    // connection would leave things.
    auto cortar = [this] {
        dm->DefaultTrans.rollback();
        dm->FirstTrans.rollback();
        dm->SecondTrans.rollback();
        dm->TendaroDB.cerrar();
    };
    {
        // Found by word, then the connection drops before the free code is looked up.
        RespondedorGuion r;
        r.espera(ProblemasConLaBase);
        SolicitudBusqueda s;
        s.codigosLibres = true;
        auto [codigo, pendiente] = buscar(s, [&](QDialog *d) {
            palabra(d, "aceite");
            cortar();
            tecla(d, Qt::Key_Return); // list -> "Elegir"
            tecla(d, Qt::Key_Return);
        });
        EXPECT_FALSE(pendiente);
        EXPECT_EQ(codigo, "") << "no free code could be read";
    }
    // The connection is gone when the dialog opens (a server restart, a dropped network).
    struct {
        TipoBusqueda tipo;
        bool codigosLibres;
    } casos[] = {{TipoBusqueda::Productos, false},
                 {TipoBusqueda::Productos, true},
                 {TipoBusqueda::ProductosVenta, false},
                 {TipoBusqueda::Clientes, false},
                 {TipoBusqueda::Operadores, false},
                 {TipoBusqueda::Proveedores, false},
                 {TipoBusqueda::Promociones, false}};
    // For every search type the dialog still opens. The database message is shown, and cancelling
    // keeps "previo" and leaves pending true.
    for (auto c : casos) {
        RespondedorGuion r;
        r.espera(ProblemasConLaBase);
        SolicitudBusqueda s;
        s.tipo = c.tipo;
        s.codigosLibres = c.codigosLibres;
        bool abierta = false;
        auto [codigo, pendiente] = buscar(s, [&](QDialog *d) {
            abierta = d->isVisible();
            d->findChild<QPushButton *>("Cancelar")->click();
        });
        EXPECT_TRUE(abierta) << int(c.tipo);
        EXPECT_TRUE(pendiente) << "nothing chosen";
        EXPECT_EQ(codigo, "previo");
    }
    // A word search on the dead connection says the same and keeps the dialog.
    RespondedorGuion r;
    // A word search on the dead connection must show the message twice, and the dialog must stay
    // open afterwards.
    r.espera(ProblemasConLaBase).espera(ProblemasConLaBase);
    bool sigue = false;
    buscar({}, [&](QDialog *d) {
        palabra(d, "aceite");
        sigue = d->isVisible();
    });
    EXPECT_TRUE(sigue);
}

TEST(PatronBusqueda, FiltroPrevioSoloDondeLasFormasCoinciden) {
    struct {
        const char *palabra;
        bool previo;
    } casos[] = {{"aceite", true}, {"ñandú", true}, {"50%", true},
                 {"straße", false}, {"дом", false}, {"", true}};
    for (const auto &c : casos)
        EXPECT_EQ(Busqueda::ConFiltroPrevio(Busqueda::Formas(QString::fromUtf8(c.palabra))),
                  c.previo)
            << c.palabra;
}

// Accented capitals follow the same three forms: "ÑANDÚ" searches ñandú, Ñandú and ÑANDÚ. That
// leaves out "jugo ñAndú".
TEST_F(BusquedaTest, AcentosEnSusTresFormas) {
    producto("0001", "Jugo Ñandú");
    producto("0002", "JUGO ÑANDÚ");
    producto("0003", "jugo ñAndú");
    producto("0004", "pulpa ñandú");
    guardar();
    QStringList vistas;
    buscar({}, [&](QDialog *d) {
        palabra(d, QString::fromUtf8("ÑANDÚ"));
        vistas = filas(d, 1);
    });
    EXPECT_EQ(vistas, QStringList({QString::fromUtf8("JUGO ÑANDÚ"), QString::fromUtf8("Jugo Ñandú"),
                                   QString::fromUtf8("pulpa ñandú")}));
}

TEST_F(BusquedaTest, LaGrillaTraeMasFilasAlBajar) {
    // Codes and descriptions sort in opposite orders, so the list's order shows.
    const int n = 2 * ModeloTabla::Tanda + 37;
    QStringList esperadas;
    for (int i = 1; i <= n; ++i) {
        const QString d = QString("Arroz %1").arg(1000 - i);
        producto(QString("%1").arg(i, 4, 10, QChar('0')), d);
        esperadas.prepend(d);
    }
    producto("0999", "Fideos");
    guardar();
    QStringList primeras, vistas;
    bool masAlAbrir = false, masAlFinal = true;
    buscar({}, [&](QDialog *d) {
        palabra(d, "arroz");
        auto *grilla = d->findChild<QTableView *>("GridProductos");
        auto *m = grilla->model();
        primeras = filas(d, 1);
        masAlAbrir = m->canFetchMore({});
        // Each scroll to the bottom may fetch another batch; twenty rounds are ample for the three
        // batches needed.
        for (int i = 0; i < 20 && m->canFetchMore({}); ++i) {
            grilla->scrollToBottom();
            QApplication::processEvents();
        }
        masAlFinal = m->canFetchMore({});
        vistas = filas(d, 1);
    });
    // The first view holds exactly one batch and reports more to fetch; by the end nothing more
    // can be fetched and every row is present.
    EXPECT_EQ(primeras, esperadas.mid(0, ModeloTabla::Tanda));
    EXPECT_TRUE(masAlAbrir);
    EXPECT_FALSE(masAlFinal);
    EXPECT_EQ(vistas, esperadas);
}

// Cafe sits past the first batch of "Bebida" rows, so the letter search must look beyond the rows
// already fetched.
TEST_F(BusquedaTest, LetraBuscaMasAllaDeLasFilasTraidas) {
    for (int i = 1; i <= ModeloTabla::Tanda + 20; ++i)
        producto(QString("%1").arg(i, 4, 10, QChar('0')), "Bebida");
    producto("0500", "Cafe");
    guardar();
    auto [codigo, pendiente] = buscar({}, [&](QDialog *d) {
        palabra(d, ""); // the full list by code
        tecla(d, Qt::Key_C);
        tecla(d, Qt::Key_Return); // list -> "Elegir"
        tecla(d, Qt::Key_Return);
    });
    EXPECT_EQ(codigo, "0500");
}

TEST_F(BusquedaTest, OtraCajaCambiaProductosMientrasLaListaBaja) {
    // More matches than one read brings, so the list is still open when the other till saves.
    const int n = 2 * ModeloTabla::Tanda;
    QStringList esperadas;
    for (int i = 1; i <= n; ++i) {
        // Descriptions are "Arroz 001" up to "Arroz n", zero-padded to three digits, so their
        // order matches code order.
        const QString d = QString("Arroz %1").arg(i, 3, 10, QChar('0'));
        producto(QString("%1").arg(i, 4, 10, QChar('0')), d);
        esperadas << d;
    }
    guardar();
    QStringList primeras, vistas;
    buscar({}, [&](QDialog *d) {
        palabra(d, "arroz");
        primeras = filas(d, 1);
        // Another till moves a shown product to the end of the order, one still to come to the
        // front, and adds a match.
        bd::Conexion otra;
        otra.abrir(dm->Parametros);
        bd::Transaccion t(otra);
        t.ejecutar("update MAESPRDT set DESCRIPCION = 'Arroz 999' where CODIDBASICO = '0001'");
        t.ejecutar("update MAESPRDT set DESCRIPCION = 'Arroz 000' where CODIDBASICO = '0190'");
        Semilla::Sembrar(t, Semilla::Producto{.codigo = "0300",
                                              .barra = "0300",
                                              .descripcion = "Arroz 500",
                                              .precioVenta = 100});
        t.commit();
        auto *grilla = d->findChild<QTableView *>("GridProductos");
        for (int i = 0; i < 20 && grilla->model()->canFetchMore({}); ++i) {
            grilla->scrollToBottom();
            QApplication::processEvents();
        }
        vistas = filas(d, 1);
    });
    // The list is the catalogue as it was when the word was searched: each product once.
    EXPECT_EQ(primeras, esperadas.mid(0, ModeloTabla::Tanda));
    EXPECT_EQ(vistas, esperadas);
}

namespace {
// The codes of a word search's every row, in order, as the data module gives them.
QStringList codigosHallados(bd::Conexion &c, const QString &p) {
    // traerHasta(i) is true while row i can be had, fetching more batches as needed. The loop
    // therefore collects every row in list order.
    ModeloTabla m;
    m.abrir(DatosBusqueda::ProductosPorPalabra(c, p));
    QStringList r;
    for (int i = 0; m.traerHasta(i); ++i)
        r << m.fila(i)["CODIDBASICO"].toString();
    return r;
}
// The same by the plain filter in SQL, with patterns written here.
QStringList codigosSql(bd::Transaccion &t, const QString &p) {
    // Escapes the backslash first, so the backslashes added for % and _ are not escaped again.
    auto patron = [](QString s) {
        s.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
        return "%" + s + "%";
    };
    // Builds the three forms by hand: "ÑANDÚ" gives "ñandú", "Ñandú" and "ÑANDÚ".
    QString l = p.toLower(), c = l, u = l.toUpper();
    if (!c.isEmpty())
        c[0] = c[0].toUpper();
    QStringList r;
    // Ties on description are broken by code, the order the data module's list must reproduce.
    for (const auto &f : t.consultar(
             "select CODIDBASICO from MAESPRDT where DESCRIPCION like ? escape '\\' or "
             "DESCRIPCION like ? escape '\\' or DESCRIPCION like ? escape '\\' "
             "order by DESCRIPCION, CODIDBASICO",
             {patron(l), patron(c), patron(u)}))
        r << f[0].toString();
    return r;
}
} // namespace

TEST_F(BusquedaTest, PalabraHallaLoMismoQueElFiltroSql) {
    // The set mixes casings, accents, wildcards, an empty description, a double space and short
    // words. This lets one comparison cover each rule.
    const char *descripciones[] = {
        "Aceite Maravilla", "ACEITE GIRASOL", "Vinagre y aceite", "AcEiTe raro", "aceite",
        "Jugo Ñandú", "JUGO ÑANDÚ", "jugo ñAndú", "Descuento 50% lunes", "Descuento 500 gr",
        "Pack a_b", "Pack axb", "Arroz grado 1", "arroz", "Té Maravilla", "TÉ verde", "",
        "Producto  doble espacio", "Fin o", "Pan"};
    int i = 0;
    for (const char *d : descripciones)
        producto(QString("%1").arg(++i, 4, 10, QChar('0')), QString::fromUtf8(d));
    // More rows than one read brings, so later reads by key count too.
    for (int k = 0; k < 2 * ModeloTabla::Tanda + 5; ++k)
        producto(QString("%1").arg(++i, 4, 10, QChar('0')), QString("Arroz %1 comun").arg(k % 7));
    // No description at all.
    Semilla::Sembrar(T(), Semilla::Producto{.codigo = "9000", .barra = "9000", .precioVenta = 1});
    guardar();
    // Each word must give the same codes in the same order as the plain SQL filter, including
    // words that match nothing or only blanks.
    const char *palabras[] = {"aceite", "ACEITE", "AcEiTe", "ñandú", "ÑANDÚ", "té", "50%", "a_b",
                              "%", "arroz", "comun", "maravilla", "1\nd", "  ", "leche", "e",
                              "raro aceite"}; // "1\nD" stands across two rows' ends
    for (const char *p : palabras) {
        const QString w = QString::fromUtf8(p);
        EXPECT_EQ(codigosHallados(dm->TendaroDB, w), codigosSql(T(), w)) << p;
    }
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "leche"), QStringList());
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "comun").size(), 2 * ModeloTabla::Tanda + 5);
}

// A second search after another till commits sees the changes. 0001 drops out as "Avena", 0004 is
// deleted, 0003 joins as "ARROZ fideo" and 0005 is added. "ARROZ fideo" sorts first.
TEST_F(BusquedaTest, OtraCajaRenombraAgregaYBorraEntreBusquedas) {
    producto("0001", "Arroz blanco");
    producto("0002", "Arroz integral");
    producto("0003", "Fideos");
    producto("0004", "Arroz grado 2");
    guardar();
    QStringList antes;
    buscar({}, [&](QDialog *d) {
        palabra(d, "arroz");
        antes = filas(d, 0);
    });
    EXPECT_EQ(antes, QStringList({"0001", "0004", "0002"}));
    {
        bd::Conexion otra;
        otra.abrir(dm->Parametros);
        bd::Transaccion t(otra);
        t.ejecutar("update MAESPRDT set DESCRIPCION = 'Avena' where CODIDBASICO = '0001'");
        t.ejecutar("update MAESPRDT set DESCRIPCION = 'ARROZ fideo' where CODIDBASICO = '0003'");
        t.ejecutar("delete from MAESPRDT where CODIDBASICO = '0004'");
        Semilla::Sembrar(t, Semilla::Producto{.codigo = "0005",
                                              .barra = "0005",
                                              .descripcion = "Arroz amarillo",
                                              .precioVenta = 100});
        t.commit();
    }
    QStringList despues;
    buscar({}, [&](QDialog *d) {
        palabra(d, "arroz");
        despues = filas(d, 0);
    });
    EXPECT_EQ(despues, QStringList({"0003", "0005", "0002"}));
    EXPECT_EQ(despues, codigosSql(T(), "arroz"));
}

TEST_F(BusquedaTest, ListaEnMemoriaAtrasadaNoMuestraFilasQueYaNoCalzan) {
    producto("0001", "Arroz blanco");
    producto("0002", "Arroz integral");
    guardar();
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "arroz"), QStringList({"0001", "0002"}));
    // A rename whose count this till never sees: the list in memory still has the old name.
    const qint64 marca = DatosBusqueda::MarcaDescripciones(T());
    T().ejecutar("update MAESPRDT set DESCRIPCION = 'Avena' where CODIDBASICO = '0001'");
    guardar();
    T().ejecutar(QString("set generator GEN_CAMBIOSDESCRIPCION to %1").arg(marca));
    guardar();
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "arroz"), QStringList({"0002"}));
    // A product the list does not know, between two it does: the two are still both shown.
    producto("0003", "Arroz cafe");
    producto("0004", "Arroz integral 2");
    guardar();
    // 0003 and 0004 arrive in sort places around 0002; with the count already including them, all
    // three are listed.
    const qint64 conDos = DatosBusqueda::MarcaDescripciones(T());
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "arroz"), QStringList({"0003", "0002", "0004"}));
    producto("0005", "Arroz grano");
    guardar();
    // 0005 is added and then hidden by setting the generator back. The list stays as before, with
    // none of 0003, 0002 and 0004 dropped.
    T().ejecutar(QString("set generator GEN_CAMBIOSDESCRIPCION to %1").arg(conDos));
    guardar();
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "arroz"), QStringList({"0003", "0002", "0004"}));
}

// Another till's uncommitted rename must make the search on a separate connection wait. Once it is
// committed, the search must include the renamed row.
TEST_F(BusquedaTest, LaCajaQueLeeLasDescripcionesEsperaElCambioAbierto) {
    producto("0001", "Arroz blanco");
    producto("0002", "Fideos");
    guardar();
    EXPECT_EQ(codigosHallados(dm->TendaroDB, "arroz"), QStringList({"0001"}));
    // Another till renames a product and has not committed yet.
    bd::Conexion otra;
    otra.abrir(dm->Parametros);
    bd::Transaccion cambio(otra);
    cambio.ejecutar("update MAESPRDT set DESCRIPCION = 'Arroz fideo' where CODIDBASICO = '0002'");
    // This till searches on a connection of its own, from another thread.
    bd::Conexion esta;
    esta.abrir(dm->Parametros);
    // The search connection's attachment id lets the monitoring query pick out that connection's
    // statements.
    const qint64 id = bd::Transaccion(esta).escalar("select current_connection from "
                                                    "RDB$DATABASE").toLongLong();
    QStringList hallados;
    std::unique_ptr<QThread> busca(
        QThread::create([&] { hallados = codigosHallados(esta, "arroz"); }));
    busca->start();
    // It is seen inside the search, waiting, while the change is still open.
    bool esperando = false;
    // Polls up to 500 times, 10 ms apart, until the search connection shows an active statement
    // with count(*) in its text.
    for (int i = 0; i < 500 && !esperando && !busca->isFinished(); ++i) {
        bd::Transaccion mira(otra, {.soloLectura = true});
        esperando = mira.escalar("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = ? "
                                 "and MON$STATE = 1 and MON$SQL_TEXT containing 'count(*)'",
                                 {id})
                        .toInt() > 0;
        if (!esperando)
            QThread::msleep(10);
    }
    EXPECT_TRUE(esperando);
    // The commit comes only after the wait is seen, so the renamed 0002 in the result shows the
    // search read after the change.
    cambio.commit();
    busca->wait();
    EXPECT_EQ(hallados, QStringList({"0001", "0002"})) << "it read the rename once it was done";
}
