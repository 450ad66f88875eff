#pragma once
// Cash boxes: the entity and the routines that read and change them through the database's
// cash procedures.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace bd {
class Transaccion;
}

class TEntidadCaja {
public:
    TEntidadCaja() = default;
    virtual ~TEntidadCaja() = default;
    int IdCaja = 0;
    QString Nombre;
    QString NombrePC;
};

using ListaCajas = std::vector<std::unique_ptr<TEntidadCaja>>;

namespace APICaja {

// Current balance of a cash box. Database errors reach the caller.
double ObtenerSaldoCaja(int caja);
// Binds a computer to a cash box (a new one, or the one it already has); returns its name.
QString RegistraCaja(const QString &nombrePC);
// Records one cash movement outside a sale at the given day and time: its journal row and the
// box balance moved by the amount (down for code -1, money out, whose amount is positive).
// In the caller's transaction: errors reach the caller, whose rollback takes the movement too.
void RegistraAjusteCaja(bd::Transaccion &t, const QDate &fecha, const QDateTime &hora,
                        int codOperacion, double saldo, const QString &responsable,
                        const QString &causa, const QString &usuario, int caja);
// The same in a transaction of its own. Returns false (and leaves no trace) when it fails, so
// the caller can tell the operator.
bool RegistraAjusteCaja(const QDate &fecha, const QDateTime &hora, int codOperacion, double saldo,
                        const QString &responsable, const QString &causa, const QString &usuario,
                        int caja);
// The same dated today and now by the database's clock, as the sales are, in a transaction of
// its own: the cash journal keeps the order its rows were written in. On failure `falla` (when
// given) gets the message for the operator.
bool RegistraAjusteCajaAhora(int codOperacion, double saldo, const QString &responsable,
                             const QString &causa, const QString &usuario, int caja,
                             QString *falla = nullptr);
// Every cash box; an empty list after a database error.
ListaCajas ObtenerListaCajas();
// The box of a computer or of a name; empty name and number 0 when none matches;
// nullptr after a database error.
std::unique_ptr<TEntidadCaja> ObtenerCajaPorNombrePC(const QString &nombrePC);
std::unique_ptr<TEntidadCaja> ObtenerCajaPorNombre(const QString &nombreCaja);

// Sets NombrePC from this computer's name.
void LeeNombrePC();
// Sets NombreCaja and NumeroCaja from this computer's box (unchanged after a database error).
void CargaCajaDelPC();

} // namespace APICaja
