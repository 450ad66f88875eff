#include "platform/Servicios.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QProcess>
#include <QStandardPaths>

using namespace Firebird;

namespace bd {

namespace {

ObservadorProceso observador;

IMaster *maestro() {
    static IMaster *m = fb_get_master_interface();
    return m;
}

// One status per call of the service manager; its errors become bd::Error.
class Estado {
public:
    Estado() : st_(maestro()->getStatus()), w_(st_) {}
    ~Estado() { st_->dispose(); }
    CheckStatusWrapper *operator&() { return &w_; }
    void revisar() {
        if (!(w_.getState() & IStatus::STATE_ERRORS))
            return;
        char buf[2048];
        maestro()->getUtilInterface()->formatStatus(buf, sizeof buf, st_);
        throw Error(QString::fromUtf8(buf).trimmed(), static_cast<long>(st_->getErrors()[1]));
    }

private:
    IStatus *st_;
    CheckStatusWrapper w_;
};

bool embebida(const ParametrosConexion &p) {
    return !p.baseDatos.contains(':');
}

// A parameter block built through the engine's own builder.
class Bloque {
public:
    explicit Bloque(unsigned clase) {
        Estado e;
        b_ = maestro()->getUtilInterface()->getXpbBuilder(&e, clase, nullptr, 0);
        e.revisar();
    }
    ~Bloque() { b_->dispose(); }
    Bloque &etiqueta(unsigned char t) {
        Estado e;
        b_->insertTag(&e, t);
        e.revisar();
        return *this;
    }
    Bloque &texto(unsigned char t, const QString &v) {
        Estado e;
        b_->insertString(&e, t, v.toUtf8().constData());
        e.revisar();
        return *this;
    }
    Bloque &entero(unsigned char t, int v) {
        Estado e;
        b_->insertInt(&e, t, v);
        e.revisar();
        return *this;
    }
    std::vector<unsigned char> datos() {
        Estado e;
        const unsigned char *p = b_->getBuffer(&e);
        unsigned n = b_->getBufferLength(&e);
        e.revisar();
        return {p, p + n};
    }

private:
    IXpbBuilder *b_;
};

// Runs one action of the embedded service manager and waits for its end, reading its output.
void ejecutarServicio(const ParametrosConexion &p, Bloque &accion) {
    auto spb = Bloque(IXpbBuilder::SPB_ATTACH).texto(isc_spb_user_name, p.usuario).datos();
    IProvider *prov = maestro()->getDispatcher();
    Estado e;
    IService *svc = prov->attachServiceManager(&e, "service_mgr", spb.size(), spb.data());
    prov->release();
    e.revisar();
    struct Soltar {
        IService *s;
        ~Soltar() {
            Estado d;
            s->detach(&d);
        }
    } soltar{svc};
    auto inicio = accion.datos();
    Estado s;
    svc->start(&s, inicio.size(), inicio.data());
    s.revisar();
    const unsigned char pedido[] = {isc_info_svc_line};
    std::vector<unsigned char> respuesta(16384);
    for (;;) {
        Estado q;
        svc->query(&q, 0, nullptr, sizeof pedido, pedido, respuesta.size(), respuesta.data());
        q.revisar();
        const unsigned char *r = respuesta.data();
        if (r[0] != isc_info_svc_line)
            break;
        const int largo = isc_portable_integer(r + 1, 2);
        if (largo <= 0)
            break;
    }
}

QString gbak() {
    QString g = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (g.isEmpty())
        throw Error(QStringLiteral("No se encuentra el programa gbak de Firebird."));
    return g;
}

// The client gbak against a server: user and password reach it through its environment.
void ejecutarGbak(const ParametrosConexion &p, const QStringList &args) {
    const QString programa = gbak();
    if (observador)
        observador(programa, args);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), p.usuario);
    env.insert(QStringLiteral("ISC_PASSWORD"), p.clave);
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(programa, args);
    if (!proc.waitForStarted())
        throw Error(QStringLiteral("No se pudo iniciar gbak: %1").arg(proc.errorString()));
    proc.waitForFinished(-1);
    const QString salida = QString::fromLocal8Bit(proc.readAll()).trimmed();
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        throw Error(QStringLiteral("gbak terminó con error: %1").arg(salida.right(600)));
}

} // namespace

void Respaldar(const ParametrosConexion &p, const QString &archivo) {
    if (!embebida(p)) {
        ejecutarGbak(p, {QStringLiteral("-b"), p.baseDatos, archivo});
        return;
    }
    Bloque accion(IXpbBuilder::SPB_START);
    accion.etiqueta(isc_action_svc_backup)
        .texto(isc_spb_dbname, p.baseDatos)
        .texto(isc_spb_bkp_file, archivo)
        .etiqueta(isc_spb_verbose);
    ejecutarServicio(p, accion);
}

void Restaurar(const QString &archivo, const ParametrosConexion &destino, bool reemplazar,
               bool prueba) {
    if (!embebida(destino)) {
        QStringList args{reemplazar ? QStringLiteral("-rep") : QStringLiteral("-c")};
        if (prueba)
            args << QStringLiteral("-i");
        ejecutarGbak(destino, args << archivo << destino.baseDatos);
        return;
    }
    Bloque accion(IXpbBuilder::SPB_START);
    accion.etiqueta(isc_action_svc_restore)
        .texto(isc_spb_bkp_file, archivo)
        .texto(isc_spb_dbname, destino.baseDatos)
        .entero(isc_spb_options, (reemplazar ? isc_spb_res_replace : isc_spb_res_create) |
                                     (prueba ? isc_spb_res_deactivate_idx : 0))
        .etiqueta(isc_spb_verbose);
    ejecutarServicio(destino, accion);
}

void fijarObservadorProcesos(ObservadorProceso o) {
    observador = std::move(o);
}

} // namespace bd
