/*
 * Tests the logo helpers and the logo loading form. AjustarImagen fits a picture into 200x110
 * keeping its proportions, with margin bands around it, and EscalaGrises turns every pixel grey in
 * place. TfrmCargaLogo converts a file, writes logoprint.bmp and sends it to the test printer. The
 * two failures covered are an unreadable file and a printer that does not answer; both return 0
 * with their messages.
 */
#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "fiscal/Helper.h"
#include "fiscal/frmCargaLogo.h"
#include "platform/Pantallas.h"
#include "tests/fiscal/Impresora.h"
#include "tests/support/Respondedor.h"

#include <QDir>

TEST(Logo, Geometria) {
    // 400x200 scales by 0.5 to 200x100: rows 0–4 take the given colour, the picture fills rows
    // 5–104, and rows 105–109 are white. 100x200 scales by 0.55 to 55x110, leaving 145 columns: 73
    // coloured on the left (0–72), the picture at 73–127, and white from 128.
    struct Caso {
        int ancho, alto;
        // Pixels along the centre line: last fill, first and last picture, first white.
        QPoint relleno, primero, ultimo, blanco;
    };
    for (const Caso &c :
         std::initializer_list<Caso>{{400, 200, {100, 4}, {100, 5}, {100, 104}, {100, 105}},
                                     {100, 200, {72, 50}, {73, 50}, {127, 50}, {128, 50}}}) {
        QImage img(c.ancho, c.alto, QImage::Format_RGB32);
        img.fill(QColor(200, 0, 0));
        Helper::AjustarImagen(img, 200, 110, Qt::black);
        ASSERT_EQ(img.size(), QSize(200, 110));
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
        EXPECT_EQ(img.pixelColor(c.relleno), QColor(Qt::black)) << c.ancho;
        EXPECT_EQ(img.pixelColor(c.primero), QColor(200, 0, 0)) << c.ancho;
        EXPECT_EQ(img.pixelColor(c.ultimo), QColor(200, 0, 0)) << c.ancho;
        EXPECT_EQ(img.pixelColor(c.blanco), QColor(Qt::white)) << c.ancho;
        EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black)) << c.ancho;
        EXPECT_EQ(img.pixelColor(199, 109), QColor(Qt::white)) << c.ancho;
    }
}

// Rounding halves to the nearest even value: the cases fit weights 0.3, 0.6 and 0.1 for red, green
// and blue. For example, red 5 gives 1.5, rounded to 2. Red 15 gives 4.5, rounded to 4. Red 25
// gives 7.5, rounded to 8.
TEST(Logo, GrisesConEmpatesAlPar) {
    struct Caso {
        int r, g, b, gris;
    };
    const QList<Caso> casos{{5, 0, 0, 2},         {15, 0, 0, 4}, {0, 0, 5, 0},
                            {0, 0, 15, 2},        {0, 5, 0, 3},  {1, 2, 3, 2},
                            {255, 255, 255, 255}, {0, 0, 0, 0},  {25, 0, 0, 8}};
    // Two identical rows check that every row is converted, not only the first.
    QImage img(casos.size(), 2, QImage::Format_RGB32);
    for (int i = 0; i < casos.size(); ++i) {
        img.setPixel(i, 0, qRgb(casos[i].r, casos[i].g, casos[i].b));
        img.setPixel(i, 1, qRgb(casos[i].r, casos[i].g, casos[i].b));
    }
    QImage &mismo = Helper::EscalaGrises(img);
    // The helper returns the very image it was given, changed in place.
    EXPECT_EQ(&mismo, &img);
    for (int i = 0; i < casos.size(); ++i)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(img.pixel(i, y), qRgb(casos[i].gris, casos[i].gris, casos[i].gris))
                << casos[i].r << "," << casos[i].g << "," << casos[i].b;
}

using CargaLogo = ImpresoraPrueba;

TEST_F(CargaLogo, FormularioCargaYSeCierra) {
    const QString origen = QDir(dir->path()).filePath("logo.png");
    // Fill 100,200,50 turns grey as 30+120+5 = 155. After fitting, the picture occupies rows
    // 5–104, which puts row 4 in the black band and row 106 in the white band.
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(QColor(100, 200, 50));
    ASSERT_TRUE(img.save(origen));

    RespondedorGuion r;
    r.espera("La carga de logo realizada con exito. Puede Continuar.");
    TfrmCargaLogo f(nullptr, 1, origen);
    EXPECT_EQ(f.windowTitle(), "Cargando Logo");
    EXPECT_EQ(Pantallas::MostrarModal(&f), QDialog::Accepted);
    // Resultado is 1 when the load succeeds.
    EXPECT_EQ(f.Resultado, 1);

    const QString logo = Rutas::En(Rutas::CarpetaImagenes(), "logoprint.bmp");
    QImage hecho(logo);
    ASSERT_EQ(hecho.size(), QSize(200, 110));
    EXPECT_EQ(hecho.pixelColor(100, 4), QColor(Qt::black));
    EXPECT_EQ(hecho.pixelColor(100, 50), QColor(155, 155, 155)); // 30 + 120 + 5
    EXPECT_EQ(hecho.pixelColor(100, 106), QColor(Qt::white));
    EXPECT_TRUE(operaciones.contains("cargarimagenlogo(" + logo + ")"));
    // The test printer records the loaded logo in its memory and as a file in its port folder.
    EXPECT_EQ(memoria()["logo"].toString(), "logo.bmp");
    EXPECT_TRUE(QFileInfo::exists(QDir(carpetaPuerto()).filePath("logo.bmp")));
}

// A missing file first shows the printer's status, then the load error, and the printer memory
// keeps no logo. After fallas makes the printer stop answering, the load reports it as not
// accessible; both attempts return 0.
TEST_F(CargaLogo, ImagenIlegibleOImpresoraApagada) {
    RespondedorGuion r;
    r.espera("Impresora fiscal sin jornada fiscal iniciada y sin documentos abiertos.")
        .espera("Ha ocurrido un error al cargar logo");
    EXPECT_EQ(FiscalPrinter::CargarLogo(1, QDir(dir->path()).filePath("no-existe.png")), 0);
    EXPECT_TRUE(memoria()["logo"].toString().isEmpty());
    fallas("noresponde\n");
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_EQ(FiscalPrinter::CargarLogo(1, "x.png"), 0);
}
