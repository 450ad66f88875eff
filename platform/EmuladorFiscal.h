#pragma once
// A fiscal printer in files, used in place of the device. Each port is a folder
// <carpeta>/COM<n>/ (a missing folder is a port that is not available) holding:
//   memoria.json  the fiscal memory, rewritten atomically on every change;
//   papel.txt     everything printed, appended;
//   fallas.txt    injected faults, one a line, an optional count at the end ("veces"):
//                   noresponde [n]            the printer does not answer
//                   zpendiente                a Z closing is due (cleared by the Z)
//                   sinpapel                  printing commands answer RESP_NO_HAY_PAPEL
//                   pocopapel                 a receipt opens with RESP_POCO_PAPEL
//                   memorialena               fiscal memory full
//                   respuesta <op> <codigo> [n]  <op> answers <codigo> without acting
//                   error <op> [n]            <op> raises an error
//   puerto.lock   held while the port is open, so one routine at a time uses it.
// fiscal/README.md says how each printer state arises and how it clears.

#include "platform/ImpresoraFiscal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>

class EmuladorFiscal : public ImpresoraFiscal {
public:
    explicit EmuladorFiscal(const QString &carpetaFiscal);
    ~EmuladorFiscal() override;

    // Names of the files of a port folder.
    static QString CarpetaPuerto(const QString &carpetaFiscal, int puerto);
    static inline const char *const ArchivoMemoria = "memoria.json";
    static inline const char *const ArchivoPapel = "papel.txt";
    static inline const char *const ArchivoFallas = "fallas.txt";

    int abrirpuerto(int16_t puerto) override;
    int cerrarpuerto() override;
    int consultarestado() override;

    int abrirboleta(int16_t tipo, int16_t uno) override;
    int agregaritem(const QString &descripcion, int32_t cantidad, int32_t milesimas,
                    int32_t precio) override;
    int agregardevolucion(const QString &texto, int32_t monto) override;
    int agregarrecargo(const QString &texto, int32_t monto) override;
    int agregardescuento(const QString &texto, int32_t monto) override;
    int agregarpago(int16_t codigo, int32_t monto) override;
    int agregardonacion(const QString &texto, int32_t monto) override;
    int cerrarpago(int16_t cierre) override;
    int cerrarboleta() override;
    int cancelardocumento() override;

    int emitirinformex() override;
    int emitirinformez() override;
    int emitirinformezrango(int32_t desde, int32_t hasta, int16_t uno,
                            const QString &vacio) override;
    int emitirinformezfecha(const QString &desde, const QString &hasta, int16_t uno,
                            const QString &vacio) override;
    int emitirinformeztransacciones(int32_t desde, int32_t hasta, int16_t uno,
                                    const QString &vacio) override;
    int emitirinformetransacciones(const QString &desde, const QString &hasta, int16_t uno,
                                   const QString &vacio) override;

    int abrirnofiscal(int16_t tipo, int16_t cero) override;
    int imprimirlineanofiscal(const QString &texto) override;
    int cerrarnofiscal(int16_t uno) override;

    int escribircabecera(int16_t linea, const QString &texto) override;
    int escribirpie(int16_t linea, const QString &texto) override;
    int cargarimagenlogo(const QString &ruta) override;
    int ajustarreloj(int32_t segundos) override;

    int boleta() override;
    int estado() override;
    int subtotal() override;

private:
    struct Falla;
    QList<Falla> leerFallas() const;
    void grabarFallas(const QList<Falla> &f) const;
    bool hayFalla(const QString &clase, bool consumir = false) const;
    // Checks shared by every command: port open, printer answering, injected error or answer.
    // Returns -1 when the command may act.
    int antesDe(const QString &op);
    bool imprime(); // false when out of paper
    int ajustarBoleta(const char *operacion, int tipo, const QString &texto, int32_t monto);
    void cargar();
    void grabar();
    void imprimir(const QStringList &lineas);
    qint64 numerarBoleta(const QJsonObject &documento, bool anulada);
    void terminarNoFiscal();
    QDateTime ahora() const;
    int estadoActual() const;
    QJsonObject documento() const;
    // The reports that list records of the fiscal memory (the Z records or the receipts of the
    // journal): `linea` gives the printed line of a record it takes, empty for one it leaves.
    int informeLista(const char *operacion, const QString &titulo, const char *registros,
                     bool rangoValido, const std::function<QString(const QJsonObject &)> &linea);
    int escribirLineaFija(const char *operacion, const char *clave, const char *titulo,
                          int16_t linea, const QString &texto);

    QString carpetaFiscal_;
    QString carpeta_;
    int fd_ = -1;
    int estado_ = 0;
    QJsonObject mem_;
};
