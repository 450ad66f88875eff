#pragma once
// TImpresionFact: "Ajuste de Impresión de Documentos", the positions at which each value of a
// pre-printed receipt or invoice lands on the paper (the one row of IMPBOLETA), and a test page
// printed at those positions.

#include "core/Pantalla.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TImpresionFact;
}
class QLineEdit;

namespace ImpresionFact {

inline const char *const PosicionMal =
    "Por favor sólo ingrese valores numéricos mayores a 0 para definir una posición en la "
    "Factura. Corrija por favor.";
inline const char *const SinFuente = "Seleccione Fuente.";
inline const char *const Grabado = "Grabación realizada con éxito.";
inline const QStringList Fuentes = {"Courier New", "Arial", "Verdana"};

// The fields by edit name, with their texts as the screen shows them.
using Valores = QHash<QString, QString>;
// Edit names in the Enter order of the screen.
const QStringList &OrdenEnter();
// A position (or size, or line count): a whole number above 0.
std::optional<int> Posicion(const QString &texto);

// A printed page: texts placed by their top left corner, in the printer's device units.
class Hoja {
public:
    virtual ~Hoja() = default;
    // False when there is no printer to print on.
    virtual bool Empezar() = 0;
    virtual void Texto(int x, int y, const QString &texto) = 0;
    virtual void Terminar() = 0;
};
// The printer of the test page: the system's default printer unless a test puts its own.
inline std::function<std::unique_ptr<Hoja>()> Impresora;

// The date as the pre-printed form wants it: day, month name and two-digit year in its boxes.
QString FechaPrueba(const QDate &hoy);
// Draws the test page of valid values on `h`.
void PaginaPrueba(Hoja &h, const Valores &v, const QDate &hoy);

} // namespace ImpresionFact

class TImpresionFact : public TPantalla {
    Q_OBJECT
public:
    explicit TImpresionFact(QWidget *parent = nullptr);
    ~TImpresionFact() override;

    void CargarValores();
    void GrabarClick();
    void RestaurarClick();
    void PruebaClick();
    void CerrarClick();
    // Moves on to `siguiente` when `campo` holds a position; otherwise the message.
    bool PasaSig(QLineEdit *campo, QWidget *siguiente);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    ImpresionFact::Valores valores() const;
    // Every field valid; otherwise the message of the first bad one, focused.
    bool validos();
    void enter(QWidget *campo);
    Ui::TImpresionFact *ui;
};
