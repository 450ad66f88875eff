#pragma once
// The data module: the one connection TendaroDB and its transactions.

#include "platform/BaseDatos.h"
#include "platform/Numero.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>

// A short random pause that grows with the attempt, so two tills do not collide again.
void esperarAntesDeReintentar(int intento);

// What the operator is told when another till held the rows longer than the installation lets
// a screen wait.
inline const char *const BaseOcupada =
    "La base de datos está ocupada por otra caja. Intente nuevamente.";

// The message for a database error shown to the operator, the one builder every screen uses:
// a full disk with its folder and the room left, the busy message when other tills kept the
// rows, a refusal's own text (a routine's check or a procedure's guard), a text too long for
// its column in Spanish (with the column's room and the text's length), the screen's own text
// otherwise ("Problemas con la Base...").
QString MensajeErrorBase(const bd::Error &e, const QString &propio);
QString MensajeErrorBase(const bd::Error &e);

// The message for a failed save or read on a screen that keeps its own text: a full disk with
// its folder and the room left when the engine had no space, `normal` for any other error (a
// lock conflict too). Without `normal`: "Problemas con la Base...".
QString MensajeFalla(const std::exception &e, const QString &normal);
QString MensajeFalla(const std::exception &e);

// The database's date and time, read in `t`: rows dated "today" or "now" keep the order the
// tills wrote them in, whatever each till's own clock says.
QDateTime AhoraBase(bd::Transaccion &t);

// A data routine's check of a value it is given, before any SQL: NaN, infinity, more digits
// than the number reader of its kind takes, a sign it does not take, or (unless `ceroValido`)
// 0 are refused with a bd::Error::Rechazo naming `campo`.
void ExigirValor(double valor, Numero::Clase clase, Numero::Signo signo, const QString &campo,
                 bool ceroValido = true);

// A data routine's check of a free text it stores: a control character (ESC, NUL, BEL, a line
// break...) would reach a printer or a report as a command, so the text is refused with a
// bd::Error::Rechazo naming `campo`, the screens' own message for it.
void ExigirTexto(const QString &texto, const QString &campo);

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
    // Read only, read committed: the reads that write nothing. It stays open (such a
    // transaction holds nothing back) and each statement sees what other tills committed.
    bd::Transaccion LecturaTrans;

    // Seconds a save may wait in all for rows another till holds (Config.Ini [Instalacion]
    // EsperaBloqueo, read by Abrir).
    int EsperaBloqueo = 15;

    // Where TendaroDB points; set by the connection form or the stored connection.
    bd::ParametrosConexion Parametros;

    // Opens TendaroDB with `Parametros`. Errors reach the caller.
    void Abrir();

    // Recomputes one customer's debt; failures are silent (the totals stay as they were).
    void RecalculaDeuda(const QString &rut);

    // Runs `trabajo` in DefaultTrans and commits; on any error rolls back and rethrows.
    // A conflict with another till (it changed a shared row first) starts the work again after
    // a short random pause; the whole wait, lock waits included, stays within EsperaBloqueo.
    template <typename F> auto Guardar(F &&trabajo) {
        QDeadlineTimer plazo(qint64(std::max(1, EsperaBloqueo)) * 1000);
        for (int intento = 1;; ++intento) {
            try {
                if (!DefaultTrans.activa())
                    DefaultTrans.fijarTiempoBloqueo(segundosRestantes(plazo));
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
                if (!e.esConflicto())
                    throw;
                if (plazo.hasExpired() || intento >= 20)
                    throw bd::Error(QString::fromUtf8(BaseOcupada), e.gdscode(), e.sqlcode());
                esperarAntesDeReintentar(intento);
            } catch (...) {
                DefaultTrans.rollback();
                throw;
            }
        }
    }

    // Runs `trabajo` in LecturaTrans, for reads only. An error closes the transaction (the
    // next read starts another) and reaches the caller.
    template <typename F> auto Leer(F &&trabajo) {
        try {
            LecturaTrans.asegurarActiva();
            return trabajo(LecturaTrans);
        } catch (...) {
            LecturaTrans.rollback();
            throw;
        }
    }

private:
    static int segundosRestantes(const QDeadlineTimer &plazo);
};

// The program's one data module.
extern TMainDataModule *MainDataModule;

// Connection parameters from the [ConexionDB] values: an empty server means the embedded
// database file (the given path, or the data root's default).
bd::ParametrosConexion ParametrosDesde(const QString &servidor, const QString &camino,
                                       const QString &usuario, const QString &clave);
