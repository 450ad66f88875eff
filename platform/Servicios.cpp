#include "platform/Servicios.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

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

// What the engine's backup or restore reported line by line: the rows it wrote per table, and
// whether it reached its last step. Some failures (a backup file that ends early) leave no
// error in the status vector, only the engine's lines, so both are read.
class Informe {
public:
    explicit Informe(bool respaldo) : respaldo_(respaldo) {}
    void linea(const QString &texto) {
        for (QString l : texto.split('\n')) {
            l = l.trimmed();
            if (l.startsWith(QLatin1String("gbak:")))
                l = l.mid(5).trimmed();
            if (l.isEmpty())
                continue;
            ultimas_ << l;
            if (ultimas_.size() > 4)
                ultimas_.removeFirst();
            static const QRegularExpression tabla(QStringLiteral("^writing data for table (\\S+)"));
            static const QRegularExpression filas(QStringLiteral("^(\\d+) records written"));
            if (const auto m = tabla.match(l); m.hasMatch()) {
                tabla_ = m.captured(1);
                cuentas_[tabla_] = 0;
            } else if (const auto m = filas.match(l); m.hasMatch() && !tabla_.isEmpty()) {
                cuentas_[tabla_] = m.captured(1).toLongLong();
            } else if (l.startsWith(QLatin1String("ERROR:"))) {
                error_ = true;
            } else if (l.startsWith(respaldo_
                                        ? QLatin1String("closing file, committing, and finishing")
                                        : QLatin1String("finishing, closing, and going home"))) {
                terminado_ = true;
            }
        }
    }
    // Throws when the engine did not say it finished, or said it failed.
    void revisar() const {
        if (terminado_ && !error_)
            return;
        throw Error(
            QStringLiteral("%1 no terminó: %2")
                .arg(respaldo_ ? QStringLiteral("El respaldo") : QStringLiteral("La restauración"),
                     ultimas_.join(QStringLiteral(" / "))),
            respaldo_ ? isc_gbak_write_error : isc_gbak_read_error);
    }
    const Cuentas &cuentas() const { return cuentas_; }

private:
    bool respaldo_;
    bool terminado_ = false, error_ = false;
    QString tabla_;
    Cuentas cuentas_;
    QStringList ultimas_;
};

// Runs one action of the embedded service manager to its end, reading every line it reports.
// Only lines are asked for, never the service's stdin: a prompt of the engine then reads an
// end of input and the action fails at once instead of waiting.
void ejecutarServicio(const ParametrosConexion &p, Bloque &accion, Informe &informe) {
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
    // An empty line ends the report only when the engine says nothing follows: while it
    // builds indexes it can answer an empty line marked "not ready", and a loaded machine
    // used to stop reading there and call a good restore unfinished. Each wait is capped at
    // a second so the loop never spins.
    const unsigned char espera[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
    const unsigned char pedido[] = {isc_info_svc_line};
    std::vector<unsigned char> respuesta(16384);
    QByteArray partida;
    for (;;) {
        Estado q;
        svc->query(&q, sizeof espera, espera, sizeof pedido, pedido, respuesta.size(),
                   respuesta.data());
        q.revisar();
        const unsigned char *r = respuesta.data();
        if (r[0] != isc_info_svc_line)
            break;
        const int largo = isc_portable_integer(r + 1, 2);
        if (largo < 0 || largo > int(respuesta.size()) - 4)
            break;
        const unsigned char sigue = r[3 + largo];
        // Cut off by the timeout: the rest of the line comes with the next answer.
        if (sigue == isc_info_svc_timeout) {
            partida.append(reinterpret_cast<const char *>(r + 3), largo);
            continue;
        }
        if (largo == 0) {
            if (sigue == isc_info_data_not_ready)
                continue;
            break;
        }
        partida.append(reinterpret_cast<const char *>(r + 3), largo);
        informe.linea(QString::fromUtf8(partida));
        partida.clear();
    }
    informe.linea(QString::fromUtf8(partida));
    informe.revisar();
}

QString gbak() {
    QString g = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (g.isEmpty())
        throw Error(QStringLiteral("No se encuentra el programa gbak de Firebird."));
    return g;
}

// The client gbak against a server: user and password reach it through its environment. It
// reads no input and has no terminal (its own session), so its prompt for a next volume
// fails instead of waiting.
void ejecutarGbak(const ParametrosConexion &p, const QStringList &args, Informe &informe) {
    const QString programa = gbak();
    if (observador)
        observador(programa, args);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), p.usuario);
    env.insert(QStringLiteral("ISC_PASSWORD"), p.clave);
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setChildProcessModifier([] { ::setsid(); });
    proc.start(programa, args);
    if (!proc.waitForStarted())
        throw Error(QStringLiteral("No se pudo iniciar gbak: %1").arg(proc.errorString()));
    proc.waitForFinished(-1);
    const QString salida = QString::fromLocal8Bit(proc.readAll());
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        throw Error(QStringLiteral("gbak terminó con error: %1").arg(salida.trimmed().right(600)));
    informe.linea(salida);
    informe.revisar();
}

} // namespace

Cuentas Respaldar(const ParametrosConexion &p, const QString &archivo) {
    Informe informe(true);
    if (!embebida(p)) {
        ejecutarGbak(p, {QStringLiteral("-b"), QStringLiteral("-v"), p.baseDatos, archivo},
                     informe);
        return informe.cuentas();
    }
    Bloque accion(IXpbBuilder::SPB_START);
    accion.etiqueta(isc_action_svc_backup)
        .texto(isc_spb_dbname, p.baseDatos)
        .texto(isc_spb_bkp_file, archivo)
        .etiqueta(isc_spb_verbose);
    ejecutarServicio(p, accion, informe);
    return informe.cuentas();
}

void Restaurar(const QString &archivo, const ParametrosConexion &destino, bool reemplazar,
               bool prueba) {
    Informe informe(false);
    if (!embebida(destino)) {
        QStringList args{reemplazar ? QStringLiteral("-rep") : QStringLiteral("-c"),
                         QStringLiteral("-v")};
        if (prueba)
            args << QStringLiteral("-i");
        ejecutarGbak(destino, args << archivo << destino.baseDatos, informe);
        return;
    }
    Bloque accion(IXpbBuilder::SPB_START);
    accion.etiqueta(isc_action_svc_restore)
        .texto(isc_spb_bkp_file, archivo)
        .texto(isc_spb_dbname, destino.baseDatos)
        .entero(isc_spb_options, (reemplazar ? isc_spb_res_replace : isc_spb_res_create) |
                                     (prueba ? isc_spb_res_deactivate_idx : 0))
        .etiqueta(isc_spb_verbose);
    ejecutarServicio(destino, accion, informe);
}

void fijarObservadorProcesos(ObservadorProceso o) {
    observador = std::move(o);
}

} // namespace bd
