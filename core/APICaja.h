#pragma once
// Cash boxes: the entity and the routines that read and change them through the database's
// cash procedures.

#include <QString>

#include <memory>
#include <vector>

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
// Records one cash movement. Returns false (and leaves no trace) when it fails, so the caller
// can tell the operator.
bool RegistraAjusteCaja(const QString &fecha, const QString &hora, int codOperacion,
                        double saldo, const QString &responsable, const QString &causa,
                        const QString &usuario, double iniCaja, double finCaja, int caja);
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
