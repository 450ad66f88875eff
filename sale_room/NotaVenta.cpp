/*
 * Reads a sale-note number from one box and, on Enter, validates it, refuses a note that is
 * already in the sale, and loads it. The load and the sum of sale 1's lines run in one database
 * call. On success, public fields hold the operation number, the note number, the subtotal and the
 * discount, and the dialog accepts; on any failure a message is shown and the dialog stays open.
 * Ctrl+F8 closes it, and F12 or Esc close it and also set AutomaticaApagada. TForm_AceptaNV is a
 * yes/no modal whose window shows a title but no close button.
 */
#include "sale_room/NotaVenta.h"

#include "core/MDataModule.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/ValidadorNumero.h"
#include "sale_room/LineasVenta.h"
#include "sale_room/NotasVenta.h"

#include "ui_TForm_AceptaNV.h"
#include "ui_TForm_NotaVenta.h"

#include <QKeyEvent>

TForm_NotaVenta::TForm_NotaVenta(const QStringList &listaTicket, const QString &operacionNota,
                                 QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_NotaVenta), listaTicket_(listaTicket),
      operacionNota_(operacionNota) {
    ui->setupUi(this);
    prepararTeclado(nullptr);
    // No letter reaches the number; a comma or point does, and gets the number's message.
    ::Numero::Validar({ui->NroNota}, ::Numero::Teclas::Cifras);
    ui->NroNota->installEventFilter(this);
    ui->NroNota->setFocus();
}

TForm_NotaVenta::~TForm_NotaVenta() { delete ui; }

void TForm_NotaVenta::NroNotaKeyDown() {
    const QString texto = ui->NroNota->text().trimmed();
    if (texto.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Ingrese una nota de venta válida"));
        return;
    }
    // Numero drops the check digit of a code longer than 10 characters and turns down any value
    // over the int range, so a typed 3000000000 gets the wrong-number message here.
    if (!NotasVenta::Numero(texto)) {
        Dialogos::Mensaje(QString::fromUtf8(NotasVenta::NumeroIncorrecto));
        ui->NroNota->selectAll();
        ui->NroNota->setFocus();
        return;
    }
    // Loaded twice, its lines would be charged twice.
    if (NotasVenta::Cargada(texto, listaTicket_, operacionNota_)) {
        Dialogos::Mensaje(QString::fromUtf8(NotasVenta::YaCargada));
        ui->NroNota->clear();
        ui->NroNota->setFocus();
        return;
    }
    NotasVenta::Carga c;
    double total = 0, subtotal = 0, descuento = 0;
    try {
        // The note is loaded and sale 1's lines are summed in the same call, so the subtotal and
        // discount belong to the lines that this load has just written.
        c = MainDataModule->Guardar([&](bd::Transaccion &t) {
            NotasVenta::Carga x = NotasVenta::Cargar(t, texto);
            LineasVenta::Sumar(t, 1, total, subtotal, descuento);
            return x;
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    // A note that did not load is no note of this sale, whatever lines the box holds.
    if (!c.operacion) {
        Dialogos::Mensaje(QString::fromUtf8(NotasVenta::NoDisponible));
        ui->NroNota->clear();
        ui->NroNota->setFocus();
        return;
    }
    OperacionNota = QString::number(*c.operacion);
    // OperacionNota is set on every successful load. NumeroNota is set only if the load returned a
    // note number.
    if (c.notaVenta)
        NumeroNota = QString::number(*c.notaVenta);
    Subtotal = subtotal;
    Descuento = descuento;
    accept();
}

void TForm_NotaVenta::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F8 && (e->modifiers() & Qt::ControlModifier)) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_F12 || e->key() == Qt::Key_Escape) {
        AutomaticaApagada = true;
        reject();
        return;
    }
    TPantalla::keyPressEvent(e);
}

bool TForm_NotaVenta::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->NroNota && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            NroNotaKeyDown();
            return true;
        }
        // The number box has focus and receives these keys first, so they go on to keyPressEvent
        // here and close the dialog the same way they do anywhere else.
        if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape ||
            (k->key() == Qt::Key_F8 && (k->modifiers() & Qt::ControlModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

TForm_AceptaNV::TForm_AceptaNV(QWidget *parent) : QDialog(parent), ui(new Ui::TForm_AceptaNV) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui->Si, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->No, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    ui->Si->setFocus();
}

TForm_AceptaNV::~TForm_AceptaNV() { delete ui; }

// Only "Si" accepts. Any other way out of the modal counts as no.
bool TForm_AceptaNV::Preguntar(QWidget *parent) {
    TForm_AceptaNV f(parent);
    return Pantallas::MostrarModal(&f) == QDialog::Accepted;
}
