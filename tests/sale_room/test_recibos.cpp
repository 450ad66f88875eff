// Receipt layouts, byte for byte.
#include "sale_room/Recibos.h"

#include <gtest/gtest.h>

using namespace Recibos;

namespace {

// Builds a sale line with the fixed code "0001" and the same text as both descriptions; passing
// hay as false marks a product that was not found, which every layout skips and counts in
// faltantes.
LineaVenta linea(const QString &desc, double cant, double precio, double total, bool hay = true) {
    LineaVenta l;
    l.codigo = "0001";
    l.descripcion = desc;
    l.descripcionProducto = desc;
    l.cantidad = cant;
    l.precio = precio;
    l.total = total;
    l.encontrado = hay;
    return l;
}

// Totals of the operation, not of the lines: the receipts print these two amounts as "1.234.800"
// and "1.236.300" whatever the lines add up to.
OperacionGrabada operacion() {
    OperacionGrabada op;
    op.boletaGrabada = "1234";
    op.total = 1236300;
    op.afectoOperacion = 1234800;
    return op;
}

// Its 01 seconds never reach the paper: the date line stops at hours and minutes.
const QDateTime Momento(QDate(2026, 3, 5), QTime(9, 7, 1));

QByteArray b(const char *s) {
    return QByteArray(s);
}

// The day has no leading zero and the month is written in words, while the hour and minute keep
// two digits each.
const QByteArray Fecha = b(" Fecha :5 marzo 2026 Hora:09:07\r\n");
// Azúcar in code page 850: ú is A3.
const QByteArray Item1 = b(" 01,50 Az\xA3"
                           "car Iansa   1000   1500\r\n");
// Quantity 2 prints as "02,00": two integer digits, a comma and two decimals.
const QByteArray Item2 = b(" 02,00 Pan             120    240\r\n");
// An amount as wide as 1234567 is printed whole rather than cut.
const QByteArray Item3 = b(" 01,00 \xA5oquis de pa 1234567 1234567\r\n");
const QByteArray Montos = b(" Total Afecto $:1.234.800\r\n A Pagar       :1.236.300\r\n\x1b"
                            "f\r\n");

// The three lines used by most layouts; long descriptions are cut, as in "Ñoquis de pa".
LineasDeVenta tres() {
    return {linea(QString::fromUtf8("Azúcar Iansa 1kg"), 1.5, 1000, 1500),
            linea("Pan", 2, 120, 240),
            linea(QString::fromUtf8("Ñoquis de papa congelados"), 1, 1234567, 1234567)};
}

} // namespace

TEST(Recibos, RellenaTexto) {
    // "I" pads on the right; any other alignment, even an unknown one like "x", pads on the left,
    // and text longer than the width comes back whole.
    EXPECT_EQ(RellenaTexto("ab", 5, "I"), "ab   ");
    EXPECT_EQ(RellenaTexto("ab", 5, "D"), "   ab");
    EXPECT_EQ(RellenaTexto("ab", 5, "x"), "   ab");
    EXPECT_EQ(RellenaTexto("abcdefg", 5, "I"), "abcdefg");
}

TEST(Recibos, MontosConMiles) {
    struct {
        double x;
        const char *fmt, *miles;
    } casos[] = {{0, "", "00"},
                 {999, "999", "999"},
                 {1000, "1.000", "1.000"},
                 {2.5, "3", "03"},
                 {1234567, "1.234.567", "1.234.567"},
                 {-1500, "-1.500", "-1.500"}};
    for (auto c : casos) {
        EXPECT_EQ(FormatoMonto(c.x), c.fmt) << c.x;
        EXPECT_EQ(FormatoMiles(c.x), c.miles) << c.x;
    }
    EXPECT_EQ(LineaMonto(RotuloPagar, 0), " A Pagar       :        ");
}

TEST(Recibos, LineaDeFechaConElMesEnPalabras) {
    EXPECT_EQ(LineaFecha(QDateTime(QDate(2026, 12, 16), QTime(4, 57, 30))),
              " Fecha :16 diciembre 2026 Hora:04:57");
}

TEST(Recibos, LineaDeItemTiene33Caracteres) {
    const LineaVenta l = linea("Arroz Grado 1 Tucapel", 1.5, 990, 1485);
    // 21 characters of description are cut down to fit, and 12.345 rounds to "12,35".
    EXPECT_EQ(LineaItem(l), " 01,50 Arroz Grado     990   1485");
    // Price 100.5 and total 1240.5 print as 100 and 1240, unlike FormatoMonto, which turns 2.5
    // into 3.
    EXPECT_EQ(LineaItem(linea("Te", 12.345, 100.5, 1240.5)), " 12,35 Te              100   1240");
    EXPECT_EQ(LineaItem(linea("Te", 12.345, 100.5, 1240.5)).size(), 33);
}

TEST(Recibos, CodigoDePagina850) {
    EXPECT_EQ(Cp850(QString::fromUtf8("ñÑáéíóúÁÉÍÓÚü¿¡°")),
              b("\xA4\xA5\xA0\x82\xA1\xA2\xA3\xB5\x90\xD6\xE0\xE9\x81\xA8\xAD\xF8"));
    // A character with no place in code page 850, such as €, becomes '?'.
    EXPECT_EQ(Cp850(QString::fromUtf8("N° $ a€")), b("N\xF8 $ a?"));
}

TEST(Recibos, CuatroFormatosConTresLineas) {
    struct Caso {
        int largo;
        QByteArray inicio;
        // Each length has its own start bytes, a count of blank lines before the receipt number,
        // and a fixed number of item slots; unused slots are filled with " \r\n" so the totals
        // always land at the same place, e.g. length 2 gives 6 blanks, then 3 items and 9 fillers
        // for 12 slots.
        int blancos, items;
    } casos[] = {{1,
                  b("\x1b"
                    "C\x11\r\n"),
                  0, 7},
                 {2,
                  b("\x1b"
                    "C\x10\r\n"),
                  6, 12},
                 {3,
                  b("\x1b"
                    "C\x10\r\n"),
                  1, 17},
                 {4,
                  b("\x1b\x02\r\n\x1b"
                    "C\x11\r\n"),
                  1, 20}};
    for (const Caso &c : casos) {
        QByteArray esperado = c.inicio;
        for (int i = 0; i < c.blancos; ++i)
            esperado += " \r\n";
        esperado += " N.Bol : 1234\r\n" + Fecha + Item1 + Item2 + Item3;
        for (int i = 3; i < c.items; ++i)
            esperado += " \r\n";
        esperado += Montos;
        const auto t = BoletaTexto(c.largo, operacion(), tres(), Momento);
        ASSERT_TRUE(t) << c.largo;
        EXPECT_EQ(t->bytes, esperado) << c.largo;
        EXPECT_EQ(t->faltantes, 0);
    }
    // Lengths outside 1 to 4 give no text at all.
    EXPECT_FALSE(BoletaTexto(0, operacion(), tres(), Momento));
    EXPECT_FALSE(BoletaTexto(5, operacion(), tres(), Momento));
}

TEST(Recibos, NueveLineasImprimenSieteConLosTotalesDeLaOperacion) {
    LineasDeVenta nueve;
    for (int i = 1; i <= 9; ++i)
        nueve.push_back(linea(QString("Prod%1").arg(i), 1, 100, 100));
    // Layout 1 has 7 slots, so the 8th and 9th lines are dropped; the totals still come from the
    // operation, not from the 900 of the lines.
    const auto t = BoletaTexto(1, operacion(), nueve, Momento);
    ASSERT_TRUE(t);
    QByteArray esperado = b("\x1b"
                            "C\x11\r\n N.Bol : 1234\r\n") +
                          Fecha;
    for (int i = 1; i <= 7; ++i)
        esperado += QString(" 01,00 Prod%1           100    100\r\n").arg(i).toLatin1();
    EXPECT_EQ(t->bytes, esperado + Montos);
}

TEST(Recibos, ProductoFaltanteSeSaltaYNoOcupaLugar) {
    LineasDeVenta l = tres();
    // The missing line is inserted between others yet leaves no gap: 3 printed items plus 4
    // fillers still make the 7 slots of layout 1.
    l.insert(l.begin() + 1, linea("Perdido", 1, 1, 1, false));
    const auto t = BoletaTexto(1, operacion(), l, Momento);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->faltantes, 1);
    EXPECT_EQ(t->bytes, b("\x1b"
                          "C\x11\r\n N.Bol : 1234\r\n") +
                            Fecha + Item1 + Item2 + Item3 + b(" \r\n \r\n \r\n \r\n") + Montos);
}

TEST(Recibos, TicketSimpleRedondeaLaCantidad) {
    const LineasDeVenta l = {linea("Queso", 1.5, 8000, 12000), linea("Pan", 2.5, 100, 250),
                             linea("Nada", 1, 1, 1, false)};
    OperacionGrabada op = operacion();
    op.total = 12250;
    op.afectoOperacion = 12000;
    // The quantity becomes a whole number, 1.5 to 2 and 2.5 to 3; there are no filler lines, and
    // the amount to pay comes before the taxable total, the reverse of BoletaTexto.
    const Texto t = TicketSimple(op, l, Momento);
    EXPECT_EQ(t.faltantes, 1);
    EXPECT_EQ(t.bytes, b("\x1b"
                         "C\x10\r\n N.Bol : 1234\r\n") +
                           Fecha +
                           b(" 2 Queso          8000  12000\r\n"
                             " 3 Pan             100    250\r\n"
                             " A Pagar       :  12.250\r\n"
                             " Total Afecto $:  12.000\r\n"
                             "\x1b"
                             "f\r\n"));
}

TEST(Recibos, BytesDeLaGaveta) {
    EXPECT_EQ(BytesGaveta(), b("\x1b\x70\x30\x30\x30\x0d\x0a"));
}

TEST(Recibos, CodigoDelTicketDeNota) {
    // UPC-A check digit: 03600029145 -> 2.
    EXPECT_EQ(CodigoTicketNota("3600029145"), "036000291452");
    // Short numbers are zero-padded to 11 digits before the check digit: odd positions give
    // 7×3=21, even positions give 5, and 26 needs 4 to reach 30.
    EXPECT_EQ(CodigoTicketNota("57"), "000000000574");
    EXPECT_EQ(CodigoTicketNota("57").size(), 12);
}

TEST(Recibos, BytesDeControlDeUnaDescripcionNoLleganALaImpresora) {
    // ESC p000 in a description would open the drawer; NUL, CR and LF would break the layout.
    QString hostil = QString::fromUtf16(u"A\x1b" u"p000\r\nB");
    // The NUL goes in after the first letter so that the string holds NUL, ESC, CR and LF
    // together.
    hostil.insert(1, QChar(u'\0'));
    const QString limpia = QStringLiteral("A  p000  B");
    // Equal lengths show that each control character turns into exactly one space, so the columns
    // do not shift.
    ASSERT_EQ(hostil.size(), limpia.size());
    for (int largo = 0; largo <= 4; ++largo) {
        auto hecho = [&](const QString &desc) {
            LineasDeVenta l = {linea(desc, 1, 100, 100)};
            // Length 0 stands for the simple ticket, and 1 to 4 for the receipt layouts.
            return largo == 0 ? TicketSimple(operacion(), l, Momento).bytes
                              : BoletaTexto(largo, operacion(), l, Momento)->bytes;
        };
        const QByteArray bytes = hecho(hostil);
        EXPECT_EQ(bytes, hecho(limpia)) << "layout " << largo;
        EXPECT_FALSE(bytes.contains("\x1bp")) << "layout " << largo;
        EXPECT_FALSE(bytes.contains('\0')) << "layout " << largo;
        // Every CR must be part of a CRLF, so no stray CR is left from the description.
        EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n")) << "layout " << largo;
    }
}
