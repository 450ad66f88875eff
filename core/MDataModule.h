#pragma once
// The data module: the one connection TendaroDB and its transactions.

#include "platform/BaseDatos.h"

#include <QString>

// A short random pause that grows with the attempt, so two tills do not collide again.
void esperarAntesDeReintentar(int intento);

class TMainDataModule {
public:
    TMainDataModule();
    ~TMainDataModule();

    bd::Conexion TendaroDB;
    // Read committed, record version, wait with a lock timeout: the transaction of nearly
    // every read and save.
    bd::Transaccion DefaultTrans;
    // The second and third parallel sale keep their work apart (no wait).
    bd::Transaccion FirstTrans;
    bd::Transaccion SecondTrans;

    // Where TendaroDB points; set by the connection form or the stored connection.
    bd::ParametrosConexion Parametros;

    // Opens TendaroDB with `Parametros`. Errors reach the caller.
    void Abrir();

    // Recomputes one customer's debt; failures are silent (the totals stay as they were).
    void RecalculaDeuda(const QString &rut);

    // Runs `trabajo` in DefaultTrans and commits; on any error rolls back and rethrows.
    // A conflict with another till (it changed a shared row first) starts the work again after
    // a short random pause, a bounded number of times.
    template <typename F> auto Guardar(F &&trabajo) {
        for (int intento = 1;; ++intento) {
            try {
                DefaultTrans.asegurarActiva();
                if constexpr (std::is_void_v<decltype(trabajo(DefaultTrans))>) {
                    trabajo(DefaultTrans);
                    DefaultTrans.commit();
                    return;
                } else {
                    auto r = trabajo(DefaultTrans);
                    DefaultTrans.commit();
                    return r;
                }
            } catch (const bd::Error &e) {
                DefaultTrans.rollback();
                if (!e.esConflicto() || intento >= 20)
                    throw;
                esperarAntesDeReintentar(intento);
            } catch (...) {
                DefaultTrans.rollback();
                throw;
            }
        }
    }
};

// The program's one data module.
extern TMainDataModule *MainDataModule;

// Connection parameters from the [ConexionDB] values: an empty server means the embedded
// database file (the given path, or the data root's default).
bd::ParametrosConexion ParametrosDesde(const QString &servidor, const QString &camino,
                                       const QString &usuario, const QString &clave);
