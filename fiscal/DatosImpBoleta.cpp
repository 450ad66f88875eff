/*
 * Reads and writes the single IMPBOLETA row by walking one table of (edit name, column) pairs in a
 * fixed order, so the select's column list, the row's indexes and the update's parameters all line
 * up. Cargar trims each value and turns a null into an empty text. Grabar converts every position
 * field through ImpresionFact::Posicion before touching the table, then updates, and inserts when
 * no row was changed.
 */
#include "fiscal/DatosImpBoleta.h"

#include "fiscal/ImpresionFact.h"
#include "platform/BaseDatos.h"

#include <QStringList>

#include <iterator>
#include <utility>

namespace DatosImpBoleta {

namespace {

// Edit name and IMPBOLETA column of every field; the last three are texts.
const std::pair<const char *, const char *> Campos[] = {
    {"NroDocH", "NROBOLETAH"},     {"NroDocV", "NROBOLETAV"},  {"FechaH", "FECHAH"},
    {"FechaV", "FECHAV"},          {"HoraH", "HORAH"},         {"HoraV", "HORAV"},
    {"PagarH", "PAGARH"},          {"PagarV", "PAGARV"},       {"DineroH", "DINEROH"},
    {"DineroV", "DINEROV"},        {"AfectoH", "AFECTOH"},     {"AfectoV", "AFECTOV"},
    {"VueltoH", "VUELTOH"},        {"VueltoV", "VUELTOV"},     {"CajeroH", "CAJEROH"},
    {"CajeroV", "CAJEROV"},        {"OperacionH", "OPERACIONH"}, {"OperacionV", "OPERACIONV"},
    {"PosProd", "POSPRODH"},       {"DistProd", "DISPRODH"},   {"CantidadH", "CANTIDADH"},
    {"DescripcionH", "DESCRIPCIONH"}, {"PrecioH", "PRECIOH"},  {"SubtotalH", "SUBTOTALH"},
    {"Tamano", "TAMANO"},          {"Fuente", "FUENTE"},       {"Maximo", "MAXITEM"},
};
constexpr int Textos = 3;

// Columns in Campos order, "NROBOLETAH, NROBOLETAV, FECHAH, ...", shared by the select and the
// insert so that index i is field i in both.
QString columnas() {
    QStringList c;
    for (const auto &[edit, col] : Campos)
        c << QString::fromLatin1(col);
    return c.join(QStringLiteral(", "));
}

} // namespace

Valores Cargar(bd::Transaccion &t) {
    Valores v;
    const auto fila = t.primera("select first 1 " + columnas() + " from IMPBOLETA");
    if (!fila)
        return v;
    // Index i follows Campos, which is also the order of the selected columns.
    int i = 0;
    for (const auto &[edit, col] : Campos) {
        const QVariant &x = (*fila)[i++];
        v.insert(QString::fromLatin1(edit), x.isNull() ? QString() : x.toString().trimmed());
    }
    return v;
}

void Grabar(bd::Transaccion &t, const Valores &v) {
    QVector<QVariant> p;
    QStringList asignaciones;
    const int n = int(std::size(Campos));
    for (int i = 0; i < n; ++i) {
        const QString edit = QString::fromLatin1(Campos[i].first);
        asignaciones << QString::fromLatin1(Campos[i].second) + QStringLiteral(" = ?");
        // With 27 fields and Textos = 3, indexes 0 to 23 are converted as positions and 24 to 26
        // (Tamano, Fuente, Maximo) pass as typed.
        if (i < n - Textos)
            p << ImpresionFact::Posicion(v.value(edit)).value(); // a bad one throws: nothing is written
        else
            p << v.value(edit);
    }
    // A result of 0 means no row was matched, so the same parameters, in the same order, are
    // inserted as the first row.
    if (t.ejecutar("update IMPBOLETA set " + asignaciones.join(QStringLiteral(", ")), p) == 0)
        t.ejecutar("insert into IMPBOLETA (" + columnas() + ") values (" +
                       QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + ")",
                   p);
}

} // namespace DatosImpBoleta
