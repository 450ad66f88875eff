#pragma once
// The fiscal printer's control: one object per exchange, with the operations the program sends
// and the two properties it reads. Every operation returns the control's answer; a fault of the
// control itself is raised as ErrorImpresoraFiscal.

#include <QString>

#include <cstdint>
#include <stdexcept>

class ErrorImpresoraFiscal : public std::runtime_error {
public:
    explicit ErrorImpresoraFiscal(const QString &texto) : std::runtime_error(texto.toStdString()) {}
};

class ImpresoraFiscal {
public:
    virtual ~ImpresoraFiscal() = default;

    // 0 = port not available; 1000 = the printer does not answer.
    virtual int abrirpuerto(int16_t puerto) = 0;
    virtual int cerrarpuerto() = 0;
    // 1000 (or negative) = no answer; otherwise a state code 1..12.
    virtual int consultarestado() = 0;

    virtual int abrirboleta(int16_t tipo, int16_t uno) = 0;
    virtual int agregaritem(const QString &descripcion, int32_t cantidad, int32_t milesimas,
                            int32_t precio) = 0;
    virtual int agregardevolucion(const QString &texto, int32_t monto) = 0;
    virtual int agregarrecargo(const QString &texto, int32_t monto) = 0;
    virtual int agregardescuento(const QString &texto, int32_t monto) = 0;
    virtual int agregarpago(int16_t codigo, int32_t monto) = 0;
    virtual int agregardonacion(const QString &texto, int32_t monto) = 0;
    virtual int cerrarpago(int16_t cierre) = 0;
    virtual int cerrarboleta() = 0;
    // Closes whatever document is open, in any phase: a fiscal receipt is closed as void (it
    // takes its number, read in `boleta`, and adds nothing to the day's sales); a non-fiscal
    // document is ended. RESP_INVALIDO_PARA_ESTADO when no document is open.
    virtual int cancelardocumento() = 0;

    virtual int emitirinformex() = 0;
    virtual int emitirinformez() = 0;
    virtual int emitirinformezrango(int32_t desde, int32_t hasta, int16_t uno,
                                    const QString &vacio) = 0;
    virtual int emitirinformezfecha(const QString &desde, const QString &hasta, int16_t uno,
                                    const QString &vacio) = 0;
    virtual int emitirinformeztransacciones(int32_t desde, int32_t hasta, int16_t uno,
                                            const QString &vacio) = 0;
    virtual int emitirinformetransacciones(const QString &desde, const QString &hasta, int16_t uno,
                                           const QString &vacio) = 0;

    virtual int abrirnofiscal(int16_t tipo, int16_t cero) = 0;
    virtual int imprimirlineanofiscal(const QString &texto) = 0;
    virtual int cerrarnofiscal(int16_t uno) = 0;

    virtual int escribircabecera(int16_t linea, const QString &texto) = 0;
    virtual int escribirpie(int16_t linea, const QString &texto) = 0;
    virtual int cargarimagenlogo(const QString &ruta) = 0;
    virtual int ajustarreloj(int32_t segundos) = 0;

    // Properties: the number of the receipt just closed, the last state, and the amount of the
    // open fiscal receipt so far (0 when none is open).
    virtual int boleta() = 0;
    virtual int estado() = 0;
    virtual int subtotal() = 0;
};
