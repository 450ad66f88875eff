// Every number field of every screen takes what the number reader reads for its kind, with the
// decimal comma wherever it takes the point, and nothing else: the same typed keys through each
// field's own validator leave a text that the reader of its kind reads as expected.

#include "back_office/AjusteStock.h"
#include "back_office/AnalisisStock.h"
#include "back_office/Compra.h"
#include "back_office/IngresoProductosCompra.h"
#include "back_office/IngresoStock.h"
#include "back_office/MantClientes.h"
#include "back_office/MantImpuestos.h"
#include "back_office/MantPromocion.h"
#include "back_office/Mantprod.h"
#include "back_office/ModPrecio.h"
#include "back_office/ProdPromo.h"
#include "back_office/SalidaBodega.h"
#include "core/Form_Parametros.h"
#include "core/Iniciolb.h"
#include "fiscal/FormCorre.h"
#include "fiscal/Form_InformeFiscal.h"
#include "fiscal/ImpresionFact.h"
#include "fiscal/MenuBoletas.h"
#include "platform/Numero.h"
#include "sale_room/AjusteCaja.h"
#include "sale_room/CancelaCredCli.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/Puntaje.h"
#include "sale_room/VentaCredito.h"
#include "tests/support/Fixtures.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using Numero::Clase;
using Numero::Signo;

namespace {

// The kinds of number field: whole pesos, quantities (three decimals), decimals (six).
enum Tipo { PesosPos, PesosNeg, CantidadPos, DecimalPos, DecimalNeg, Tipos };
const Clase Clases[Tipos] = {Clase::Pesos, Clase::Pesos, Clase::Cantidad, Clase::Decimal,
                             Clase::Decimal};
const Signo Signos[Tipos] = {Signo::SoloPositivo, Signo::ConNegativo, Signo::SoloPositivo,
                             Signo::SoloPositivo, Signo::ConNegativo};

struct Resultado {
    const char *texto; // what the field holds after the keys
    double valor;      // what the reader of the field's kind makes of it
};
struct Tecleado {
    const char *teclas;
    Resultado por[Tipos];
};

// Keys typed into an empty field; a key the field's kind cannot take is refused.
const Tecleado Casos[] = {
    {"5,5", {{"55", 55}, {"55", 55}, {"5,5", 5.5}, {"5,5", 5.5}, {"5,5", 5.5}}},
    {"27.5", {{"275", 275}, {"275", 275}, {"27.5", 27.5}, {"27.5", 27.5}, {"27.5", 27.5}}},
    {"27,77",
     {{"2777", 2777}, {"2777", 2777}, {"27,77", 27.77}, {"27,77", 27.77}, {"27,77", 27.77}}},
    {"-3", {{"3", 3}, {"-3", -3}, {"3", 3}, {"3", 3}, {"-3", -3}}},
    {"1,2345",
     {{"12345", 12345},
      {"12345", 12345},
      {"1,234", 1.234},
      {"1,2345", 1.2345},
      {"1,2345", 1.2345}}},
    {"0.1234567",
     {{"01234567", 1234567},
      {"01234567", 1234567},
      {"0.123", 0.123},
      {"0.123456", 0.123456},
      {"0.123456", 0.123456}}},
    {"1,2.3", {{"123", 123}, {"123", 123}, {"1,23", 1.23}, {"1,23", 1.23}, {"1,23", 1.23}}},
    {"1a2e3", {{"123", 123}, {"123", 123}, {"123", 123}, {"123", 123}, {"123", 123}}},
    {"1234567890",
     {{"123456789", 123456789},
      {"123456789", 123456789},
      {"123456", 123456},
      {"123456789", 123456789},
      {"123456789", 123456789}}},
    {"3-", {{"3", 3}, {"3", 3}, {"3", 3}, {"3", 3}, {"3", 3}}},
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
    TMantPromocion promocion;
    TFormMenuBoletas menu;
    const std::pair<const char *, std::function<QDialog *()>> pantallas[] = {
        {"TIngresoAjuStock", [] { return new TIngresoAjuStock; }},
        {"TEntregaVuelto", [] { return new TEntregaVuelto; }},
        {"TVentaCredito", [] { return new TVentaCredito; }},
        {"TCancelaCredCli", [] { return new TCancelaCredCli; }},
        {"TAjusteCaja", [] { return new TAjusteCaja; }},
        {"TForm_Puntaje", [] { return new TForm_Puntaje(0, false); }},
        {"TForm_Parametros", [] { return new TForm_Parametros; }},
        {"TMantImpuestos", [] { return new TMantImpuestos; }},
        {"TModPrecio", [] { return new TModPrecio; }},
        {"TSalidaBodega", [] { return new TSalidaBodega; }},
        {"TIngresoProductosCompra", [] { return new TIngresoProductosCompra; }},
        {"TMantClientes", [] { return new TMantClientes; }},
        {"TForm_ProdPromo", [&] { return new TForm_ProdPromo(&promocion, nullptr); }},
        {"TFormPar", [] { return new TFormPar; }},
        {"TOperacionCompra", [] { return new TOperacionCompra; }},
        {"TFormModBoleta", [] { return new TFormModBoleta; }},
        {"TMantProductos", [] { return new TMantProductos; }},
        {"TIngresoStock", [] { return new TIngresoStock; }},
        {"TForm_InformeFiscal", [&] { return new TForm_InformeFiscal(menu); }},
        {"TImpresionFact", [] { return new TImpresionFact; }},
    };
    const Campo campos[] = {
        {"TIngresoAjuStock", "RealSala", CantidadPos},
        {"TIngresoAjuStock", "RealBodega", CantidadPos},
        {"TIngresoAjuStock", "MkCosto", DecimalPos},
        {"TIngresoAjuStock", "MkMargen", DecimalPos},
        {"TIngresoAjuStock", "MkPrecio", DecimalPos},
        {"TEntregaVuelto", "Dinero", PesosPos},
        {"TEntregaVuelto", "Credito", PesosPos},
        {"TVentaCredito", "ParteCredit", PesosNeg},
        {"TCancelaCredCli", "TotalPagar", DecimalNeg},
        {"TAjusteCaja", "Monto", DecimalPos},
        {"TForm_Puntaje", "Descuento", PesosPos},
        {"TForm_Parametros", "DesMax", DecimalPos},
        {"TForm_Parametros", "EdDescuento", DecimalPos},
        {"TForm_Parametros", "EdtTicket", PesosPos},
        {"TForm_Parametros", "EdtLargo", PesosPos},
        {"TMantImpuestos", "Valor", DecimalPos},
        {"TMantImpuestos", "MinBoleta", PesosPos},
        {"TModPrecio", "Costo", DecimalPos},
        {"TModPrecio", "Margen", DecimalPos},
        {"TModPrecio", "Precio", PesosPos},
        {"TSalidaBodega", "Cantidad", CantidadPos},
        {"TIngresoProductosCompra", "Cantidad", CantidadPos},
        {"TIngresoProductosCompra", "UxPack", CantidadPos},
        {"TIngresoProductosCompra", "ASala", CantidadPos},
        {"TIngresoProductosCompra", "Valor", DecimalPos},
        {"TIngresoProductosCompra", "Margen", DecimalPos},
        {"TIngresoProductosCompra", "PrecioVenta", DecimalPos},
        {"TIngresoProductosCompra", "DescuentoTotal", DecimalPos},
        {"TIngresoProductosCompra", "Descuento", DecimalNeg},
        {"TMantClientes", "DeuMaxBoleta", PesosPos},
        {"TMantClientes", "DeuMaxLibreta", PesosPos},
        {"TMantClientes", "FechaPago2", PesosPos},
        {"TForm_ProdPromo", "PrecioPromo", DecimalPos},
        {"TForm_ProdPromo", "Cantidad", CantidadPos},
        {"TFormPar", "Dias", PesosPos},
        {"TOperacionCompra", "Descuento", DecimalPos},
        {"TOperacionCompra", "NroFactura", PesosPos},
        {"TFormModBoleta", "EdtNumero", PesosPos},
        {"TFormModBoleta", "EdtMonto", PesosPos},
        {"TMantProductos", "Costo", DecimalPos},
        {"TMantProductos", "Margen", DecimalNeg},
        {"TMantProductos", "PrecioVenta", DecimalPos},
        {"TIngresoStock", "MinSalaBodega", CantidadPos},
        {"TIngresoStock", "MaxSalaBodega", CantidadPos},
        {"TIngresoStock", "MinSala", CantidadPos},
        {"TIngresoStock", "MaxSala", CantidadPos},
        {"TForm_InformeFiscal", "MkInicio", PesosPos},
        {"TForm_InformeFiscal", "MkFin", PesosPos},
        {"TImpresionFact", "CantidadH", PesosPos},
        {"TImpresionFact", "PrecioH", PesosPos},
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
                const Resultado &r = t.por[c.tipo];
                // A field narrower than the text keeps its first characters.
                const QString esperado = QString::fromLatin1(r.texto);
                EXPECT_EQ(e->text(), esperado.left(e->maxLength()));
                const auto leido = Numero::Leer(e->text(), Clases[c.tipo], Signos[c.tipo]);
                ASSERT_TRUE(leido.has_value());
                if (esperado.size() <= e->maxLength())
                    EXPECT_DOUBLE_EQ(*leido, r.valor);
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
