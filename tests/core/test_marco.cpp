// The screen frame: posters, link file, fonts and colours, web panel, targets, focus colours.

#include "core/Ajustes.h"
#include "core/Arranque.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "core/MyWeb.h"
#include "core/Ppal.h"
#include "core/Rutas.h"
#include "core/SalaVenta.h"
#include "platform/Ini.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QDialog>
#include <QFrame>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// Overwrites any existing file. ASSERT inside a void helper only leaves the helper, so the caller
// carries on after a failed open.
void escribir(const QString &camino, const QByteArray &datos) {
    QFile f(camino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Saves a red poster n, ancho pixels wide and 10 high, in the promotion folder; its width lets a
// test tell promotion pictures from the 200-pixel Locales ones.
void afichePromocion(int n, int ancho) {
    QImage img(ancho, 10, QImage::Format_RGB888);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(
        Rutas::En(Rutas::CarpetaPromocion(), QStringLiteral("Afiche%1.bmp").arg(n)), "BMP"));
}

class MarcoDePantalla : public BaseFresca {
protected:
    // Clears every font and the label colour so each test starts from the design fonts. It also
    // sets the window title and the three help links, and installs an opener that records URLs in
    // abiertos and reports success.
    void SetUp() override {
        BaseFresca::SetUp();
        Arranque::CopiarImagenes({"Log1"}); // the logo, as the start-up leaves it
        Ajustes::Actual().tienda.FuenteEtiquetas.clear();
        Ajustes::Actual().tienda.FuenteBotones.clear();
        Ajustes::Actual().tienda.FuenteGrupos.clear();
        Ajustes::Actual().tienda.FuentePaneles.clear();
        Ajustes::Actual().tienda.FuenteFormularios.clear();
        Ajustes::Actual().tienda.ColorEtiquetas.clear();
        Ajustes::Actual().equipo.TituloVentana = QStringLiteral("Almacén Prueba");
        Ajustes::Actual().tienda.EnlaceAyuda1 = QStringLiteral("https://ayuda.example.com/1");
        Ajustes::Actual().tienda.EnlaceAyuda2 = QStringLiteral("https://ayuda.example.com/2");
        // A file link, which the tests expect never to reach the opener.
        Ajustes::Actual().tienda.EnlaceAyuda3 = QStringLiteral("file:///etc/passwd");
        Marco::fijarAbridor([this](const QUrl &u) {
            abiertos << u.toString();
            return true;
        });
    }
    void TearDown() override {
        // Removes the recording opener so later tests do not write into a destroyed fixture.
        Marco::fijarAbridor(nullptr);
        LiberarMenus();
        BaseFresca::TearDown();
    }
    // Fails the test if no child has that name; a real mouse click, so click handlers run as they
    // do for a user.
    static void clic(QWidget *pantalla, const char *nombre) {
        QWidget *w = pantalla->findChild<QWidget *>(QLatin1String(nombre));
        ASSERT_NE(w, nullptr) << nombre;
        QTest::mouseClick(w, Qt::LeftButton);
    }
    static QString hint(QWidget *pantalla, const char *nombre) {
        return pantalla->findChild<QWidget *>(QLatin1String(nombre))->toolTip();
    }
    QStringList abiertos;
};

} // namespace

// Promotion pictures are used only when all five posters exist: 0 and 4 fall back to Locales, and
// 5 switches to the promotion folder. The files are removed at the start of each case because the
// folder keeps them between cases.
TEST_F(MarcoDePantalla, AfichesDePromocionSoloConLosCinco) {
    struct Caso {
        int enPromocion;
        bool dePromocion;
    };
    for (Caso c : {Caso{0, false}, Caso{4, false}, Caso{5, true}}) {
        for (int i = 1; i <= 5; ++i)
            QFile::remove(
                Rutas::En(Rutas::CarpetaPromocion(), QStringLiteral("Afiche%1.bmp").arg(i)));
        for (int i = 1; i <= c.enPromocion; ++i)
            afichePromocion(i, 10 + i);
        EXPECT_EQ(Marco::CarpetaAfiches(),
                  c.dePromocion ? Rutas::CarpetaPromocion() : Rutas::CarpetaLocales());
        TSalaVenta s;
        QPixmap p = s.findChild<QLabel *>("Afiche1")->pixmap();
        // The promotions' pictures are 11 pixels wide; those of Locales 200.
        EXPECT_EQ(p.width(), c.dePromocion ? 11 : 200) << c.enPromocion;
    }
}

TEST_F(MarcoDePantalla, LinkDePromocionAunqueFalteUnAfiche) {
    for (int i = 1; i <= 4; ++i)
        afichePromocion(i, 12);
    escribir(Rutas::En(Rutas::CarpetaPromocion(), "Link.txt"), "Campaña\nDos\nTres\n");
    TSalaVenta s;
    EXPECT_EQ(s.findChild<QLabel *>("Afiche1")->pixmap().width(), 200);
    EXPECT_EQ(s.findChild<QLabel *>("Texto1")->text(), QStringLiteral("Campaña"));
}

TEST_F(MarcoDePantalla, LinkDeTresLineasSoloDaTitulos) {
    // CRLF line ends; the expected titles carry no trailing carriage return.
    escribir(Rutas::En(Rutas::CarpetaLocales(), "Link.txt"), "Uno\r\nDos\r\nTres\r\n");
    TSalaVenta s;
    EXPECT_EQ(s.findChild<QLabel *>("Texto1")->text(), QStringLiteral("Uno"));
    EXPECT_EQ(s.findChild<QLabel *>("Texto2")->text(), QStringLiteral("Dos"));
    EXPECT_EQ(s.findChild<QLabel *>("Texto3")->text(), QStringLiteral("Tres"));
    // With only three lines the file gives titles but no hints, and no click opens anything.
    for (const char *n : {"Afiche1", "Afiche2", "Afiche3", "Afiche4", "Texto1", "Texto2"})
        EXPECT_TRUE(hint(&s, n).isEmpty()) << n;
    for (const char *n : {"Afiche1", "Afiche2", "Afiche3", "Afiche4", "Afiche5", "Texto3"})
        clic(&s, n);
    EXPECT_TRUE(abiertos.isEmpty()) << abiertos.join(' ').toStdString();
}

TEST_F(MarcoDePantalla, LineasDelLinkDanHintsYDestinos) {
    // Latin-1, as older tills wrote it.
    escribir(Rutas::En(Rutas::CarpetaLocales(), "Link.txt"),
             QByteArray("Ofertas\nNovedades\nContacto\nhttps://a.example.com\nSegundo afiche\n"
                        "mailto:tienda@example.com\nwww.example.com/b\nhttps://d.example.com\n"
                        "novena l\xednea\n"));
    TSalaVenta s;
    EXPECT_EQ(Marco::LineasLink(&s).size(), 8);
    EXPECT_EQ(hint(&s, "Afiche1"), QStringLiteral("https://a.example.com"));
    EXPECT_EQ(hint(&s, "Texto1"), QStringLiteral("https://a.example.com"));
    EXPECT_EQ(hint(&s, "Afiche2"), QStringLiteral("Segundo afiche"));
    EXPECT_EQ(hint(&s, "Texto2"), QStringLiteral("www.example.com/b"));
    EXPECT_EQ(hint(&s, "Afiche3"), QStringLiteral("mailto:tienda@example.com"));
    EXPECT_EQ(hint(&s, "Afiche4"), QStringLiteral("https://d.example.com"));
    EXPECT_EQ(hint(&s, "Lbl_Ayuda2"), Ajustes::Actual().tienda.EnlaceAyuda2);
    struct Caso {
        const char *control;
        const char *abre; // nullptr: nothing opens
    };
    const Caso casos[] = {
        {"Afiche1", "https://a.example.com"},     {"Texto1", "https://a.example.com"},
        {"Afiche2", "http://www.example.com/b"},  {"Texto2", "http://www.example.com/b"},
        {"Afiche3", "mailto:tienda@example.com"}, {"Texto3", "mailto:tienda@example.com"},
        {"Afiche4", "https://d.example.com"},     {"Afiche5", nullptr},
        {"Ayuda1", "https://ayuda.example.com/1"}, {"Lbl_Ayuda2", "https://ayuda.example.com/2"},
        {"Lbl_Ayuda3", nullptr},
    };
    for (const Caso &c : casos) {
        abiertos.clear();
        clic(&s, c.control);
        if (c.abre)
            EXPECT_EQ(abiertos.join(" ").toStdString(), c.abre) << c.control;
        else
            EXPECT_TRUE(abiertos.isEmpty()) << c.control;
    }
    // Window title from the settings and the 1024 x 768 design size.
    EXPECT_EQ(s.windowTitle(), Ajustes::Actual().equipo.TituloVentana);
    EXPECT_EQ(s.size(), QSize(1024, 768));
    EXPECT_FALSE(s.findChild<QLabel *>("Image9")->pixmap().isNull());
}

TEST_F(MarcoDePantalla, SinLinkSeAvisaYLaPantallaIgualSeCrea) {
    // Without Link.txt the error message names its full path, and the screen keeps its design
    // caption, texts and poster.
    QFile::remove(Rutas::En(Rutas::CarpetaLocales(), "Link.txt"));
    RespondedorGuion r;
    r.espera(QStringLiteral("No se puede abrir el archivo ") +
             Rutas::En(Rutas::CarpetaLocales(), "Link.txt"));
    TSalaVenta s;
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Sala de Ventas")); // design caption kept
    EXPECT_EQ(s.size(), QSize(1024, 768));
    EXPECT_EQ(s.findChild<QLabel *>("Texto1")->text(), QStringLiteral("Texto1"));
    EXPECT_TRUE(hint(&s, "Lbl_Ayuda1").isEmpty());
    EXPECT_FALSE(s.findChild<QLabel *>("Afiche1")->pixmap().isNull());
}

// An empty label font changes neither the font nor the colour. A named font applies to labels on
// the form and one panel deep. The colour applies only when it is recognised: "clRed" turns red
// and an unknown name leaves the design colour. Button, panel and group fonts apply whatever the
// label settings are.
TEST_F(MarcoDePantalla, FuentesYColorDeEtiquetas) {
    struct Caso {
        QString fuente;
        QString color;
        bool cambia;
    };
    for (const Caso &c : {Caso{"", "clRed", false}, Caso{"Courier", "clRed", true},
                          Caso{"Courier", "no es color", true}}) {
        Ajustes::Actual().tienda.FuenteEtiquetas = c.fuente;
        Ajustes::Actual().tienda.ColorEtiquetas = c.color;
        Ajustes::Actual().tienda.FuenteBotones = QStringLiteral("Serif");
        Ajustes::Actual().tienda.FuentePaneles = QStringLiteral("Monospace");
        Ajustes::Actual().tienda.FuenteGrupos = QStringLiteral("Fantasy");
        Ajustes::Actual().tienda.FuenteFormularios = QStringLiteral("Cursive");
        // A new dialog for each case, so fonts set in one case cannot carry into the next.
        QDialog f;
        auto *etiqueta = new QLabel("a", &f);
        auto *boton = new QPushButton("b", &f);
        auto *panel = new QFrame(&f);
        auto *enPanel = new QLabel("c", panel);
        auto *grupo = new QGroupBox(panel);
        auto *hondo = new QLabel("d", grupo);
        const QString diseno = etiqueta->font().family();
        const QColor colorDiseno = etiqueta->palette().color(QPalette::WindowText);
        Marco::CambiaFont(&f);
        EXPECT_EQ(etiqueta->font().family(), c.cambia ? c.fuente : diseno);
        EXPECT_EQ(enPanel->font().family(), c.cambia ? c.fuente : diseno);
        const bool rojo = c.cambia && c.color == QLatin1String("clRed");
        EXPECT_EQ(etiqueta->palette().color(QPalette::WindowText),
                  rojo ? QColor(Qt::red) : colorDiseno);
        EXPECT_EQ(boton->font().family(), QStringLiteral("Serif"));
        EXPECT_EQ(panel->font().family(), QStringLiteral("Monospace"));
        EXPECT_EQ(grupo->font().family(), QStringLiteral("Fantasy"));
        // Two levels at most: a label in a group box in a panel keeps its design font.
        EXPECT_EQ(hondo->font().family(), diseno);
    }
}

TEST_F(MarcoDePantalla, PanelWebMuestraEnlaceWebODefecto) {
    // The default the panel falls back to when CONFIG's web link is empty or NULL.
    ArchivoIni(Rutas::ConfigIni())
        .escribir("Instalacion", "EnlaceWeb", "https://defecto.example.com");
    struct Caso {
        QVariant enlace;
        const char *muestra;
    };
    for (const Caso &c : {Caso{"", "https://defecto.example.com"},
                          Caso{QVariant(), "https://defecto.example.com"},
                          Caso{"https://tienda.example.com", "https://tienda.example.com"}}) {
        // The value is stored before the panel is created, so each case reads its own setting.
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { t.ejecutar("update CONFIG set ENLACEWEB = ?", {c.enlace}); });
        QDialog f;
        auto *web = new TMyWeb(&f);
        Marco::CambiaFont(&f);
        EXPECT_EQ(web->Direccion(), QString::fromUtf8(c.muestra));
        EXPECT_EQ(web->geometry(), QRect(623, 51, 384, 616));
        abiertos.clear();
        // Emitting linkActivated goes through the same opener the fixture records.
        emit web->linkActivated(web->Direccion());
        EXPECT_EQ(abiertos.join(" ").toStdString(), c.muestra);
    }
    // Without a database the default still shows.
    TMyWeb suelto;
    suelto.NavigateURLFromDB();
    EXPECT_EQ(suelto.Direccion(), QStringLiteral("https://defecto.example.com"));
}

TEST_F(MarcoDePantalla, SoloSeAbrenHttpHttpsYMailto) {
    struct Caso {
        const char *destino;
        const char *url; // nullptr: refused
    };
    const Caso casos[] = {
        {"https://a.example.com/x", "https://a.example.com/x"},
        {"HTTP://a.example.com", "http://a.example.com"},
        {"mailto:tienda@example.com", "mailto:tienda@example.com"},
        {"www.example.com", "http://www.example.com"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"c:\\windows\\system32\\cmd.exe", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://a.example.com", nullptr},
        {"", nullptr},
        {"mailto:", nullptr},
    };
    for (const Caso &c : casos) {
        abiertos.clear();
        bool abierto = Marco::AbrirEnlace(QString::fromUtf8(c.destino));
        EXPECT_EQ(abierto, c.url != nullptr) << c.destino;
        if (c.url)
            EXPECT_EQ(abiertos.join(" ").toStdString(), c.url) << c.destino;
        else
            EXPECT_TRUE(abiertos.isEmpty()) << c.destino;
    }
}

TEST_F(MarcoDePantalla, BotonConFocoEnAzul) {
    TSalaVenta s;
    s.show();
    // The window must be active for focus to move and for the focus colour to be drawn.
    QApplication::setActiveWindow(&s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    auto *ventas = s.findChild<QPushButton *>("Ventas");
    auto *ajustes = s.findChild<QPushButton *>("Ajustes");
    ventas->setFocus();
    // Tab from Ventas lands on ModificaPre, the only one of the three buttons whose caption turns
    // blue.
    QTest::keyClick(ventas, Qt::Key_Tab); // focus moves on to the next button
    ASSERT_TRUE(s.findChild<QPushButton *>("ModificaPre")->hasFocus());
    EXPECT_EQ(s.findChild<QPushButton *>("ModificaPre")->palette().color(QPalette::ButtonText),
              QColor(Qt::blue));
    EXPECT_NE(ventas->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_NE(ajustes->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    s.hide();
}

// The focused button's caption colour keeps no pixmap per focus change: the style's cache
// still holds what it held after focus went back and forth between two buttons many times.
TEST_F(MarcoDePantalla, FocoDeBotonesNoLlenaLaCacheDeImagenes) {
    TSalaVenta s;
    s.show();
    QApplication::setActiveWindow(&s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    auto *ventas = s.findChild<QPushButton *>("Ventas");
    auto *ajustes = s.findChild<QPushButton *>("Ajustes");
    s.grab(); // the screen's pixmaps made once
    const int limite = QPixmapCache::cacheLimit();
    // A 2048 KiB limit leaves room for the 256 KiB pixmap; a new cached pixmap for each of 200
    // focus changes would push it out.
    QPixmapCache::setCacheLimit(2048);
    QPixmap guardada(256, 256); // 256 KiB, never looked at again until the end
    guardada.fill(Qt::red);
    const QPixmapCache::Key clave = QPixmapCache::insert(guardada);
    for (int i = 0; i < 200; ++i) {
        (i % 2 ? ventas : ajustes)->setFocus();
        s.grab();
    }
    QPixmap vista;
    EXPECT_TRUE(QPixmapCache::find(clave, &vista));
    // Restores the limit so later tests see the application's own value.
    QPixmapCache::setCacheLimit(limite);
    s.hide();
}

// Where a 1024 x 768 screen goes: as designed when it fits with its title bar, else maximised.
TEST(EncajeDePantalla, DisenoOMaximizadaSegunElAreaDisponible) {
    // These margins add 2 pixels of width and 27 of height, so the design fits only in an area of
    // at least 1026 x 795. An area of 1366 x 768 is too short and the window is maximised, with a
    // client of 1366 - 2 by 768 - 27, which is 1364 x 741.
    const QMargins openbox(1, 22, 1, 5);
    struct {
        QRect area;
        QMargins deco;
        QSize cliente;
        bool maximizada;
    } casos[] = {
        {QRect(0, 0, 1920, 1080), openbox, QSize(1024, 768), false},
        {QRect(0, 0, 1280, 1024), openbox, QSize(1024, 768), false},
        {QRect(0, 0, 1366, 768), openbox, QSize(1364, 741), true},
        {QRect(0, 0, 1366, 738), openbox, QSize(1364, 711), true}, // a panel takes 30 px
        {QRect(0, 0, 1024, 768), openbox, QSize(1022, 741), true},
        {QRect(0, 0, 1024, 768), QMargins(), QSize(1024, 768), false}, // no window manager
        {QRect(0, 0, 1026, 795), openbox, QSize(1024, 768), false},    // just fits
    };
    for (const auto &c : casos) {
        const Marco::Encaje e = Marco::Encajar(QSize(1024, 768), c.area, c.deco);
        EXPECT_EQ(e.cliente, c.cliente) << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(e.maximizada, c.maximizada) << c.area.width() << "x" << c.area.height();
    }
}

// Controls placed by position shrink with a window smaller than their design and come back.
TEST(EncajeDePantalla, ControlesSiguenElTamanoDeLaVentana) {
    QDialog f;
    auto *panel = new QFrame(&f);
    panel->setObjectName("Panel1");
    panel->setGeometry(0, 0, 1024, 768);
    auto *boton = new QPushButton("Salir", panel);
    boton->setGeometry(900, 720, 100, 40);
    auto *arriba = new QLabel("Venta", &f);
    arriba->setGeometry(10, 10, 100, 20);
    f.resize(1024, 768);
    // At the design size nothing moves.
    Marco::EncajarContenido(&f);
    EXPECT_EQ(boton->geometry(), QRect(900, 720, 100, 40));

    // At 1364 x 741 the full-size panel is cut to the new height, 1024 x 741, the button inside
    // moves up to stay within the form, and a label at the top left keeps its place.
    f.resize(1364, 741);
    Marco::EncajarContenido(&f);
    const QRect enForma(boton->mapTo(&f, QPoint(0, 0)), boton->size());
    EXPECT_TRUE(QRect(0, 0, 1364, 741).contains(enForma)) << enForma.bottom();
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 1024, 741));
    EXPECT_EQ(arriba->geometry().topLeft(), QPoint(10, 10));

    // Back at 1024 x 768, the design geometry of the panel and the button comes back exactly.
    f.resize(1024, 768);
    Marco::EncajarContenido(&f);
    EXPECT_EQ(boton->geometry(), QRect(900, 720, 100, 40));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 1024, 768));
}

namespace {
// Snapshot of the widget as drawn, used to compare its look with and without focus.
QImage imagen(QWidget *w) { return w->grab().toImage(); }
} // namespace

// Focus moved by the program (as Enter does) still shows on combo boxes and grids.
TEST(FocoVisible, CombosYGrillasMuestranElFoco) {
    QDialog f;
    auto *combo = new QComboBox(&f);
    combo->addItems({"Contado", "Credito"});
    combo->setGeometry(10, 10, 160, 28);
    auto *grilla = new QTableWidget(2, 2, &f);
    grilla->setGeometry(10, 50, 300, 120);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            grilla->setItem(r, c, new QTableWidgetItem(QStringLiteral("x%1%2").arg(r).arg(c)));
    // clearSelection keeps the current cell but removes the selection highlight, so only focus can
    // change the grid's picture.
    grilla->setCurrentCell(0, 0);
    grilla->clearSelection();
    auto *otro = new QLineEdit(&f);
    otro->setGeometry(10, 180, 160, 28);
    Marco::Vestir(&f);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    // Focus goes to the line edit first, so both reference snapshots are taken without focus.
    otro->setFocus();
    QApplication::processEvents();
    const QImage comboSin = imagen(combo), grillaSin = imagen(grilla);
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_NE(imagen(combo), comboSin) << "the combo box shows no focus";
    grilla->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grilla->hasFocus());
    EXPECT_NE(imagen(grilla), grillaSin) << "the grid shows no focus";
}

// A grid's columns take their title and their text while the grid has room.
TEST(ColumnasDeGrilla, NingunTextoCortadoConEspacioAlLado) {
    QDialog f;
    auto *grilla = new QTableView(&f);
    grilla->setGeometry(0, 0, 700, 200);
    auto *modelo = new ModeloTabla(&f);
    auto nombres = std::make_shared<const QStringList>(
        QStringList{"CODIDBASICO", "DESCRIPCION", "PRECIOVENTA"});
    modelo->poner(*nombres,
                  {bd::Fila(nombres, {"0001", "Bebida_Cola_Retornable_Dos_Litros_y_Medio", 1990}),
                   bd::Fila(nombres, {"0002", "Pan", 100})});
    grilla->setModel(modelo);
    Marco::Vestir(&f);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Lets deferred layout and column fitting run before the widths are read.
    QTest::qWait(0);
    QApplication::processEvents();
    auto *h = grilla->horizontalHeader();
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i)) << "title of column " << i;
        EXPECT_GE(h->sectionSize(i), static_cast<QAbstractItemView *>(grilla)->sizeHintForColumn(i)) << "text of column " << i;
        total += h->sectionSize(i);
    }
    EXPECT_GE(total, grilla->viewport()->width()) << "room left unused";
    EXPECT_GT(h->sectionSize(1), h->sectionSize(0)) << "the room goes to the text column";
}

// A grid whose rows change while it is hidden is fitted to them when it shows.
TEST(ColumnasDeGrilla, LaOcultaSeAjustaAlMostrarse) {
    QDialog f;
    auto *grilla = new QTableView(&f);
    // The rows change while the grid is hidden, and after it shows, column 1 must be at least as
    // wide as its new longest text even though the grid is only 150 wide.
    grilla->setGeometry(0, 0, 150, 200); // narrower than the long text
    auto *modelo = new ModeloTabla(&f);
    auto nombres = std::make_shared<const QStringList>(QStringList{"CODIDBASICO", "DESCRIPCION"});
    modelo->poner(*nombres, {bd::Fila(nombres, {"0002", "Pan"})});
    grilla->setModel(modelo);
    Marco::Vestir(&f);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    grilla->hide();
    modelo->poner(*nombres, {bd::Fila(nombres, {"0001", "Bebida_Cola_Retornable_Dos_Litros"})});
    QApplication::processEvents();
    grilla->show();
    QApplication::processEvents();
    EXPECT_GE(grilla->horizontalHeader()->sectionSize(1),
              static_cast<QAbstractItemView *>(grilla)->sizeHintForColumn(1));
}

namespace {

// Counts the cells a grid measures.
class MideContando : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Counts each size query before handing it to the base class; the counter is mutable because
    // sizeHint is const.
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        ++medidas;
        return QStyledItemDelegate::sizeHint(o, i);
    }
    // Reset by the test before each change, so it counts only that change's measures.
    mutable int medidas = 0;
};

// The columns the view's own measure of every row gives (its title or its widest cell, the
// room left to the widest column), as the grid was fitted before it kept its cells' widths.
QVector<int> columnasMidiendoTodo(QTableView *grilla) {
    QHeaderView *h = grilla->horizontalHeader();
    QVector<int> r;
    int total = 0, mayor = 0;
    for (int i = 0; i < grilla->model()->columnCount(); ++i) {
        r << qMax(h->sectionSizeHint(i),
                  static_cast<QAbstractItemView *>(grilla)->sizeHintForColumn(i));
        total += r.back();
        if (r.back() > r[mayor])
            mayor = i;
    }
    if (total < grilla->viewport()->width())
        r[mayor] += grilla->viewport()->width() - total;
    return r;
}

} // namespace

// A grid measures the cells a change touches, and its columns are what measuring every row
// gives: rows of different widths put in, changed and taken away, a column's format, titles.
TEST(ColumnasDeGrilla, CadaCambioMideSusCeldasYDaLoMismoQueMedirTodo) {
    QDialog f;
    auto *grilla = new QTableView(&f);
    grilla->setGeometry(0, 0, 260, 300);
    auto *cuenta = new MideContando(grilla);
    grilla->setItemDelegate(cuenta);
    auto *modelo = new ModeloTabla(&f);
    auto nombres = std::make_shared<const QStringList>(
        QStringList{"CODIDBASICO", "DESCRIPCION", "PRECIOVENTA"});
    const auto fila = [&](const char *codigo, const char *texto, double precio) {
        return bd::Fila(nombres, {codigo, texto, precio});
    };
    modelo->poner(*nombres, {fila("0001", "Pan", 100), fila("0002", "Leche_Entera_Un_Litro", 990),
                             fila("0003", "Te", 1990.5)});
    grilla->setModel(modelo);
    Marco::Vestir(&f);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();

    struct Paso {
        const char *nombre;
        std::function<void()> cambio;
        int celdas; // cells measured afterwards
    } pasos[] = {
        {"una fila más ancha al medio",
         [&] {
             modelo->insertarFila(1, fila("0004", "Bebida_Cola_Retornable_Dos_Litros", 12345.5));
         },
         3},
        {"una fila arriba", [&] { modelo->insertarFila(0, fila("0000", "Arroz_Grado_Uno", 1)); },
         3},
        {"se quita la más ancha", [&] { modelo->quitarFila(2); }, 0},
        {"la más ancha queda angosta",
         [&] { modelo->cambiarFila(2, fila("0002", "Sal", 99999.5)); }, 3},
        {"la última angosta", [&] { modelo->cambiarFila(3, fila("0003", "Te", 1)); }, 3},
        {"otro formato de una columna", [&] { modelo->fijarDecimales(2, 3); }, 4},
        {"un título más ancho",
         [&] {
             modelo->fijarTitulos({"Código_de_producto_largo", "Descripción", "Precio"});
         },
         0},
        {"el título angosto", [&] { modelo->fijarTitulos({"Cod.", "Desc.", "P."}); }, 0},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.nombre);
        cuenta->medidas = 0;
        p.cambio();
        QApplication::processEvents();
        EXPECT_EQ(cuenta->medidas, p.celdas);
        QVector<int> columnas;
        for (int i = 0; i < modelo->columnCount(); ++i)
            columnas << grilla->horizontalHeader()->sectionSize(i);
        EXPECT_EQ(columnas, columnasMidiendoTodo(grilla));
    }
}

// A grid whose columns fit the rows in view (the search dialog's: its column header's
// precision is 0) keeps fitting them after a change: a wide row far below the view does not
// widen its column.
TEST(ColumnasDeGrilla, LaPrecisionDelEncabezadoDeColumnasSeRespeta) {
    QDialog f;
    auto *grilla = new QTableView(&f);
    grilla->setGeometry(0, 0, 260, 200);
    auto *modelo = new ModeloTabla(&f);
    auto nombres = std::make_shared<const QStringList>(QStringList{"CODIDBASICO", "DESCRIPCION"});
    QVector<bd::Fila> filas;
    for (int i = 0; i < 60; ++i)
        filas << bd::Fila(nombres, {QString::number(i), i == 55 ? QString(60, 'W') : "Pan"});
    modelo->poner(*nombres, filas);
    grilla->setModel(modelo);
    grilla->horizontalHeader()->setResizeContentsPrecision(0);
    Marco::Vestir(&f);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    modelo->insertarFila(0, bd::Fila(nombres, {"X", "Te"}));
    QApplication::processEvents();
    QVector<int> columnas;
    for (int i = 0; i < modelo->columnCount(); ++i)
        columnas << grilla->horizontalHeader()->sectionSize(i);
    EXPECT_EQ(columnas, columnasMidiendoTodo(grilla));
    EXPECT_LT(columnas[1], grilla->fontMetrics().horizontalAdvance(QString(60, 'W')));
}
