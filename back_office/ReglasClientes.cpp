/*
 * Pure checks of the customer screen and its text cipher. Revisar walks the typed fields in the
 * order of Campo and returns the first failure, using ValidaCreditoEstado for the credit pair and
 * a caller's lookup for code uniqueness; CifradoEspejo turns bytes into letter text with a key.
 */
#include "back_office/ReglasClientes.h"

#include "platform/Numero.h"

#include <array>
#include <cstdint>

namespace ReglasClientes {

// Ninguno allows only Cerrado; Boleta refuses states that enable the passbook; Libreta refuses
// states that enable the slip. BolLib and any other kind accept every state: Boleta with HabAmbos
// is refused, BolLib with HabAmbos passes.
std::optional<QString> ValidaCreditoEstado(int tipo, int estado) {
    switch (tipo) {
    case Ninguno:
        if (estado != Cerrado)
            return QString::fromUtf8("Opción no válida. Cliente sin Crédito.");
        break;
    case Boleta:
        if (estado == HabLibreta || estado == HabAmbos)
            return QString::fromUtf8("Opción no válida. Tipo de Crédito es Boleta.");
        break;
    case Libreta:
        if (estado == HabBoleta || estado == HabAmbos)
            return QString::fromUtf8("Opción no válida. Tipo de Crédito es Libreta");
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<Falla> Revisar(const Ficha &f,
                             const std::function<bool(const QString &)> &codigoLibre) {
    auto falla = [](Campo c, const char *m) { return Falla{c, QString::fromUtf8(m)}; };
    if (f.nombre.trimmed().isEmpty())
        return falla(Campo::Nombre, "Debe ingresar el Nombre del Cliente.");
    if (f.fono.trimmed().isEmpty())
        return falla(Campo::Fono, "Debe ingresar el teléfono del cliente.");
    if (f.direccion.trimmed().isEmpty())
        return falla(Campo::Direccion, "Debe ingresar la dirección del cliente.");
    // The length limit counts the untrimmed text; codigoLibre is reached only when the earlier
    // tests pass, so an empty or 11-character code never touches the database.
    if (f.codInterno.trimmed().isEmpty() || f.codInterno.size() > 10 || !codigoLibre(f.codInterno))
        return falla(Campo::CodInterno, "Código Interno no válido o asignado a otro cliente. "
                                        "Debe ingresar nuevamente.");
    if (f.codBarra.trimmed().isEmpty() || !codigoLibre(f.codBarra))
        return falla(Campo::CodBarra, "Código de Barra no válido o asignado a otro cliente. "
                                      "Debe ingresar nuevamente.");
    if (f.tipoCredito < 0)
        return falla(Campo::TipoCredito, "Debe ingresar un tipo de crédito para el cliente.");
    if (f.estadoCredito < 0)
        return falla(Campo::EstadoCredito, "Debe ingresar un estado de crédito para el cliente.");
    if (auto m = ValidaCreditoEstado(f.tipoCredito, f.estadoCredito))
        return Falla{Campo::EstadoCredito, *m};
    // Debt limits are read as whole pesos and required above zero only for the kinds that use
    // them: a Libreta customer's boleta limit is not checked.
    auto entero = [](const QString &t) { return Numero::Leer(t, Numero::Clase::Pesos); };
    const bool conBoleta = f.tipoCredito == Boleta || f.tipoCredito == BolLib;
    const bool conLibreta = f.tipoCredito == Libreta || f.tipoCredito == BolLib;
    const auto boleta = entero(f.deuMaxBoleta), libreta = entero(f.deuMaxLibreta);
    if (conBoleta && (!boleta || *boleta <= 0))
        return falla(Campo::DeuMaxBoleta,
                     "Debe ingresar el monto de deuda máximo boleta del cliente.");
    if (conLibreta && (!libreta || *libreta <= 0))
        return falla(Campo::DeuMaxLibreta,
                     "Debe ingresar el monto de deuda máximo libreta del cliente.");
    // Pay days are small whole numbers; the second holds the points when they are on.
    const auto pago1 = entero(f.fechaPago1), pago2 = entero(f.fechaPago2);
    // The first pay day must read and be at most 32767; the second's cap rises to 2147483647 when
    // points are on, so 50000 passes only then. No lower bound is checked here.
    if (!pago1 || *pago1 > 32767)
        return falla(Campo::FechaPago1, "Debe ingresar la primera fecha de pago.");
    const double tope2 = f.puntosActivos ? 2147483647.0 : 32767.0;
    if (!pago2 || *pago2 > tope2)
        return falla(Campo::FechaPago2, "Debe ingresar la segunda fecha de pago.");
    return std::nullopt;
}

// Only the first 16 key bytes are used; a shorter key is padded with zeros. x1a2 and si carry over
// from byte to byte, and each plain byte is XORed into every key byte after its rounds, so a
// byte's cipher depends on all earlier bytes. Each cipher byte becomes two letters from its
// nibbles: 0x3C gives "dm".
QString CifradoEspejo(const QByteArray &clave, const QByteArray &texto) {
    std::array<std::uint8_t, 16> k{};
    for (int i = 0; i < 16 && i < clave.size(); ++i)
        k[std::size_t(i)] = std::uint8_t(clave[i]);
    std::uint16_t x1a2 = 0, si = 0;
    QString salida;
    salida.reserve(texto.size() * 2);
    for (char ch : texto) {
        const std::uint8_t c = std::uint8_t(ch);
        std::uint16_t inter = 0, w = 0;
        // Eight rounds, one per key word of two bytes, high byte first; w chains the words by XOR
        // and inter folds each round's result.
        for (int i = 0; i < 8; ++i) {
            const std::uint16_t par = std::uint16_t(k[std::size_t(2 * i)] * 256 + k[std::size_t(2 * i + 1)]);
            w = i == 0 ? par : std::uint16_t(w ^ par);
            // One mixing round; every product wraps at 16 bits.
            const std::uint16_t nuevoX =
                std::uint16_t(0x015A * w + std::uint16_t(x1a2 + i) * 0x4E35 + si);
            si = std::uint16_t(0x015A * w);
            w = std::uint16_t(w * 0x4E35 + 1);
            x1a2 = nuevoX;
            const std::uint16_t res = std::uint16_t(w ^ x1a2);
            inter = i == 0 ? res : std::uint16_t(inter ^ res);
        }
        for (auto &b : k)
            b ^= c;
        // The cipher byte is the plain byte XORed with both halves of inter.
        const std::uint8_t cifra = std::uint8_t(c ^ (inter >> 8) ^ (inter & 0xFF));
        salida += QChar(char16_t(u'a' + (cifra >> 4)));
        salida += QChar(char16_t(u'a' + (cifra & 0x0F)));
    }
    return salida;
}

} // namespace ReglasClientes
