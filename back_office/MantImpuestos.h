#pragma once
// TMantImpuestos: the tax rates, the minimum receipt, the shop's name and address (mode 2) and
// the product families (mode 1) kept in VARIOS.

#include "core/Pantalla.h"

#include <QString>
#include <QVector>

#include <optional>

namespace Ui {
class TMantImpuestos;
}

namespace MantImpuestos {
// A typed rate: a fraction of 1 from 0 up to below 1 ("19" would be 1900 %); the loyalty points
// factor ("Puntos") only needs to be >= 0. Nothing when the text is no such number.
std::optional<double> TasaValida(const QString &item, const QString &texto);
// A new family name: not blank, at most 25 characters, no other family of the same name in
// upper case. Nothing when valid, else the message to show.
std::optional<QString> NombreFamiliaInvalido(const QString &nombre,
                                             const QStringList &existentes);
inline constexpr int LargoFamilia = 25;
inline constexpr int LargoNegocio = 25;
} // namespace MantImpuestos

class TMantImpuestos : public TPantalla {
    Q_OBJECT
public:
    explicit TMantImpuestos(QWidget *parent = nullptr);
    ~TMantImpuestos() override;

    // Loads the screen from VARIOS in a mode (2 taxes and receipts, 1 families); the menu
    // calls it before showing.
    void CargaCombo(int modo);
    // Writes the changed rates, minimum and shop rows in one transaction, then reloads the
    // shared settings. False when a check refused the save or the database failed.
    bool GuardaModificaciones();
    // Renames the family row and the products of that family together.
    void RenombraFamilia(const QString &anterior, const QString &nuevo);
    bool ProductosDeFamilia(const QString &nombre);

    void NuevaClick();
    void ModificarClick();
    void EliminarClick();
    void GrabarClick();
    void CancelarClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    enum Accion { Ninguna = 0, NuevaFamilia = 1, Renombrar = 2, Borrar = 3 };
    struct Tasa {
        QString item;
        double valor = 0;
        bool cambiada = false;
    };
    void ImpuestosChange();
    void ValorReturn();
    void MinBoletaReturn();
    void NombreReturn();
    void DireccionReturn();
    void FamiliasReturn();
    void VariosFamReturn();
    bool nombreFamiliaValido();
    void borrarFamilia();
    void agregarFamilia(const QString &nombre);
    bool hayCambios() const;
    bool largoValido(const QString &texto, const char *mensaje, QWidget *campo);
    void cerrarSinPreguntar();
    QStringList familias() const;

    Ui::TMantImpuestos *ui;
    QVector<Tasa> tasas_;
    std::optional<double> minimoConfirmado_;
    bool impuestosCambiados_ = false;
    bool cambioMinimo_ = false, cambioNombre_ = false, cambioDireccion_ = false;
    int accion_ = Ninguna;
    bool cierreSilencioso_ = false;
    int modo_ = 0;
};
