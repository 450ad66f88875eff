/*
 * Lists the promotions matching the filter text and applies the chosen one to sale venta_. Every
 * change of the text re-reads the list in a read transaction. The accept button runs
 * Promociones::AplicarRonda in a write transaction, leaves the discount and the new total in
 * public fields for the caller and closes with accept, while Terminar closes with reject. Enter
 * moves focus from the filter to the grid, then to the accept button.
 */
#include "sale_room/EligePromo.h"

#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "sale_room/Promociones.h"

#include "ui_TFrm_EligePromo.h"

#include <QHeaderView>
#include <QKeyEvent>

TFrm_EligePromo::TFrm_EligePromo(int venta, QWidget *parent)
    : TPantalla(parent), ui(new Ui::TFrm_EligePromo), venta_(venta) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepararTeclado(ui->Terminar);
    Marco::CambiaFont(this);
    ui->DBGridPromo->horizontalHeader()->setStretchLastSection(true);
    ui->Edt_Filtro->installEventFilter(this);
    ui->DBGridPromo->installEventFilter(this);
    connect(ui->Edt_Filtro, &QLineEdit::textChanged, this, &TFrm_EligePromo::Edt_FiltroChange);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFrm_EligePromo::BitBtn1Click);
    connect(ui->Terminar, &QPushButton::clicked, this, &TFrm_EligePromo::TerminarClick);
    // Fills the grid before the first keystroke, using the empty filter.
    Edt_FiltroChange();
    ui->Edt_Filtro->setFocus();
}

TFrm_EligePromo::~TFrm_EligePromo() { delete ui; }

// On a database error the message is shown and the grid is left with zero rows.
void TFrm_EligePromo::Edt_FiltroChange() {
    QVector<Promociones::Promocion> filas;
    try {
        filas = MainDataModule->Leer([&](bd::Transaccion &t) {
            return Promociones::Buscar(t, ui->Edt_Filtro->text());
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
    }
    ui->DBGridPromo->setRowCount(int(filas.size()));
    for (int i = 0; i < int(filas.size()); ++i) {
        auto *item = new QTableWidgetItem(filas[i].nombre);
        // The code rides in UserRole, so the grid shows only names and BitBtn1Click still finds
        // the code.
        item->setData(Qt::UserRole, filas[i].codigo);
        ui->DBGridPromo->setItem(i, 0, item);
    }
    if (!filas.isEmpty())
        ui->DBGridPromo->setCurrentCell(0, 0);
}

// Does nothing without a selected row. On a database error it returns without closing; the
// discount then reads 0, but TotalConPromocion keeps its earlier value.
void TFrm_EligePromo::BitBtn1Click() {
    const QTableWidgetItem *item = ui->DBGridPromo->currentItem();
    if (!item)
        return;
    const QString codigo = item->data(Qt::UserRole).toString();
    DescuentoPromocionRonda = 0;
    Promociones::Ronda r;
    try {
        r = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return Promociones::AplicarRonda(t, codigo, venta_); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    // A rejection is reported, yet the dialog still accepts, passing on the returned figures.
    if (r.rechazo != Promociones::Rechazo::Ninguno)
        Dialogos::Mensaje(Promociones::Mensaje(r.rechazo));
    DescuentoPromocionRonda = r.descuento;
    TotalConPromocion = r.totalConPromocion;
    if (DescuentoPromocionRonda != 0)
        Dialogos::Mensaje(QString::fromUtf8("Promoción Aplicada..."));
    accept();
}

void TFrm_EligePromo::TerminarClick() { reject(); }

// Returning true consumes Enter, so neither widget handles it itself; other keys and widgets go to
// TPantalla.
bool TFrm_EligePromo::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == ui->Edt_Filtro) {
                ui->DBGridPromo->setFocus();
                return true;
            }
            if (o == ui->DBGridPromo) {
                ui->BitBtn1->setFocus();
                return true;
            }
        }
    }
    return TPantalla::eventFilter(o, e);
}
