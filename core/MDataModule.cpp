#include "core/MDataModule.h"

#include "core/Rutas.h"

#include <QRandomGenerator>
#include <QThread>

TMainDataModule *MainDataModule = nullptr;

namespace {
bd::Transaccion::Opciones sinEspera() {
    bd::Transaccion::Opciones o;
    o.espera = false;
    return o;
}
} // namespace

TMainDataModule::TMainDataModule()
    : DefaultTrans(TendaroDB), FirstTrans(TendaroDB, sinEspera()),
      SecondTrans(TendaroDB, sinEspera()) {
    Parametros = ParametrosDesde({}, {}, {}, {});
}

TMainDataModule::~TMainDataModule() {
    DefaultTrans.rollback();
    FirstTrans.rollback();
    SecondTrans.rollback();
    TendaroDB.cerrar();
}

void TMainDataModule::Abrir() {
    DefaultTrans.rollback();
    FirstTrans.rollback();
    SecondTrans.rollback();
    TendaroDB.abrir(Parametros);
    DefaultTrans.iniciar();
}

void TMainDataModule::RecalculaDeuda(const QString &rut) {
    try {
        Guardar([&](bd::Transaccion &t) { t.procedimiento("RECALCULADEUDA", {{"RUT", rut}}); });
    } catch (...) {
    }
}

bd::ParametrosConexion ParametrosDesde(const QString &servidor, const QString &camino,
                                       const QString &usuario, const QString &clave) {
    bd::ParametrosConexion p;
    if (servidor.trimmed().isEmpty()) {
        // Embedded: the file's permissions guard it; no password is used.
        p.baseDatos = camino.trimmed().isEmpty() ? Rutas::BaseDatos() : camino.trimmed();
        p.usuario = usuario.trimmed().isEmpty() ? QStringLiteral("SYSDBA") : usuario.trimmed();
        return p;
    }
    p.baseDatos = servidor.trimmed() + ':' + camino.trimmed();
    p.usuario = usuario;
    p.clave = clave;
    return p;
}

void esperarAntesDeReintentar(int intento) {
    int tope = 5 + 5 * std::min(intento, 10);
    QThread::msleep(1 + QRandomGenerator::global()->bounded(tope));
}
