#include "platform/CampoTexto.h"
#include "platform/CeldaTexto.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QPainter>
#include <QProxyStyle>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// One key for the field: a character (its text) or a named key, with its modifiers.
struct Tecla {
    Qt::Key tecla;
    Qt::KeyboardModifiers modificadores = Qt::NoModifier;
    QString texto = {};
};

Tecla car(char c, Qt::KeyboardModifiers m = Qt::NoModifier) {
    const QChar q = QLatin1Char(c);
    return {Qt::Key(q.toUpper().unicode()), m, QString(q)};
}

struct Caso {
    const char *nombre;
    std::function<void(QLineEdit &)> preparar;
    std::vector<Tecla> teclas;
};

// What a field shows after its keys, and how often the window's one-letter shortcut fired.
struct Resultado {
    QString texto, mostrado, seleccion;
    int cursor = 0;
    bool deshacer = false;
    int atajos = 0;
};

// Types the keys into the field, alone and focused in a window with a one-letter shortcut.
Resultado teclear(QLineEdit *campo, const Caso &caso) {
    QDialog ventana;
    (new QHBoxLayout(&ventana))->addWidget(campo);
    caso.preparar(*campo);
    Resultado r;
    auto *atajo = new QShortcut(QKeySequence(QStringLiteral("A")), &ventana);
    QObject::connect(atajo, &QShortcut::activated, [&] { ++r.atajos; });
    ventana.show();
    ventana.activateWindow();
    if (!QTest::qWaitForWindowActive(&ventana))
        ADD_FAILURE() << "the window did not become active";
    campo->setFocus();
    QCoreApplication::processEvents();
    for (const Tecla &t : caso.teclas)
        QTest::keyClick(campo, t.tecla, t.modificadores);
    r.texto = campo->text();
    r.mostrado = campo->displayText();
    r.seleccion = campo->selectedText();
    r.cursor = campo->cursorPosition();
    r.deshacer = campo->isUndoAvailable();
    return r;
}

// The till's field against a plain QLineEdit: the same keys leave the same text, cursor,
// selection and undo, and reach the window's shortcut the same number of times.
TEST(CampoTexto, CadaTeclaComoQLineEdit) {
    auto digitos = [](const char *s) {
        std::vector<Tecla> t;
        for (const char *p = s; *p; ++p)
            t.push_back(car(*p));
        return t;
    };
    const std::vector<Caso> casos = {
        {"barra", [](QLineEdit &) {}, digitos("7801234567890")},
        {"validador", [](QLineEdit &c) { c.setValidator(new QIntValidator(0, 999, &c)); },
         digitos("12a345")},
        {"largo maximo", [](QLineEdit &c) { c.setMaxLength(4); }, digitos("123456")},
        {"solo lectura", [](QLineEdit &c) { c.setText("12"), c.setReadOnly(true); },
         {car('a'), car('3')}},
        {"seleccion reemplazada", [](QLineEdit &c) { c.setText("500"), c.selectAll(); },
         {car('9')}},
        {"mascara", [](QLineEdit &c) { c.setInputMask("99-99"); }, digitos("1234")},
        {"mayusculas y teclado numerico", [](QLineEdit &) {},
         {car('A', Qt::ShiftModifier), car('5', Qt::KeypadModifier), car(' ')}},
        {"atajos de edicion",
         [](QLineEdit &) {},
         {car('1'), car('2'), car('3'), {Qt::Key_Backspace}, {Qt::Key_Left}, car('9'),
          {Qt::Key_A, Qt::ControlModifier}, car('7'), {Qt::Key_Z, Qt::ControlModifier}}},
        {"atajo de una letra", [](QLineEdit &) {}, {car('a'), car('x')}},
        {"clave al editar", [](QLineEdit &c) { c.setEchoMode(QLineEdit::PasswordEchoOnEdit); },
         digitos("42")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const Resultado qt = teclear(new QLineEdit, caso);
        const Resultado caja = teclear(new CampoTexto, caso);
        EXPECT_EQ(caja.texto, qt.texto);
        EXPECT_EQ(caja.mostrado, qt.mostrado);
        EXPECT_EQ(caja.seleccion, qt.seleccion);
        EXPECT_EQ(caja.cursor, qt.cursor);
        EXPECT_EQ(caja.deshacer, qt.deshacer);
        EXPECT_EQ(caja.atajos, qt.atajos);
    }
}

// The keys a scanner sends reach the field's text, and the result is what was scanned.
TEST(CampoTexto, UnaBarraEntera) {
    CampoTexto c;
    QTest::keyClicks(&c, "7801234567890");
    EXPECT_EQ(c.text(), "7801234567890");
    EXPECT_EQ(c.cursorPosition(), 13);
}

// The largest difference of one colour channel between two images of one size.
int diferencia(const QImage &a, const QImage &b) {
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return d;
}

// A frame copied from the cache lands on the pixels the base style draws, for each state (a
// focused frame after an unfocused one of the same size), at a whole-pixel offset (the copy)
// and at a fractional one (drawn as before); a second paint comes from the cache, the same.
TEST(Estilo, MarcoCopiadoIgualAlDibujado) {
    auto *programa = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(programa, nullptr) << "the tests run the program's style";
    QStyle *base = programa->baseStyle();
    struct Marco {
        QSize tam;
        QStyle::State estado;
        QPointF desde;
    };
    const QStyle::State activo = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Sunken;
    const std::vector<Marco> marcos = {
        {{120, 24}, activo, {3, 5}},
        {{120, 24}, activo | QStyle::State_HasFocus, {3, 5}},
        {{300, 40}, activo | QStyle::State_HasFocus, {0, 0}},
        {{60, 20}, QStyle::State_Sunken, {7, 2}},
        {{120, 24}, activo | QStyle::State_HasFocus, {2.5, 1.5}},
    };
    QLineEdit campo; // the palette and font a field paints with
    for (const Marco &m : marcos) {
        SCOPED_TRACE(QStringLiteral("%1x%2 estado %3 en %4,%5")
                         .arg(m.tam.width())
                         .arg(m.tam.height())
                         .arg(uint(m.estado))
                         .arg(m.desde.x())
                         .arg(m.desde.y())
                         .toStdString());
        QStyleOptionFrame o;
        o.initFrom(&campo);
        o.rect = QRect(QPoint(4, 3), m.tam);
        o.state = m.estado;
        o.palette.setCurrentColorGroup((m.estado & QStyle::State_Enabled) ? QPalette::Active
                                                                           : QPalette::Disabled);
        o.lineWidth = 1;
        auto pintar = [&](const QStyle *estilo) {
            QImage img(m.tam + QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(230, 220, 200));
            QPainter p(&img);
            p.translate(m.desde);
            estilo->drawPrimitive(QStyle::PE_FrameLineEdit, &o, &p, &campo);
            return img;
        };
        const QImage esperado = pintar(base);
        // One level at most: the copy's edge pixels pass through premultiplied alpha once.
        EXPECT_LE(diferencia(pintar(programa), esperado), 1);
        EXPECT_LE(diferencia(pintar(programa), esperado), 1);
    }
}

// A grid drawn with kept text layouts shows what the style draws: texts that fit and texts cut
// to their column, left and right aligned, plain and selected, in a second font, and again
// from what it kept. Cells it leaves to the style (wrapped or multi-line text) are the same too.
TEST(CeldaTexto, GrillaIgualALaDelEstilo) {
    QStandardItemModel m(0, 3);
    const QStringList filas[] = {
        {"0001", "ARROZ GRADO 1 TUCAPEL 1 KG", "1.000"},
        {"0042", "ACEITE VEGETAL MARAVILLA BELMONT BOTELLA DE UN LITRO Y MEDIO", "12.500"},
        {"7802", "PAN", "0"},
        {"", "LECHE\nENTERA", "3"},
    };
    for (const QStringList &f : filas) {
        QList<QStandardItem *> items;
        for (const QString &t : f)
            items << new QStandardItem(t);
        items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m.appendRow(items);
    }
    auto preparar = [&](QTableView &g, bool conservada, const QFont &fuente, int seleccion,
                        bool partir = false) {
        g.setModel(&m);
        g.setFont(fuente);
        g.setWordWrap(partir);
        if (conservada)
            g.setItemDelegate(new CeldaTexto(&g));
        g.setColumnWidth(1, 180);
        g.resize(420, 200);
        if (seleccion >= 0)
            g.selectRow(seleccion);
    };
    auto imagen = [](QTableView &g) {
        QImage img(g.size(), QImage::Format_ARGB32_Premultiplied);
        g.render(&img);
        return img;
    };
    auto pintar = [&](bool conservada, const QFont &fuente, int seleccion, bool partir = false) {
        QTableView g;
        preparar(g, conservada, fuente, seleccion, partir);
        return imagen(g);
    };
    QFont grande = QApplication::font(), cursiva = QApplication::font();
    grande.setPointSize(grande.pointSize() + 5);
    cursiva.setItalic(true);
    for (const QFont &f : {QApplication::font(), grande, cursiva})
        for (int seleccion : {-1, 1})
            for (bool partir : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 pt%2, fila %3%4")
                                 .arg(f.pointSize())
                                 .arg(f.italic() ? " cursiva" : "")
                                 .arg(seleccion)
                                 .arg(partir ? ", texto partido" : "")
                                 .toStdString());
                EXPECT_EQ(diferencia(pintar(true, f, seleccion, partir),
                                     pintar(false, f, seleccion, partir)),
                          0);
            }
    // One grid painted again, after its font changed, and back: from what it kept, or laid out
    // anew in the font it now has.
    QTableView g;
    preparar(g, true, QApplication::font(), -1);
    const QImage primera = imagen(g);
    EXPECT_EQ(diferencia(primera, pintar(false, QApplication::font(), -1)), 0);
    EXPECT_EQ(diferencia(imagen(g), primera), 0);
    g.setFont(grande);
    EXPECT_EQ(diferencia(imagen(g), pintar(false, grande, -1)), 0);
    g.setFont(QApplication::font());
    EXPECT_EQ(diferencia(imagen(g), primera), 0);
}

} // namespace
