#pragma once
// A shop for the operation tests: cash box CAJA1 (number 1) of computer PC1 using printer
// IMPRESORA1 (counter at 57), products 0001 (taxable, 1000), 0002 (exempt, 400) and
// 0003 (taxable, by the kilo, 2000) with 10 in stock, a logged-in cashier and a fiscal
// printer emulated on COM1.

#include "core/Iniciolb.h"
#include "tests/support/Fixtures.h"

#include <QJsonObject>
#include <memory>

class TiendaOperacion : public BaseFresca {
protected:
    void SetUp() override;
    void TearDown() override;
    // The shop's cash boxes, printer counter and products, in the database `dm` has open.
    void Poblar();

    // One scratch line of this cash box in sale 1..3.
    void linea(int venta, const char *codigo, double cantidad, double precio,
               const QString &caja = "CAJA1");
    double stock(const char *codigo);
    int contar(const QString &sql, const QVector<QVariant> &p = {});
    double sumaCaja(); // the journal's moves of the drawers
    QJsonObject memoriaFiscal();
    void fallasFiscales(const QString &texto);

    std::unique_ptr<TInicio> inicio;
};
