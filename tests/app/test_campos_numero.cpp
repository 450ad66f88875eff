// The number fields with a typing filter let through every character a number is written
// with, the decimal comma as well as the point: the reader of the field's kind then reads the
// text or refuses it (with the field's message), and no typed comma or point is dropped.

#include "back_office/AjusteStock.h"
#include "core/Iniciolb.h"
#include "platform/Numero.h"
#include "sale_room/EntregaVuelto.h"
#include "tests/support/Fixtures.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using Numero::Clase;
using Numero::Signo;

namespace {

// The kinds of number field: whole pesos, quantities (three decimals), decimals (six).
enum Tipo { Pesos, Cantidad, Decimal, Tipos };
const Clase Clases[Tipos] = {Clase::Pesos, Clase::Cantidad, Clase::Decimal};

struct Tecleado {
    const char *teclas;
    const char *texto;                // what the field holds after the keys
    std::optional<double> por[Tipos]; // what the reader of each kind makes of it
};

const std::nullopt_t No = std::nullopt;
const Tecleado Casos[] = {
    {"5,5", "5,5", {No, 5.5, 5.5}},
    {"27.5", "27.5", {No, 27.5, 27.5}},
    {"27,77", "27,77", {No, 27.77, 27.77}},
    {"0,250", "0,250", {No, 0.25, 0.25}},
    {"1,2345", "1,2345", {No, No, 1.2345}},
    {"1a2", "12", {12, 12, 12}},
    {"3000", "3000", {3000, 3000, 3000}},
    {"-3", "-3", {No, No, No}},
    {"1,2,3", "1,2,3", {No, No, No}},
    {"1234567", "1234567", {1234567, No, 1234567}},
    {"1234567890", "1234567890", {No, No, No}},
};

struct Campo {
    const char *pantalla;
    const char *campo;
    Tipo tipo;
};

class CamposNumero : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
    }
    void TearDown() override {
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    std::unique_ptr<TInicio> inicio;
};

} // namespace

TEST_F(CamposNumero, CadaCampoTomaLoQueLeeSuLector) {
    const std::pair<const char *, std::function<QDialog *()>> pantallas[] = {
        {"TIngresoAjuStock", [] { return new TIngresoAjuStock; }},
        {"TEntregaVuelto", [] { return new TEntregaVuelto; }},
    };
    const Campo campos[] = {
        {"TIngresoAjuStock", "RealSala", Cantidad}, {"TIngresoAjuStock", "RealBodega", Cantidad},
        {"TIngresoAjuStock", "MkMargen", Decimal},  {"TEntregaVuelto", "Dinero", Pesos},
        {"TEntregaVuelto", "Credito", Pesos},
    };
    for (const auto &[nombre, crear] : pantallas) {
        std::unique_ptr<QDialog> d(crear());
        int vistos = 0;
        for (const Campo &c : campos) {
            if (QLatin1String(c.pantalla) != QLatin1String(nombre))
                continue;
            ++vistos;
            auto *e = d->findChild<QLineEdit *>(QLatin1String(c.campo));
            ASSERT_NE(e, nullptr) << nombre << " " << c.campo;
            e->setEnabled(true);
            e->setReadOnly(false);
            for (const Tecleado &t : Casos) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 \"%3\"").arg(nombre, c.campo, t.teclas).toStdString());
                e->clear();
                QTest::keyClicks(e, QString::fromLatin1(t.teclas));
                EXPECT_EQ(e->text(), QString::fromLatin1(t.texto));
                EXPECT_EQ(Numero::Leer(e->text(), Clases[c.tipo]), t.por[c.tipo]);
            }
        }
        EXPECT_GT(vistos, 0) << nombre;
    }
}

// The stock adjustment reads the comma as the screen shows it: a count of "5,5" kg over 2 kg
// books 3,5 kg, and a margin of "27,5" % over a cost of 1000 proposes 1275.
TEST_F(CamposNumero, AjusteDeStockLeeLaComa) {
    TIngresoAjuStock d;
    d.Llenar(QStringLiteral("Queso"), 2, 0, DatosBodega::Precios{1000, 20, 1200}, false);
    auto *real = d.findChild<QLineEdit *>(QStringLiteral("RealSala"));
    real->clear();
    QTest::keyClicks(real, QStringLiteral("5,5"));
    QTest::keyClick(real, Qt::Key_Return);
    EXPECT_EQ(Numero::Leer(d.findChild<QLineEdit *>(QStringLiteral("AjusteSala"))->text(),
                           Clase::Cantidad, Signo::ConNegativo),
              3.5);
    auto *margen = d.findChild<QLineEdit *>(QStringLiteral("MkMargen"));
    margen->clear();
    QTest::keyClicks(margen, QStringLiteral("27,5"));
    QTest::keyClick(margen, Qt::Key_Return);
    EXPECT_EQ(
        Numero::Leer(d.findChild<QLineEdit *>(QStringLiteral("MkPrecio"))->text(), Clase::Decimal),
        1275);
}
