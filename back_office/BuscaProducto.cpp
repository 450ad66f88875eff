/*
 * Finds the product a typed code names and, inside CodigoEnGrilla, moves a product grid to it. A
 * database failure is reported and ends the lookup.
 */
#include "back_office/BuscaProducto.h"

#include "core/MDataModule.h"
#include "platform/Dialogos.h"

#include <QLineEdit>

bool LeerProductoTecleado(const QString &texto, std::optional<DatosProducto::Producto> &p) {
    try {
        p = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosProducto::BuscarPorCodigo(t, texto); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    return true;
}

void CodigoEnGrilla(QLineEdit *caja, QWidget *grilla,
                    const std::function<bool(const QString &)> &irA) {
    const QString texto = caja->text().trimmed();
    if (texto.isEmpty()) {
        grilla->setFocus();
        return;
    }
    std::optional<DatosProducto::Producto> p;
    if (!LeerProductoTecleado(texto, p))
        return;
    // A product found but refused by irA gets the same message as an unknown code.
    if (p && irA(p->codigo)) {
        grilla->setFocus();
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Código de Producto no Ingresado. Presione \"+\" para ver "
                                     "lista de productos."));
    caja->selectAll();
}
