/*
 * Wraps the database's cash-box procedures and CAJAS queries for the rest of the program, all
 * through the global MainDataModule. Writes go through Guardar, and lookups through Leer after
 * committing the default transaction. RegistraAjusteCaja has a core form that runs in the caller's
 * transaction; its two wrappers open their own transaction and turn exceptions into false.
 * CargaCajaDelPC stores the lookup result in the current settings.
 */
#include "core/APICaja.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Tipos.h"
#include "platform/Equipo.h"

namespace APICaja {

double ObtenerSaldoCaja(int caja) {
    return MainDataModule->Guardar([&](bd::Transaccion &t) {
        bd::Fila f = t.procedimiento("OBTENERSALDOCAJA", {{"CAJA", caja}});
        // A null balance from the procedure is reported as 0.0.
        return f[0].isNull() ? 0.0 : f[0].toDouble();
    });
}

QString RegistraCaja(const QString &nombrePC) {
    return MainDataModule->Guardar([&](bd::Transaccion &t) {
        bd::Fila f = t.procedimiento("REGISTRACAJA", {{"NOMBREPC", nombrePC}});
        return f["NCAJA"].toString();
    });
}

void RegistraAjusteCaja(bd::Transaccion &t, const QDate &fecha, const QDateTime &hora,
                        int codOperacion, double saldo, const QString &responsable,
                        const QString &causa, const QString &usuario, int caja) {
    // Money in or out and debt payments are positive amounts; a sale's own rows may be negative.
    using C = CodigoCaja;
    // Only these four codes require a positive amount. Any other code also accepts a negative one.
    const bool positivo = Es(codOperacion, C::Salida, C::Entrada, C::PagoBoleta, C::PagoLibreta);
    ExigirValor(saldo, Numero::Clase::Decimal,
                positivo ? Numero::Signo::SoloPositivo : Numero::Signo::ConNegativo,
                QStringLiteral("el monto"), !positivo);
    // These checks run before the procedure call, so a rejected value never reaches the database.
    ExigirTexto(responsable, QStringLiteral("Responsable"));
    ExigirTexto(causa, QStringLiteral("Causa"));
    ExigirTexto(usuario, QStringLiteral("Usuario"));
    // An invalid date or time goes as null: the procedure then takes the other one.
    auto valor = [](const auto &x) { return x.isValid() ? QVariant(x) : QVariant(); };
    t.procedimiento("AJUSTECAJA", {{"FECHA", valor(fecha)},
                                   {"HORA", valor(hora)},
                                   {"CODOPERACION", codOperacion},
                                   {"SALDO", saldo},
                                   {"RESPONSABLE", responsable},
                                   {"CAUSA", causa},
                                   {"USUARIO", usuario},
                                   {"CAJA", caja}});
}

bool RegistraAjusteCaja(const QDate &fecha, const QDateTime &hora, int codOperacion, double saldo,
                        const QString &responsable, const QString &causa, const QString &usuario,
                        int caja) {
    // Any exception, not only a database error, becomes false.
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            RegistraAjusteCaja(t, fecha, hora, codOperacion, saldo, responsable, causa, usuario,
                               caja);
        });
        return true;
    } catch (...) {
        return false;
    }
}

bool RegistraAjusteCajaAhora(int codOperacion, double saldo, const QString &responsable,
                             const QString &causa, const QString &usuario, int caja,
                             QString *falla) {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            // Date and time are both taken from one database instant, read inside the same
            // transaction that writes the row, so they always agree.
            const QDateTime ahora = AhoraBase(t);
            RegistraAjusteCaja(t, ahora.date(), ahora, codOperacion, saldo, responsable, causa,
                               usuario, caja);
        });
        return true;
    } catch (const std::exception &e) {
        if (falla)
            *falla = MensajeFalla(e);
        return false;
    } catch (...) {
        return false;
    }
}

ListaCajas ObtenerListaCajas() {
    ListaCajas lista;
    try {
        // Starts afresh so the list reflects what other tills committed.
        MainDataModule->DefaultTrans.commit();
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            // This view names the id column CAJA, while the CAJAS lookups below read CAJA_ID.
            for (const bd::Fila &f : t.consultar("select * from ObtenerInfoCaja")) {
                auto c = std::make_unique<TEntidadCaja>();
                c->IdCaja = f["CAJA"].toInt();
                c->Nombre = f["NOMBRE"].toString();
                c->NombrePC = f["NOMBREPC"].toString();
                lista.push_back(std::move(c));
            }
        });
    } catch (...) {
        // Rows pushed before a failure are dropped, so a partial list is never returned.
        lista.clear();
    }
    return lista;
}

namespace {
// Shared by both lookups. The SQL must select CAJA_ID, NOMBRE and NOMBREPC with one parameter.
std::unique_ptr<TEntidadCaja> buscar(const QString &sql, const QString &valor) {
    try {
        // Work pending in the default transaction is committed first, as always; the read
        // itself writes nothing.
        MainDataModule->DefaultTrans.commit();
        return MainDataModule->Leer([&](bd::Transaccion &t) {
            auto c = std::make_unique<TEntidadCaja>();
            // With no matching row the object keeps its defaults: IdCaja 0 and empty names.
            if (auto f = t.primera(sql, {valor})) {
                c->IdCaja = (*f)["CAJA_ID"].toInt();
                c->Nombre = (*f)["NOMBRE"].toString();
                c->NombrePC = (*f)["NOMBREPC"].toString();
            }
            return c;
        });
    } catch (...) {
        return nullptr;
    }
}
} // namespace

std::unique_ptr<TEntidadCaja> ObtenerCajaPorNombrePC(const QString &nombrePC) {
    // When several boxes share a computer name, "first 1 … order by CAJA_ID" returns the lowest
    // id.
    return buscar("select first 1 CAJA_ID, NOMBRE, NOMBREPC from CAJAS where NOMBREPC = ? "
                  "order by CAJA_ID",
                  nombrePC);
}

std::unique_ptr<TEntidadCaja> ObtenerCajaPorNombre(const QString &nombreCaja) {
    return buscar("select first 1 CAJA_ID, NOMBRE, NOMBREPC from CAJAS where NOMBRE = ? "
                  "order by CAJA_ID",
                  nombreCaja);
}

void LeeNombrePC() { Ajustes::Actual().caja.NombrePC = Equipo::Nombre(); }

void CargaCajaDelPC() {
    // The name is upper-cased, matching how RegistraCaja is called at start-up.
    auto c = ObtenerCajaPorNombrePC(Ajustes::Actual().caja.NombrePC.toUpper());
    if (!c)
        return;
    Ajustes::Actual().caja.NombreCaja = c->Nombre;
    Ajustes::Actual().caja.NumeroCaja = c->IdCaja;
}

} // namespace APICaja
