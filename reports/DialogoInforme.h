#pragma once
// TDatosInforme: the report options dialog. The caller sets the title, shows it with Pedir for
// a kind of report, then reads what it returns and the controls. It lays itself out
// for the kind each time it is shown.

#include "core/Pantalla.h"
#include "core/Pendientes.h"

#include <QHash>
#include <functional>

namespace Ui {
class TDatosInforme;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What a showing of the options dialog gave back: whether the report goes on, the dates and
// hours as typed (a field the kind hides keeps what an earlier showing took), the code typed
// or chosen (a product, customer or operation) and the box.
struct EleccionInforme {
    bool continua = true; // false: "Cancelar" or Esc
    QString fechaDesde, fechaHasta, horaDesde, horaHasta;
    QString codigo, caja;
};

class TDatosInforme : public TPantalla {
    Q_OBJECT
public:
    explicit TDatosInforme(QWidget *parent = nullptr);
    ~TDatosInforme() override;

    // Set by the callers of kind 51 before every showing.
    bool SinCaja = false;
    bool ConHora = false;
    // True while the product search is open; ElegirProducto clears it.
    bool BusquedaPendiente = false;
    // The product search chose this basic code.
    void ElegirProducto(const QString &codigo);
    // Makes the program's dialog (which makes itself DatosInforme); empty: none is made.
    static inline std::function<void()> Crear;
    // Opens the product search for this dialog (installed by the program's wiring).
    static inline std::function<void(TDatosInforme &)> AbrirBusqueda =
        Ganchos::SinInstalarDe<void(TDatosInforme &)>{"TDatosInforme::AbrirBusqueda"};

    // Shows the dialog modally, laid out for the kind of report, and returns what it gave.
    EleccionInforme Pedir(int tipo);
    // The kind of report of the showing in course (or of the last one).
    int Tipo() const { return tipo_; }
    // What the dialog has taken so far (with Enter in a field or with "OK").
    const EleccionInforme &Eleccion() const { return eleccion_; }

    static bool ValidarHF(const QString &texto, bool esHora);
    void CargaFamilia();
    void CargaCajas();
    void ValidaTab(QLineEdit *edit, bool confirmado);

    // Controls the callers read or set.
    QLabel *Titulo;
    QLineEdit *FechDe, *FechHa, *HoDe, *HoHa, *Vendedor;
    QComboBox *ComboInf, *Familia, *ComboCaja;
    QPushButton *OK, *Terminar;

    void OKClick();
    void TerminarClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Preparar();
    void Enter(QWidget *w);
    void Salida(QWidget *w);
    void BuscarProducto();
    bool confirmado(QWidget *w) const { return confirmados_.value(w, false); }
    Ui::TDatosInforme *ui;
    QHash<QWidget *, bool> confirmados_;
    QHash<QWidget *, bool> marcaAtras_;
    bool preparando_ = false;
    int tipo_ = 0;
    EleccionInforme eleccion_;
};
inline const bool AbrirBusquedaRegistrada =
    Ganchos::Registrar("TDatosInforme::AbrirBusqueda", TDatosInforme::AbrirBusqueda);

// The program's one options dialog, null while none was made; a report run closes it.
extern TDatosInforme *DatosInforme;
// The options dialog for a caller about to show it. No report is shown at start-up: the
// program's dialog is made (by TDatosInforme::Crear, installed by the program's wiring) when
// a caller first needs it; null when there is none.
TDatosInforme *OpcionesInforme();

// The product title that precedes the dialog's caption.
inline const char *const TituloProducto = "Morvanta";
