/*
 * Checks the credit rules: whether a client may buy on receipt or passbook credit given its limits
 * and debts, whether a typed part-credit amount is acceptable, how a debt payment splits across
 * receipt and passbook balances, and what a passbook is worth. Each test runs a table of cases
 * through one function and compares the result, so a new rule goes in as a new row. Messages are
 * compared as whole strings, so any change to their wording, spacing or punctuation must be made
 * here too.
 */
#include "sale_room/ReglasCredito.h"

#include <gtest/gtest.h>

using namespace ReglasCredito;

TEST(ReglasCredito, LimitesDelCliente) {
    const QString Sobregiro2001 = QStringLiteral("Cliente se sobregira en  $ 2001 .");
    const QString YaEndeudadoLib = QString::fromUtf8(
        "Crédito Libreta no permitido.Cliente ya se encuentra endeudado sobre el Máximo permitido");
    const QString PasaLib =
        QString::fromUtf8("Crédito Libreta no permitido.Cliente se pasaría del Máximo permitido.");
    const QString YaEndeudadoBol = QString::fromUtf8(
        "Crédito Boleta no permitido.Cliente ya se encuentra endeudado sobre el Máximo permitido.");
    const QString NoBol = QString::fromUtf8("Cliente no está habilitado para crédito boleta.");
    const QString NoLib = QString::fromUtf8("Cliente no está habilitado para crédito libreta.");
    const QString CerradoBol = QString::fromUtf8("Cliente tiene crédito boleta cerrado.");
    const QString CerradoLib = QString::fromUtf8("Cliente tiene crédito libreta cerrado.");
    // Rows with kind 0 expect the Boleta messages and rows with kind 1 the Libreta ones. The
    // overdraft rows show the margin: with a maximum of 5000 and a debt of 1000, a total of 6000
    // passes, while 6001 brings the debt to 7001 and reports the 2001 above the maximum.
    struct {
        int kind, tipo, estado;
        double maxB, maxL, deudaB, deudaL, total;
        bool devolucion;
        QString mensaje; // empty: accepted
    } casos[] = {
        {0, 0, 0, 5000, 0, 1000, 0, 6000, false, ""},
        {0, 0, 0, 5000, 0, 1000, 0, 6001, false, Sobregiro2001},
        {0, 0, 0, 5000, 0, 5000, 0, 1, false, YaEndeudadoBol},
        {0, 0, 0, 0, 0, 0, 0, 1, false, YaEndeudadoBol}, // a maximum of 0 refuses all
        {1, 1, 1, 0, 5000, 0, 5000, 1, false, YaEndeudadoLib},
        {1, 1, 1, 0, 5000, 0, 1000, 6000, false, ""},
        {1, 1, 1, 0, 5000, 0, 1000, 6001, false, PasaLib},
        {2, 0, 0, 5000, 0, 1000, 0, 9000, false, ""}, // part cash: the part is checked later
        {0, 2, 2, 5000, 5000, 0, 0, 100, false, ""},
        {1, 2, 2, 5000, 5000, 0, 0, 100, false, ""},
        {0, 3, 3, 5000, 5000, 0, 0, 100, false, NoBol},
        {1, 3, 3, 5000, 5000, 0, 0, 100, false, NoLib},
        {0, 0, 3, 5000, 0, 0, 0, 100, false, CerradoBol},
        {1, 1, 0, 0, 5000, 0, 0, 100, false, CerradoLib},
        {0, 1, 1, 0, 5000, 0, 0, 100, false, NoBol},
        // A return lowers the debt: no limit, but the kind and the state still count.
        {0, 0, 0, 5000, 0, 5000, 0, 9000, true, ""},
        {1, 1, 1, 0, 5000, 0, 5000, 9000, true, ""},
        {1, 0, 0, 5000, 0, 0, 0, 100, true, NoLib},
        {0, 0, 3, 5000, 0, 0, 0, 100, true, CerradoBol},
    };
    for (const auto &c : casos) {
        const auto m = RevisarCliente(c.kind, Cliente{c.tipo, c.estado, c.maxB, c.maxL},
                                      Deudas{c.deudaB, c.deudaL}, c.total, c.devolucion);
        // value_or turns a missing message into an empty string, so accepted rows compare against
        // their empty mensaje; the streamed fields name the failing row.
        EXPECT_EQ(m.value_or(QString()), c.mensaje)
            << c.kind << " " << c.tipo << "/" << c.estado << " " << c.total;
    }
}

TEST(ReglasCredito, ParteACredito) {
    // The sale total is 3000 in every call below, so 3001 is over the sale total, and the
    // overdraft margin is exercised through the debt column.
    const Cliente c{0, 0, 5000, 0};
    struct {
        const char *texto;
        double deuda;
        QString mensaje;
    } casos[] = {
        {"3000", 0, ""},
        {"3000", 4000, ""}, // 7000 <= 5000 + 2000
        {"3000", 4001, QStringLiteral("Cliente se sobregira en  $ 2001 .")},
        {"0", 0, QString::fromUtf8("Debe ingresar una cantidad válida mayor a 0.")},
        {"-5", 0, QString::fromUtf8("Debe ingresar una cantidad válida mayor a 0.")},
        {"3001", 0, QString::fromUtf8("Debe ingresar una cantidad menor al total de la venta")},
        {"abc", 0, QString::fromUtf8("Debe ingresar una cantidad válida.")},
        {"12.5", 0, QString::fromUtf8("Debe ingresar una cantidad válida.")},
        {"", 0, QString::fromUtf8("Debe ingresar una cantidad válida.")},
    };
    // Text that is not a number, a fraction and an empty text all get the same validity message;
    // zero and negatives get the greater-than-zero one.
    for (const auto &k : casos)
        EXPECT_EQ(RevisarParte(k.texto, 3000, c, Deudas{k.deuda, 0}).value_or(QString()), k.mensaje)
            << k.texto;
}

TEST(ReglasCredito, PagoDeDeuda) {
    // Each row gives the amount paid, the current receipt and passbook debts (b, l), the totals
    // the amount is checked against (bt, lt), and the expected balances, passbook flag and cash
    // code. For example, BolLib paying 4000 of 3000 + 2000 leaves 1000 on the receipt.
    struct {
        TipoDeuda tipo;
        double monto, b, l, bt, lt;
        double nuevaB, nuevaL;
        bool borra;
        int codigo;
    } casos[] = {
        // Part of a passbook of 10 000: the rest becomes receipt debt.
        {TipoDeuda::Libreta, 4000, 0, 10000, 0, 10000, 6000, 0, true, 16},
        {TipoDeuda::Libreta, 10000, 500, 10000, 500, 10000, 500, 0, true, 16},
        // Stored passbook debt below its value (current prices): never below 0.
        {TipoDeuda::Libreta, 12000, 0, 10000, 0, 12000, 0, 0, true, 16},
        {TipoDeuda::BolLib, 4000, 3000, 2000, 3000, 2000, 1000, 0, true, 15},
        {TipoDeuda::BolLib, 5000, 3000, 2000, 3000, 2000, 0, 0, true, 15},
        {TipoDeuda::BolLib, 1000, 3000, 0, 3000, 0, 2000, 0, false, 15},
        {TipoDeuda::Boleta, 1000, 3000, 700, 3000, 700, 2000, 700, false, 15},
        {TipoDeuda::Boleta, 3000, 3000, 0, 3000, 0, 0, 0, false, 15},
        // Halves go to the even peso.
        {TipoDeuda::Boleta, 0.5, 3000, 0, 3000, 0, 3000, 0, false, 15},
        {TipoDeuda::Boleta, 1.5, 3000, 0, 3000, 0, 2998, 0, false, 15},
    };
    for (const auto &c : casos) {
        // MontoValido is asserted first so that Calcular is traced only with amounts the rules
        // accept; a failing ASSERT ends the whole test.
        ASSERT_TRUE(MontoValido(c.tipo, c.monto, c.bt, c.lt)) << c.monto;
        const Pago p = Calcular(c.tipo, c.monto, c.b, c.l, c.bt, c.lt);
        EXPECT_EQ(p.boleta, c.nuevaB) << int(c.tipo) << " " << c.monto;
        EXPECT_EQ(p.libreta, c.nuevaL) << int(c.tipo) << " " << c.monto;
        EXPECT_EQ(p.borraLibreta, c.borra) << int(c.tipo) << " " << c.monto;
        EXPECT_EQ(p.codigoCaja, c.codigo);
    }
    // The rejected amounts are zero, a negative, more than the relevant total, a payment of a kind
    // whose total is 0, BolLib above 100 + 100, and no amount at all.
    struct {
        TipoDeuda tipo;
        std::optional<double> monto;
        double bt, lt;
    } rechazos[] = {{TipoDeuda::Boleta, 0, 100, 0},           {TipoDeuda::Boleta, -5, 100, 0},
                    {TipoDeuda::Boleta, 101, 100, 0},         {TipoDeuda::Boleta, 10, 0, 100},
                    {TipoDeuda::Libreta, 10, 100, 0},         {TipoDeuda::Libreta, 101, 0, 100},
                    {TipoDeuda::BolLib, 201, 100, 100},       {TipoDeuda::BolLib, 1, 0, 0},
                    {TipoDeuda::Boleta, std::nullopt, 100, 0}};
    for (const auto &r : rechazos)
        EXPECT_FALSE(MontoValido(r.tipo, r.monto, r.bt, r.lt)) << int(r.tipo);
    // The wording depends on the moment: at Ingreso the amount must be less than the debt, at
    // Pagar less than or equal to it.
    EXPECT_EQ(MensajeMonto(TipoDeuda::BolLib, Momento::Ingreso),
              "Debe ingresar un monto mayor a 0 y menor a la Deuda Bol./Lib.");
    EXPECT_EQ(MensajeMonto(TipoDeuda::BolLib, Momento::Pagar),
              "Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Bol./Lib.");
    EXPECT_EQ(MensajeMonto(TipoDeuda::Libreta, Momento::Grabar),
              "De ingresar un monto mayor a 0 y menor o igual a la Deuda Libreta.");
}

// With false the stored amounts are summed. With true, a line with a current price is revalued at
// quantity times that price, so 2 × 1000 and -1 × 450 replace 1800 and -400; the line without a
// price and the event share keep what was owed.
TEST(ReglasCredito, ValorDeLaLibreta) {
    const std::vector<LineaLibreta> lineas = {
        {"0001", 2, 1800, 1000.0},      // priced today at 1000
        {"0009", 1, 700, std::nullopt}, // product gone: what was owed
        {"8010", 1, 333.33, 1.0},       // an event share: what was owed
        {"0002", -1, -400, 450.0},      // a return
    };
    EXPECT_DOUBLE_EQ(ValorLibreta(lineas, false), 1800 + 700 + 333.33 - 400);
    EXPECT_DOUBLE_EQ(ValorLibreta(lineas, true), 2000 + 700 + 333.33 - 450);
}
