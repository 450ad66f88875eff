// Every number field of the screens carries the one number validator: it lets through every
// character a number is written with, the decimal comma as well as the point, and the reader
// of the field's kind then reads the text or refuses it (with the field's message); no typed
// comma or point is dropped. The fields that never took a letter go on dropping one; the
// others take it, and their reader refuses it.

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
#include "platform/ValidadorNumero.h"
#include "sale_room/AjusteCaja.h"
#include "sale_room/CambiaBoleta.h"
#include "sale_room/CancelaCredCli.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/MantGuias.h"
#include "sale_room/NotaVenta.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/Opventa.h"
#include "sale_room/Puntaje.h"
#include "sale_room/VentaCredito.h"
#include "tests/support/Fixtures.h"

#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using Numero::Clase;
using Numero::Signo;
using Numero::Teclas;

namespace {

// The kinds of number field: whole pesos, quantities (three decimals), decimals (six), and
// sale-note numbers (read as the note's ticket is).
enum Tipo { Pesos, Cantidad, Decimal, Nota, Tipos };

std::optional<double> leer(Tipo tipo, const QString &texto) {
    if (tipo == Nota) {
        const auto n = NotasVenta::Numero(texto);
        return n ? std::optional<double>(*n) : std::nullopt;
    }
    const Clase clases[] = {Clase::Pesos, Clase::Cantidad, Clase::Decimal};
    return Numero::Leer(texto, clases[tipo]);
}

struct Tecleado {
    const char *teclas;
    const char *cifras;               // what a field that takes no letter holds after the keys
    std::optional<double> por[Tipos]; // what the reader of each kind makes of that text
};

// A field that takes letters holds the keys as typed; where they carry a letter, no reader
// reads them.
const std::nullopt_t No = std::nullopt;
const Tecleado Casos[] = {
    {"5,5", "5,5", {No, 5.5, 5.5, No}},
    {"27.5", "27.5", {No, 27.5, 27.5, No}},
    {"27,77", "27,77", {No, 27.77, 27.77, No}},
    {"0,250", "0,250", {No, 0.25, 0.25, No}},
    {"1,2345", "1,2345", {No, No, 1.2345, No}},
    {"1a2", "12", {12, 12, 12, 12}},
    {"abc", "", {No, No, No, No}},
    {"3000", "3000", {3000, 3000, 3000, 3000}},
    {"-3", "-3", {No, No, No, No}},
    {"1,2,3", "1,2,3", {No, No, No, No}},
    {"1234567", "1234567", {1234567, No, 1234567, 1234567}},
    {"1234567890", "1234567890", {No, No, No, 1234567890}},
};

struct Campo {
    const char *pantalla;
    const char *campo;
    Tipo tipo;
    Teclas teclas = Teclas::Texto;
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

template <typename T> std::function<QWidget *()> crear() {
    return [] { return new T; };
}

} // namespace

TEST_F(CamposNumero, CadaCampoTomaLoQueLeeSuLector) {
    // Each screen as it is created; a dialog that needs its caller is made inside it.
    const std::pair<const char *, std::function<QWidget *()>> pantallas[] = {
        {"TIngresoAjuStock", crear<TIngresoAjuStock>()},
        {"TEntregaVuelto", crear<TEntregaVuelto>()},
        {"TAjusteCaja", crear<TAjusteCaja>()},
        {"TCancelaCredCli", crear<TCancelaCredCli>()},
        {"TVentaCredito", crear<TVentaCredito>()},
        {"TOprVenta", crear<TOprVenta>()},
        {"TForm_Puntaje", [] { return new TForm_Puntaje(0, false); }},
        {"TForm_NotaVenta", [] { return new TForm_NotaVenta({}, QString()); }},
        {"TForm_CambiaBoleta", crear<TForm_CambiaBoleta>()},
        {"TMantGuias", crear<TMantGuias>()},
        {"TFormPar", crear<TFormPar>()},
        {"TOperacionCompra", crear<TOperacionCompra>()},
        {"TIngresoProductosCompra", crear<TIngresoProductosCompra>()},
        {"TIngresoStock", crear<TIngresoStock>()},
        {"TMantClientes", crear<TMantClientes>()},
        {"TMantImpuestos", crear<TMantImpuestos>()},
        {"TMantProductos", crear<TMantProductos>()},
        {"TModPrecio", crear<TModPrecio>()},
        {"TForm_ProdPromo",
         [] {
             auto *m = new TMantPromocion;
             return new TForm_ProdPromo(m, nullptr, m);
         }},
        {"TSalidaBodega", crear<TSalidaBodega>()},
        {"TFormModBoleta", crear<TFormModBoleta>()},
        {"TImpresionFact", crear<TImpresionFact>()},
        {"TForm_InformeFiscal",
         [] {
             auto *m = new TFormMenuBoletas;
             return new TForm_InformeFiscal(*m, m);
         }},
        {"TForm_Parametros", crear<TForm_Parametros>()},
    };
    const Campo campos[] = {
        {"TIngresoAjuStock", "RealSala", Cantidad, Teclas::Cifras},
        {"TIngresoAjuStock", "RealBodega", Cantidad, Teclas::Cifras},
        {"TIngresoAjuStock", "MkMargen", Decimal, Teclas::Cifras},
        {"TIngresoAjuStock", "MkCosto", Decimal},
        {"TIngresoAjuStock", "MkPrecio", Decimal},
        {"TEntregaVuelto", "Dinero", Pesos, Teclas::Cifras},
        {"TEntregaVuelto", "Credito", Pesos, Teclas::Cifras},
        {"TAjusteCaja", "Monto", Decimal},
        {"TCancelaCredCli", "TotalPagar", Pesos},
        {"TVentaCredito", "ParteCredit", Pesos},
        {"TOprVenta", "CodVendedor", Decimal},
        {"TOprVenta", "Boleta", Decimal},
        {"TOprVenta", "Descuento", Pesos},
        {"TForm_Puntaje", "Descuento", Pesos, Teclas::Cifras},
        {"TForm_NotaVenta", "NroNota", Nota, Teclas::Cifras},
        {"TForm_CambiaBoleta", "Boleta", Pesos, Teclas::Cifras},
        {"TMantGuias", "Opcion", Nota, Teclas::Cifras},
        {"TFormPar", "Dias", Pesos},
        {"TOperacionCompra", "Descuento", Decimal},
        {"TOperacionCompra", "NroFactura", Pesos},
        {"TIngresoProductosCompra", "Cantidad", Cantidad},
        {"TIngresoProductosCompra", "UxPack", Cantidad},
        {"TIngresoProductosCompra", "ASala", Cantidad},
        {"TIngresoProductosCompra", "Valor", Decimal},
        {"TIngresoProductosCompra", "Margen", Decimal},
        {"TIngresoProductosCompra", "PrecioVenta", Decimal},
        {"TIngresoProductosCompra", "Descuento", Decimal},
        {"TIngresoProductosCompra", "DescuentoTotal", Decimal},
        {"TIngresoStock", "MinSalaBodega", Cantidad},
        {"TIngresoStock", "MaxSalaBodega", Cantidad},
        {"TIngresoStock", "MinSala", Cantidad},
        {"TIngresoStock", "MaxSala", Cantidad},
        {"TMantClientes", "DeuMaxBoleta", Pesos},
        {"TMantClientes", "DeuMaxLibreta", Pesos},
        {"TMantClientes", "FechaPago1", Pesos},
        {"TMantClientes", "FechaPago2", Pesos},
        {"TMantImpuestos", "Valor", Decimal},
        {"TMantImpuestos", "MinBoleta", Pesos},
        {"TMantProductos", "Costo", Decimal},
        {"TMantProductos", "Margen", Decimal},
        {"TMantProductos", "PrecioVenta", Decimal},
        {"TModPrecio", "Costo", Decimal},
        {"TModPrecio", "Margen", Decimal},
        {"TModPrecio", "Precio", Pesos},
        {"TForm_ProdPromo", "PrecioPromo", Decimal},
        {"TForm_ProdPromo", "Cantidad", Cantidad},
        {"TSalidaBodega", "Cantidad", Cantidad},
        {"TFormModBoleta", "EdtNumero", Pesos},
        {"TFormModBoleta", "EdtMonto", Pesos},
        {"TImpresionFact", "NroDocH", Pesos},
        {"TImpresionFact", "Tamano", Pesos},
        {"TImpresionFact", "Maximo", Pesos},
        {"TForm_InformeFiscal", "MkInicio", Pesos, Teclas::CifrasSinSigno},
        {"TForm_InformeFiscal", "MkFin", Pesos, Teclas::CifrasSinSigno},
        {"TForm_Parametros", "DesMax", Decimal},
        {"TForm_Parametros", "EdDescuento", Decimal},
        {"TForm_Parametros", "EdtTicket", Pesos},
        {"TForm_Parametros", "EdtLargo", Pesos},
        {"TForm_Parametros", "EdtCopias2", Pesos, Teclas::Cifras},
    };
    for (const auto &[nombre, crear] : pantallas) {
        QWidget *d = crear();
        std::unique_ptr<QWidget> dueno(d->parentWidget() ? d->parentWidget() : d);
        // The screen's own field, not a same-named one of a dialog it holds.
        auto buscar = [d](const char *nombre) -> QLineEdit * {
            for (QLineEdit *e : d->findChildren<QLineEdit *>(QLatin1String(nombre)))
                if (e->window() == d)
                    return e;
            return nullptr;
        };
        int vistos = 0;
        for (const Campo &c : campos) {
            if (QLatin1String(c.pantalla) != QLatin1String(nombre))
                continue;
            ++vistos;
            QLineEdit *e = buscar(c.campo);
            ASSERT_NE(e, nullptr) << nombre << " " << c.campo;
            const auto *v = dynamic_cast<const Numero::Validador *>(e->validator());
            ASSERT_NE(v, nullptr) << nombre << " " << c.campo;
            EXPECT_EQ(v->teclas(), c.teclas) << nombre << " " << c.campo;
            e->setEnabled(true);
            e->setReadOnly(false);
            for (const Tecleado &t : Casos) {
                // A text longer than the field's room is the field's width, not its reader.
                if (int(std::strlen(t.teclas)) > e->maxLength())
                    continue;
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 \"%3\"").arg(nombre, c.campo, t.teclas).toStdString());
                e->clear();
                QTest::keyClicks(e, QString::fromLatin1(t.teclas));
                const bool letras = std::strcmp(t.teclas, t.cifras) != 0;
                if (c.teclas == Teclas::Cifras) {
                    EXPECT_EQ(e->text(), QString::fromLatin1(t.cifras));
                    EXPECT_EQ(leer(c.tipo, e->text()), t.por[c.tipo]);
                } else if (c.teclas == Teclas::CifrasSinSigno) {
                    // The sign is dropped; the digits left are read as the other cases show.
                    QString sinSigno = QString::fromLatin1(t.cifras);
                    sinSigno.remove(u'-').remove(u'+');
                    EXPECT_EQ(e->text(), sinSigno);
                    if (sinSigno == QLatin1String(t.cifras)) {
                        EXPECT_EQ(leer(c.tipo, e->text()), t.por[c.tipo]);
                    }
                } else {
                    EXPECT_EQ(e->text(), QString::fromLatin1(t.teclas));
                    EXPECT_EQ(leer(c.tipo, e->text()), letras ? std::nullopt : t.por[c.tipo]);
                }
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
