/*
 * Edits the positions, sizes and font used to print receipts on a preprinted form, saves them and
 * prints a test page. OrdenEnter gives both the widget names and the order in which Enter moves
 * between them. The same names are the keys of the Valores map that DatosImpBoleta loads and
 * saves. Every field except the font list must read as a positive whole number, and validos checks
 * this before any save or test print. The test page goes through a Hoja, the printer-backed one
 * unless the Impresora hook supplies another.
 */
#include "fiscal/ImpresionFact.h"

#include "core/MDataModule.h"
#include "fiscal/DatosImpBoleta.h"
#include "fiscal/Protegido.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"

#include "ui_TImpresionFact.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPrinter>


namespace ImpresionFact {

namespace {

class HojaImpresora : public Hoja {
public:
    HojaImpresora() : impresora_(QPrinter::HighResolution) {}
    bool Empezar() override {
        // The painter opens only on a valid printer; if it does not, nothing is printed.
        return impresora_.isValid() && pintor_.begin(&impresora_);
    }
    void Texto(int x, int y, const QString &texto) override {
        // The ascent is added so that y marks the top of the text rather than its baseline.
        pintor_.drawText(QPoint(x, y + pintor_.fontMetrics().ascent()), texto);
    }
    void Terminar() override { pintor_.end(); }

private:
    QPrinter impresora_;
    QPainter pintor_;
};

} // namespace

const QStringList &OrdenEnter() {
    // Each H and V pair is a horizontal and a vertical position; the last name leads Enter to
    // Grabar.
    static const QStringList orden = {
        "FechaH",    "FechaV",   "HoraH",     "HoraV",        "PagarH",     "PagarV",
        "DineroH",   "DineroV",  "AfectoH",   "AfectoV",      "VueltoH",    "VueltoV",
        "CajeroH",   "CajeroV",  "OperacionH", "OperacionV",  "Tamano",     "Fuente",
        "PosProd",   "DistProd", "CantidadH", "DescripcionH", "PrecioH",    "SubtotalH",
        "Maximo",    "NroDocH",  "NroDocV"};
    return orden;
}

std::optional<int> Posicion(const QString &texto) {
    const auto v = Numero::Leer(texto, Numero::Clase::Pesos);
    if (!v || *v <= 0)
        return std::nullopt;
    // The value is converted to int, so the amount's reading becomes a whole unit.
    return int(*v);
}

QString FechaPrueba(const QDate &hoy) {
    const QLocale chile(QLocale::Spanish, QLocale::Chile);
    return QStringLiteral("   ") + QString::number(hoy.day()) + QStringLiteral("      ") +
           chile.standaloneMonthName(hoy.month(), QLocale::LongFormat) +
           QStringLiteral("     ") + hoy.toString(QStringLiteral("yy"));
}

void PaginaPrueba(Hoja &h, const Valores &v, const QDate &hoy) {
    // Dereferences without checking, so the values must have passed validos first.
    auto pos = [&v](const QString &edit) { return *Posicion(v.value(edit)); };
    auto en = [&](const QString &campo, const QString &texto) {
        // A field name maps to its H box for x and its V box for y.
        h.Texto(pos(campo + "H"), pos(campo + "V"), texto);
    };
    en("NroDoc", QStringLiteral("12304"));
    en("Fecha", FechaPrueba(hoy));
    en("Hora", QStringLiteral("00:00"));
    for (const char *t : {"Pagar", "Dinero", "Afecto", "Vuelto", "Cajero", "Operacion"})
        en(QString::fromLatin1(t), QString::fromLatin1(t).toUpper());
    for (int k = 1; k <= 3; ++k) {
        // Products stack from PosProd at DistProd steps; for example, 100 and 20 put the three
        // rows at 100, 120 and 140.
        const int y = pos("PosProd") + (k - 1) * pos("DistProd");
        h.Texto(pos("DescripcionH"), y, QStringLiteral("Descripcion producto %1").arg(k));
        h.Texto(pos("CantidadH"), y, QStringLiteral("Cantidad"));
        h.Texto(pos("PrecioH"), y, QStringLiteral("Precio"));
        h.Texto(pos("SubtotalH"), y, QStringLiteral("Subtotal"));
    }
}

} // namespace ImpresionFact

using namespace ImpresionFact;

TImpresionFact::TImpresionFact(QWidget *parent) : TPantalla(parent), ui(new Ui::TImpresionFact) {
    ui->setupUi(this);
    // Every box but the font list is a position or a size in whole units.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        ::Numero::Validar({e});
    prepararTeclado(ui->Cerrar);
    Marco::CambiaFont(this);
    // No font is selected until CargarValores sets one.
    ui->Fuente->setCurrentIndex(-1);
    for (const QString &n : OrdenEnter())
        findChild<QWidget *>(n)->installEventFilter(this);
    connect(ui->Grabar, &QPushButton::clicked, this, [this] { Protegido([this] { GrabarClick(); }); });
    connect(ui->Restaurar, &QPushButton::clicked, this,
            [this] { Protegido([this] { RestaurarClick(); }); });
    connect(ui->Prueba, &QPushButton::clicked, this, [this] { Protegido([this] { PruebaClick(); }); });
    connect(ui->Cerrar, &QPushButton::clicked, this, &TImpresionFact::CerrarClick);
}

TImpresionFact::~TImpresionFact() {
    delete ui;
}

void TImpresionFact::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    Protegido([this] { CargarValores(); });
}

void TImpresionFact::CargarValores() {
    const Valores v = MainDataModule->Leer([](bd::Transaccion &t) { return DatosImpBoleta::Cargar(t); });
    for (const QString &n : OrdenEnter()) {
        if (n == QLatin1String("Fuente"))
            ui->Fuente->setCurrentIndex(int(Fuentes.indexOf(v.value(n))));
        else
            findChild<QLineEdit *>(n)->setText(v.value(n));
    }
}

Valores TImpresionFact::valores() const {
    Valores v;
    for (const QString &n : OrdenEnter())
        v.insert(n, n == QLatin1String("Fuente") ? ui->Fuente->currentText()
                                                 : findChild<QLineEdit *>(n)->text());
    return v;
}

bool TImpresionFact::validos() {
    // Checks follow the Enter order and stop at the first bad field, which takes the focus.
    for (const QString &n : OrdenEnter()) {
        if (n == QLatin1String("Fuente")) {
            if (!Fuentes.contains(ui->Fuente->currentText())) {
                Dialogos::Mensaje(QString::fromUtf8(SinFuente));
                ui->Fuente->setFocus();
                return false;
            }
            continue;
        }
        auto *e = findChild<QLineEdit *>(n);
        if (!Posicion(e->text())) {
            Dialogos::Mensaje(QString::fromUtf8(PosicionMal));
            e->setFocus();
            e->selectAll();
            return false;
        }
    }
    return true;
}

void TImpresionFact::GrabarClick() {
    if (!validos())
        return;
    const Valores v = valores();
    // Only validated values reach the save, which runs in one transaction.
    MainDataModule->Guardar([&v](bd::Transaccion &t) { DatosImpBoleta::Grabar(t, v); });
    Dialogos::Mensaje(QString::fromUtf8(Grabado));
}

void TImpresionFact::RestaurarClick() {
    CargarValores();
}

void TImpresionFact::PruebaClick() {
    if (!validos())
        return;
    // The Impresora hook, when set, replaces the real printer; a null sheet or a failed start
    // prints nothing.
    std::unique_ptr<Hoja> hoja = Impresora ? Impresora() : std::make_unique<HojaImpresora>();
    if (!hoja || !hoja->Empezar())
        return;
    // The same unsaved on-screen values are printed, so a layout can be tried before Grabar.
    PaginaPrueba(*hoja, valores(), Reloj::Hoy());
    hoja->Terminar();
}

void TImpresionFact::CerrarClick() {
    ui->FechaH->setFocus();
    close();
}

bool TImpresionFact::PasaSig(QLineEdit *campo, QWidget *siguiente) {
    if (Posicion(campo->text())) {
        siguiente->setFocus();
        return true;
    }
    Dialogos::Mensaje(QString::fromUtf8(PosicionMal));
    campo->setFocus();
    campo->selectAll();
    return false;
}

void TImpresionFact::enter(QWidget *campo) {
    const QStringList &orden = OrdenEnter();
    const int i = int(orden.indexOf(campo->objectName()));
    // After the last name the focus goes to Grabar; an unnamed widget gives index -1 and moves to
    // the first field.
    QWidget *siguiente =
        i + 1 < orden.size() ? findChild<QWidget *>(orden[i + 1]) : ui->Grabar;
    // Tamano and the font list move on without checking; the checks for them wait for validos.
    if (campo == ui->Tamano || campo == ui->Fuente)
        siguiente->setFocus();
    else
        PasaSig(static_cast<QLineEdit *>(campo), siguiente);
}

bool TImpresionFact::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Enter is consumed for every filtered widget, so none of them acts on it themselves.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            enter(static_cast<QWidget *>(o));
            return true;
        }
    } else if (o == ui->Fuente && e->type() == QEvent::FocusOut) {
        // Leaving for another field, not for a popup or another window.
        const auto razon = static_cast<QFocusEvent *>(e)->reason();
        // The check is skipped when the font list's own popup or another window takes the focus,
        // and while the screen is hidden.
        if (ui->Fuente->currentIndex() < 0 && razon != Qt::PopupFocusReason &&
            razon != Qt::ActiveWindowFocusReason && isVisible()) {
            Dialogos::Mensaje(QString::fromUtf8(SinFuente));
            ui->Fuente->setFocus();
        }
    }
    return TPantalla::eventFilter(o, e);
}
