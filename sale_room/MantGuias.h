#pragma once
// TMantGuias: the sale-note list (by number, period and state), its total, its report, the
// lines of one note (TForm_DetalleNotaVenta) and the annulling of pending notes.

#include "core/Pantalla.h"
#include "sale_room/NotasVenta.h"

#include <QVector>

namespace Ui {
class TMantGuias;
class TForm_DetalleNotaVenta;
}
class ModeloTabla;

class TMantGuias : public TPantalla {
    Q_OBJECT
public:
    explicit TMantGuias(QWidget *parent = nullptr);
    ~TMantGuias() override;

    void Inicializa();
    void ListarEnter();
    void OpcionEnter();
    void EstadoEnter();
    void PeriodoEnter();
    void DesdeFechaEnter();
    void HastaFechaEnter();
    void AnularClick();
    void AnulaTodasClick();
    void ImprimirClick();
    void DetalleClick();

    // The report's four parameters for the filter on the screen; nothing when a box is wrong.
    std::optional<QVector<QVariant>> ParametrosInforme() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void consultar(bool filtrada);
    std::optional<NotasVenta::Filtro> filtro(bool avisar);
    bool verificaPrivilegios();
    void fechasEditables(bool si);
    int filaActual() const;

    Ui::TMantGuias *ui;
    // The notes found, read a page at a time.
    ModeloTabla *modelo_;
};

class TForm_DetalleNotaVenta : public TPantalla {
    Q_OBJECT
public:
    explicit TForm_DetalleNotaVenta(QWidget *parent = nullptr);
    ~TForm_DetalleNotaVenta() override;
    void Cargar(int operacion);

private:
    Ui::TForm_DetalleNotaVenta *ui;
};
