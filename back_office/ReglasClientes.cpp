#include "back_office/ReglasClientes.h"

#include <array>
#include <cstdint>

namespace ReglasClientes {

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
        const std::uint8_t cifra = std::uint8_t(c ^ (inter >> 8) ^ (inter & 0xFF));
        salida += QChar(char16_t(u'a' + (cifra >> 4)));
        salida += QChar(char16_t(u'a' + (cifra & 0x0F)));
    }
    return salida;
}

} // namespace ReglasClientes
