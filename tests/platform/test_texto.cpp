/*
 * Tests for the Texto helpers that keep control characters out of typed text. TieneControl detects
 * them, SinControl turns each one into a blank, and ValidadorSinControl makes a QLineEdit refuse
 * any insertion holding one. Revisar builds the message for a field whose text is too long or
 * holds such characters.
 */
#include "platform/ValidadorTexto.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(Texto, CaracteresDeControl) {
    struct {
        const char16_t *texto;
        bool control;
    } casos[] = {{u"Vino Tinto", false}, {u"Ñandú ¿áé?", false}, {u"a\x1b" u"p000", true},
                 {u"a\nb", true},        {u"a\rb", true},         {u"tab\t", true},
                 {u"\x7f", true},        {u"\x85", true},         {u"a\u2028b", true},
                 {u"", false}};
    for (auto c : casos)
        EXPECT_EQ(Texto::TieneControl(QString::fromUtf16(c.texto)), c.control)
            << QString::fromUtf16(c.texto).toStdString();
    // fromUtf16 on a bare char16_t pointer stops at the first NUL, so the NUL is appended as a
    // QChar instead.
    QString nul = QStringLiteral("A");
    nul += QChar(u'\0');
    nul += QStringLiteral("B");
    EXPECT_TRUE(Texto::TieneControl(nul));
    EXPECT_EQ(Texto::SinControl(nul), "A B");
    EXPECT_EQ(Texto::SinControl(QString::fromUtf16(u"Pan\x1b" u"p000\r\n")), "Pan p000  ")
        << "each control character becomes one blank, so columns keep their width";
}

TEST(Texto, LaEdicionRechazaControlYAceptaLoDemas) {
    QLineEdit e;
    e.setValidator(new Texto::ValidadorSinControl(&e));
    e.insert(QStringLiteral("Vino"));
    e.insert(QString::fromUtf16(u" Tinto\x1b" u"p000")); // a paste with ESC is refused whole
    EXPECT_EQ(e.text(), "Vino");
    e.insert(QStringLiteral(" Tinto"));
    EXPECT_EQ(e.text(), "Vino Tinto");
}

TEST(Texto, RevisarNombraElCampo) {
    // Empty text means the field passes; 50 characters fit a limit of 50.
    EXPECT_EQ(Texto::Revisar("Descripción", QString(50, u'x'), 50), "");
    EXPECT_EQ(Texto::Revisar("Descripción", QString(80, u'x'), 50).toStdString(),
              "Descripción: caben 50 caracteres y el texto tiene 80. Acórtelo.");
    EXPECT_EQ(Texto::Revisar("Descripción", QString(50, u'ñ'), 50), "") << "characters, not bytes";
    EXPECT_EQ(Texto::Revisar("Código de Barra", QStringLiteral("78\n01"), 15).toStdString(),
              "Código de Barra: el texto tiene caracteres no permitidos. Corríjalo.");
}
