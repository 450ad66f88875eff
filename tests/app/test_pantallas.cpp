// What a new user meets on screen: every screen fits a 1366 x 768 screen with a window
// manager's title bar, the help buttons open the help map, the product searches carry their
// caller's caption, the search grid shows its titles whole, the start pictures exist.

#include "app/Pantallas.h"
#include "back_office/AjusteStock.h"
#include "back_office/Compra.h"
#include "back_office/EstMargen.h"
#include "back_office/IngresoProductosCompra.h"
#include "back_office/IngresoStock.h"
#include "back_office/Mantprod.h"
#include "back_office/MenuMantencion.h"
#include "back_office/ModPrecio.h"
#include "back_office/SalidaBodega.h"
#include "core/Ajustes.h"
#include "core/Arranque.h"
#include "core/Ayuda.h"
#include "core/BusquedaGral.h"
#include "core/ConexionBD.h"
#include "core/Dondesto.h"
#include "core/Form_IrConsola.h"
#include "core/Form_Parametros.h"
#include "core/Frm_Acerca.h"
#include "core/Frm_Directorio.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/Marco.h"
#include "core/NivelGestion.h"
#include "core/NivelOperaciones.h"
#include "core/Pendientes.h"
#include "core/Ppal.h"
#include "core/PrimerOperador.h"
#include "core/Rutas.h"
#include "core/SalaVenta.h"
#include "core/Sesion.h"
#include "fiscal/FormCorre.h"
#include "fiscal/ImpresionFact.h"
#include "fiscal/MenuBoletas.h"
#include "platform/Pantallas.h"
#include "reports/DialogoInforme.h"
#include "reports/Form_MasInf.h"
#include "reports/Informes.h"
#include "reports/MenuInformes.h"
#include "sale_room/AjusteCaja.h"
#include "sale_room/CancelaCredCli.h"
#include "sale_room/CancelaProratas.h"
#include "sale_room/Enlaces.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Merma.h"
#include "sale_room/Opventa.h"
#include "sale_room/Puntaje.h"
#include "sale_room/SelectEven.h"
#include "sale_room/UltimoVuelto.h"
#include "sale_room/VentaCredito.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The area of a 1366 x 768 screen and openbox's title bar and borders.
const QRect Area(0, 0, 1366, 768);
// The borders are 1 left, 22 top, 1 right and 5 bottom. A screen therefore fits only if its own
// size is at most 1364 x 741, that is 1366 - 2 and 768 - 27.
const QMargins Openbox(1, 22, 1, 5);

// SetUp builds the start form and the login dialog and publishes them through the globals Inicio
// and IngresoClave. It resets Dondesto::PantallaActual to 0, so the help-map test reads only a
// code that a screen itself set.
class PantallasNuevoUsuario : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        Ajustes::Actual().equipo.TituloVentana = QStringLiteral("Almacén Prueba");
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        ingreso = std::make_unique<TIngresoClave>();
        IngresoClave = ingreso.get();
        Dondesto::PantallaActual = 0;
    }
    // The globals are cleared before their owners destroy the dialogs, so no global is left
    // pointing at a deleted screen.
    void TearDown() override {
        LiberarMenus();
        IngresoClave = nullptr;
        ingreso.reset();
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    std::unique_ptr<TInicio> inicio;
    std::unique_ptr<TIngresoClave> ingreso;
};

// Every named control that the screen shows lies inside its window.
QStringList cortados(QDialog *d) {
    // Windows, unnamed widgets, Qt's own "qt_" children and hidden widgets are skipped. Each
    // overflowing control is listed with its position and size, so a failure shows by how much it
    // spills; an empty list means nothing is cut.
    QStringList r;
    for (QWidget *w : d->findChildren<QWidget *>()) {
        if (w->isWindow() || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisibleTo(d))
            continue;
        // mapTo gives the widget's origin in d's coordinates, so a nested control counts with all
        // its parents' offsets.
        const QRect en(w->mapTo(d, QPoint(0, 0)), w->size());
        if (!d->rect().contains(en))
            r << QStringLiteral("%1 (%2,%3 %4x%5)")
                     .arg(w->objectName())
                     .arg(en.x())
                     .arg(en.y())
                     .arg(en.width())
                     .arg(en.height());
    }
    return r;
}

void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

} // namespace

TEST_F(PantallasNuevoUsuario, CadaPantallaCabeEnUnaPantallaDe1366x768) {
    // CrearMenus runs before the cases read Principal; TearDown's LiberarMenus undoes it.
    CrearMenus();
    // The TEntregaVuelto case reads OprVenta->EntregaVuelto, so the global must be set first. It
    // is cleared again at the end, before opr destroys the screen.
    std::unique_ptr<TOprVenta> opr = std::make_unique<TOprVenta>();
    OprVenta = opr.get();
    struct Caso {
        const char *nombre;
        std::function<QDialog *()> pantalla;
    };
    // propias takes ownership of the dialogs the cases create with new. Singletons and
    // fixture-owned screens are returned bare, so nothing is deleted twice.
    std::vector<std::unique_ptr<QDialog>> propias;
    auto propia = [&](QDialog *d) {
        propias.emplace_back(d);
        return d;
    };
    const Caso casos[] = {
        {"TInicio", [&] { return static_cast<QDialog *>(Inicio); }},
        {"TIngresoClave", [&] { return static_cast<QDialog *>(IngresoClave); }},
        {"TPrimerOperador", [&] { return propia(new TPrimerOperador); }},
        {"TfrmConexionBD", [&] { return propia(new TfrmConexionBD); }},
        {"TPrincipal", [&] { return static_cast<QDialog *>(Principal); }},
        {"TSalaVenta", [&] { return static_cast<QDialog *>(TSalaVenta::Instancia()); }},
        {"TNivelOperaciones",
         [&] { return static_cast<QDialog *>(TNivelOperaciones::Instancia()); }},
        {"TNivelGestion", [&] { return static_cast<QDialog *>(TNivelGestion::Instancia()); }},
        {"TAyuda", [&] { return static_cast<QDialog *>(TAyuda::Instancia()); }},
        {"TFrm_Acerca", [&] { return propia(new TFrm_Acerca); }},
        {"TFrm_Directorio", [&] { return propia(new TFrm_Directorio); }},
        {"TForm_IrConsola", [&] { return propia(new TForm_IrConsola); }},
        {"TBusquedaGral", [&] { return propia(new TBusquedaGral); }},
        {"TOprVenta", [&] { return static_cast<QDialog *>(OprVenta); }},
        {"TIngresoProductoVenta", [&] { return propia(new TIngresoProductoVenta); }},
        {"TEntregaVuelto", [&] { return static_cast<QDialog *>(OprVenta->EntregaVuelto); }},
        {"TForm_UltimoVuelto", [&] { return propia(new TForm_UltimoVuelto); }},
        {"TForm_Puntaje", [&] { return propia(new TForm_Puntaje(0, false)); }},
        {"TAjusteCaja", [&] { return propia(new TAjusteCaja); }},
        {"TMerma", [&] { return propia(new TMerma); }},
        {"TSelectEven", [&] { return propia(new TSelectEven); }},
        {"TCancelaProratas", [&] { return propia(new TCancelaProratas); }},
        {"TMenuMantencion", [&] { return propia(new TMenuMantencion); }},
        {"TMantProductos", [&] { return propia(new TMantProductos); }},
        {"TIngresoStock", [&] { return propia(new TIngresoStock); }},
        {"TDatosInforme", [&] { return propia(new TDatosInforme); }},
        {"TFormCorre", [&] { return propia(new TFormCorre); }},
        {"TFormModBoleta", [&] { return propia(new TFormModBoleta); }},
        {"TImpresionFact", [&] { return propia(new TImpresionFact); }},
    };
    for (const Caso &c : casos) {
        QDialog *d = c.pantalla();
        ASSERT_NE(d, nullptr) << c.nombre;
        // The frame placed the screen on the test's own screen; place it on 1366 x 768.
        const bool delMarco = d->property("marcoAjusta").toBool();
        if (delMarco)
            Marco::AjustaPantalla(d, Area, Openbox);
        // The layout is activated first, so the size reflects the children before it is measured.
        if (d->layout())
            d->layout()->activate();
        // Adding the borders means a 1024 x 768 dialog becomes 1026 x 795, which is too tall for
        // 768.
        const QSize conBorde = d->size().grownBy(Openbox);
        EXPECT_LE(conBorde.width(), Area.width()) << c.nombre;
        EXPECT_LE(conBorde.height(), Area.height()) << c.nombre;
        EXPECT_EQ(cortados(d), QStringList()) << c.nombre;
        if (delMarco) {
            EXPECT_TRUE(d->windowState() & Qt::WindowMaximized) << c.nombre;
        }
    }
    // This check makes sure the six main screens really take the frame's size, so the loop above
    // cannot pass by skipping that step. Because of the &&, pantalla() is called only for the
    // matching name; for a "propia" case this creates one more owned dialog.
    for (const char *n : {"TPrincipal", "TSalaVenta", "TOprVenta", "TIngresoProductoVenta",
                          "TMenuMantencion", "TMantProductos"})
        EXPECT_TRUE(std::any_of(std::begin(casos), std::end(casos), [&](const Caso &c) {
            return QLatin1String(c.nombre) == QLatin1String(n) &&
                   c.pantalla()->property("marcoAjusta").toBool();
        })) << n << " takes the frame's size";

    // The operation screen's bottom buttons on the screen's own area, a wide one, too.
    Marco::AjustaPantalla(OprVenta, QRect(0, 0, 1920, 1080), Openbox);
    EXPECT_EQ(OprVenta->size(), QSize(1024, 768));
    EXPECT_FALSE(OprVenta->windowState() & Qt::WindowMaximized);
    // OprVenta is cleared before opr destroys the operation screen at the end of the test.
    OprVenta = nullptr;
}

// "&Ayuda" of the product screen and of the maintenance menu opens the help map on their code.
TEST_F(PantallasNuevoUsuario, AyudaDeProductosYMantencionAbreElMapa) {
    // Each case holds the screen, a factory for it, the help code expected in
    // Dondesto::PantallaActual, and the map label that must turn yellow.
    struct {
        const char *pantalla;
        std::function<std::unique_ptr<QDialog>()> crear;
        int codigo;
        const char *etiqueta;
    } casos[] = {
        {"TMantProductos", [] { return std::unique_ptr<QDialog>(new TMantProductos); }, 41,
         "Productos"},
        {"TMenuMantencion", [] { return std::unique_ptr<QDialog>(new TMenuMantencion); }, 4,
         "Mantencion"},
    };
    for (auto &c : casos) {
        RespondedorGuion r; // any message box fails the case
        std::unique_ptr<QDialog> d = c.crear();
        int codigo = -1;
        bool ocultaDurante = false, visibleDespues = false;
        QColor color;
        // The scripts run in queue order. The first runs on the screen and presses "Ayuda"; the
        // second runs on the help map while the first is still inside enter(ayuda). This is why
        // ocultaDurante sees the screen hidden and visibleDespues sees it shown again once the map
        // closes.
        Pantallas::encolarGuion([&](QDialog *p) {
            auto *ayuda = p->findChild<QPushButton *>("Ayuda");
            ASSERT_NE(ayuda, nullptr);
            ayuda->setFocus();
            enter(ayuda);
            visibleDespues = p->isVisible();
            p->reject();
        });
        Pantallas::encolarGuion([&](QDialog *mapa) {
            codigo = Dondesto::PantallaActual;
            ocultaDurante = !d->isVisible();
            color = qobject_cast<TAyuda *>(mapa)->ColorEtiqueta(c.etiqueta);
            QTest::keyClick(mapa, Qt::Key_Escape);
        });
        Pantallas::MostrarModal(d.get());
        // An ASSERT inside a script only leaves that lambda, so the test checks for a fatal
        // failure here and stops.
        if (HasFatalFailure()) // a screen script broke off
            return;
        EXPECT_EQ(codigo, c.codigo) << c.pantalla;
        EXPECT_EQ(color, QColor(Qt::yellow)) << c.pantalla;
        EXPECT_TRUE(ocultaDurante) << c.pantalla;
        EXPECT_TRUE(visibleDespues) << c.pantalla;
        // A pending count of zero proves the help map really opened and consumed the second
        // script.
        EXPECT_EQ(Pantallas::guionesPendientes(), 0) << c.pantalla;
    }
}

// The product search opened from the sale entry and from the report options shows the
// caller's caption.
TEST_F(PantallasNuevoUsuario, BusquedaConElTituloDeQuienLaAbre) {
    // The hooks are wired first, so Enlaces::BuscarProducto opens the real search screen.
    Programa::InstalarPantallas();
    QStringList titulos;
    // anotar records the caption and rejects the dialog, so the search ends with no product.
    // BuscarProducto then returns false.
    auto anotar = [&](QDialog *d) {
        titulos << d->windowTitle();
        d->reject();
    };
    Pantallas::encolarGuion(anotar);
    QString codigo;
    EXPECT_FALSE(Enlaces::BuscarProducto(codigo));

    TDatosInforme datos;
    // Keypad '+' in "Vendedor" opens the search, which takes the next queued script, anotar. Then
    // the options dialog itself is rejected.
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *vendedor = d->findChild<QLineEdit *>("Vendedor");
        ASSERT_NE(vendedor, nullptr);
        vendedor->setFocus();
        QTest::keyClick(vendedor, Qt::Key_Plus, Qt::KeypadModifier);
        d->reject();
    });
    Pantallas::encolarGuion(anotar);
    datos.Pedir(30);
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_EQ(titulos, QStringList({"Ingreso Productos Venta - Busqueda Producto",
                                    "Datos Informe - Busqueda Producto"}));
}

// Each screen's '+' in its code field opens the search under that screen's own caption.
TEST_F(PantallasNuevoUsuario, CadaPantallaBuscaConSuTitulo) {
    // The messages a closed search leaves behind ("no customer chosen") are answered.
    struct Callado : Dialogos::Respondedor {
        // Callado stays silent on every message, answers no to every question and cancels every
        // input. The Quitar guard uninstalls it on any exit, including an early return from an
        // ASSERT.
        void mensaje(const QString &, Dialogos::Tipo) override {}
        bool pregunta(const QString &) override { return false; }
        std::optional<QString> entrada(const QString &, const QString &, const QString &,
                                       bool) override {
            return std::nullopt;
        }
    } callado;
    Dialogos::instalar(&callado);
    struct Quitar {
        ~Quitar() { Dialogos::instalar(nullptr); }
    } quitar;
    struct Caso {
        std::function<QDialog *()> crear;
        const char *campo;
        const char *titulo;
    };
    // Each case gives the screen's factory, the name of its code field and the caption the search
    // must show.
    const Caso casos[] = {
        {[] { return new TModPrecio; }, "Codigo", "Modificación de Precios - Busqueda Producto"},
        {[] { return new TEstMargen; }, "Codigo", "Busqueda de Producto"},
        {[] { return new TCancelaCredCli; }, "CodigoCliente",
         "Cancelación Crédito Cliente - Búsqueda Cliente"},
        {[] { return new TVentaCredito; }, "CodigoDeudor", "Venta Crédito - Búsqueda Cliente"},
        {[] { return new TSalidaBodega; }, "IngresoCodigo", "Salida Bodega - Busqueda Producto"},
        {[] { return new TAjusteStock; }, "CodIng",
         "Ajuste Autorizados de Stock - Busqueda Producto"},
        {[] { return new TIngresoProductosCompra; }, "IngresoCodigo",
         "Ingreso Productos Compra - Busqueda Producto"},
        {[] { return new TOperacionCompra; }, "Rut", "Operación Compra - Busqueda Proveedor"},
    };
    for (const Caso &c : casos) {
        std::unique_ptr<QDialog> pantalla(c.crear());
        auto *campo = pantalla->findChild<QLineEdit *>(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr) << c.titulo;
        QString visto;
        Pantallas::encolarGuion([&](QDialog *d) {
            visto = d->windowTitle();
            d->reject();
        });
        // The plus key is sent with KeypadModifier, so the screen receives it as the keypad '+'.
        QTest::keyClick(campo, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(visto, QString::fromUtf8(c.titulo));
        EXPECT_EQ(Pantallas::guionesPendientes(), 0) << c.titulo;
        // Any script left unconsumed is dropped, so a failing case cannot feed its script to the
        // next one.
        Pantallas::limpiarGuiones();
    }
}

// The receipts menu, the reports menu and "Mas Informes" wear the whole frame: the logo, the
// five posters with the link file's texts, the three help links.
TEST_F(PantallasNuevoUsuario, MenusDeInformesConElMarco) {
    QFile link(Marco::ArchivoLink());
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    // The link file's first line, trimmed, is what "Texto1" must show.
    const QString primera = QString::fromLatin1(link.readLine()).trimmed();
    const std::pair<const char *, std::function<QDialog *()>> menus[] = {
        {"TFormMenuBoletas", [] { return new TFormMenuBoletas; }},
        {"TMenuInformes", [] { return new TMenuInformes; }},
        {"TForm_MasInf", [] { return new TForm_MasInf([] {}); }},
    };
    for (const auto &[nombre, crear] : menus) {
        std::unique_ptr<QDialog> m(crear());
        // There are fifteen labels: the logo, five posters, three texts, three help pictures and
        // their three captions. isVisibleTo checks each one against the menu without the menu
        // being shown.
        for (const char *c :
             {"Image9", "Afiche1", "Afiche2", "Afiche3", "Afiche4", "Afiche5", "Texto1", "Texto2",
              "Texto3", "Ayuda1", "Ayuda2", "Ayuda3", "Lbl_Ayuda1", "Lbl_Ayuda2", "Lbl_Ayuda3"}) {
            auto *l = m->findChild<QLabel *>(QString::fromLatin1(c));
            ASSERT_NE(l, nullptr) << nombre << " " << c;
            EXPECT_TRUE(l->isVisibleTo(m.get())) << nombre << " " << c;
        }
        EXPECT_FALSE(m->findChild<QLabel *>("Afiche1")->pixmap().isNull()) << nombre;
        EXPECT_EQ(m->findChild<QLabel *>("Texto1")->text(), primera) << nombre;
        EXPECT_EQ(m->windowTitle(), Ajustes::Actual().equipo.TituloVentana) << nombre;
        // The menu is shown before measuring, so its layout has placed the labels.
        m->show();
        EXPECT_EQ(cortados(m.get()), QStringList()) << nombre;
    }
}

// "Correlativo Boleta" of "Mas Informes" hides the menu while the counters show.
TEST_F(PantallasNuevoUsuario, CorrelativoDeMasInformesOcultaElMenu) {
    Sesion::Actual().PrivilegioActual = 1;
    TForm_MasInf mas([] {});
    // The hook is swapped for a probe that records who called it and whether the menu was visible
    // at that moment. It is restored right after Ctrl+Shift+F3.
    const auto antes = AbrirTFormCorre;
    bool llamado = false, visibleDurante = true;
    AbrirTFormCorre = [&](QDialog *llamador) {
        llamado = llamador == &mas;
        visibleDurante = mas.isVisible();
    };
    mas.show();
    QTest::keyClick(&mas, Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier);
    AbrirTFormCorre = antes;
    EXPECT_TRUE(llamado);
    EXPECT_FALSE(visibleDurante);
    EXPECT_TRUE(mas.isVisible());
}

// The search grid's code column shows its whole title, the description its whole text.
TEST_F(PantallasNuevoUsuario, GrillaDeBusquedaSinTitulosNiTextosCortados) {
    // The description has no spaces, so it cannot wrap and the column must widen to show all of
    // it. The seed is committed so the search can see it, and a fresh transaction is started.
    Semilla::Sembrar(T(),
                     Semilla::Producto{.codigo = "0001",
                                       .descripcion = "Bebida_Cola_Retornable_Dos_Litros_y_Medio",
                                       .precioVenta = 1990,
                                       .estado = "ACTIVO"});
    T().commit();
    T().iniciar();
    TBusquedaGral b;
    bool medido = false;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *palabra = d->findChild<QLineEdit *>("Palabra");
        QTest::keyClicks(palabra, "cola");
        enter(palabra);
        // Events are processed so the grid is filled with the search's rows before anything is
        // measured.
        QApplication::processEvents();
        auto *g = d->findChild<QTableView *>("GridProductos");
        auto *h = g->horizontalHeader();
        ASSERT_EQ(g->model()->columnCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // The header's hint is the width the title needs, and the view's hint is the width of
            // the widest cell. A column must be at least as wide as both.
            EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i)) << "title of column " << i;
            EXPECT_GE(h->sectionSize(i), static_cast<QAbstractItemView *>(g)->sizeHintForColumn(i)) << "text of column " << i;
        }
        medido = true;
        d->reject();
    });
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::ProductosVenta;
    b.Buscar(s);
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_TRUE(medido);
}

// The start form and the login dialog show the installation's pictures.
TEST_F(PantallasNuevoUsuario, InicioYLoginMuestranSusImagenes) {
    // The pictures are copied before either form is created. Each label must then hold a picture
    // whose size equals its own.
    Arranque::CopiarImagenes({"Ini1", "Ini2"});
    TInicio i;
    i.FormCreate();
    TIngresoClave l;
    // The login decodes its picture when it is first shown.
    l.show();
    for (auto [d, nombre] : {std::pair<QWidget *, const char *>{&i, "Image3"},
                             std::pair<QWidget *, const char *>{&l, "Imagen"}}) {
        auto *img = d->findChild<QLabel *>(nombre);
        ASSERT_NE(img, nullptr) << nombre;
        EXPECT_FALSE(img->pixmap().isNull()) << nombre << " is empty";
        EXPECT_EQ(img->pixmap().size(), img->size()) << nombre;
    }
}

// The program's wiring leaves no screen hook at its default; an emptied one is listed.
TEST(Cableado, InstalaCadaGanchoDePantalla) {
    // Pendientes lists every hook still unset. A full installation must leave it empty.
    Programa::InstalarPantallas();
    EXPECT_EQ(Ganchos::Pendientes(), QStringList());
    // One hook of each kind: the menus', the operation screen's, the options dialog's, the
    // fiscal layer's.
    auto vaciar = [](auto &gancho) {
        return [&gancho] {
            const auto antes = gancho;
            gancho = nullptr;
            const QStringList pendientes = Ganchos::Pendientes();
            gancho = antes;
            return pendientes;
        };
    };
    const std::pair<const char *, std::function<QStringList()>> casos[] = {
        {"AbrirTMantGuias", vaciar(AbrirTMantGuias)},
        {"MostrarMerma", vaciar(EnlacesOperacion::MostrarMerma)},
        {"SonarGrabar", vaciar(EnlacesOperacion::SonarGrabar)},
        {"TDatosInforme::AbrirBusqueda", vaciar(TDatosInforme::AbrirBusqueda)},
        {"Form_Parametros::Fiscal.cargarLogo", vaciar(Form_Parametros::Fiscal.cargarLogo)},
    };
    for (const auto &[nombre, pendientes] : casos)
        EXPECT_EQ(pendientes(), QStringList({nombre}));
    EXPECT_EQ(Ganchos::Pendientes(), QStringList());
    // The sale entry's links are installed together: each one left out is listed.
    Enlaces::Ganchos parcial;
    parcial.buscarProducto = [](QString &) { return false; };
    // The set is installed as a whole, so the eight links left empty in parcial are all listed,
    // "reproducirSonido" among them. InstalarPantallas then restores every hook.
    Enlaces::instalar(parcial);
    const QStringList pendientes = Ganchos::Pendientes();
    EXPECT_FALSE(pendientes.contains("Enlaces::buscarProducto"));
    EXPECT_TRUE(pendientes.contains("Enlaces::reproducirSonido"));
    EXPECT_EQ(pendientes.size(), 8) << pendientes.join(' ').toStdString();
    Programa::InstalarPantallas();
    EXPECT_EQ(Ganchos::Pendientes(), QStringList());
}
