/*
 * Collects the options of a report run in a modal dialog whose visible fields depend on the report
 * kind passed to Pedir. Pedir stores the kind and shows the dialog; each showing runs Preparar,
 * which hides every optional field, shows and fills those the kind needs and focuses the first.
 * Enter in a field, routed through eventFilter, validates it, records it in eleccion_, marks it in
 * confirmados_ and moves focus along a per-kind path. Leaving an unconfirmed field by Tab or mouse
 * brings a reminder, while OKClick rechecks every shown date and hour before accepting.
 */
#include "reports/DialogoInforme.h"

#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Sesion.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/Informes.h"

#include "ui_TDatosInforme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

using namespace Informes;

// The first dialog constructed registers itself here and its destructor clears it; later instances
// leave it alone.
TDatosInforme *DatosInforme = nullptr;

// When no dialog is registered and the Crear hook is set, calls it, then returns whatever
// DatosInforme holds, which stays null if nothing registered itself.
TDatosInforme *OpcionesInforme() {
    if (!DatosInforme && TDatosInforme::Crear)
        TDatosInforme::Crear();
    return DatosInforme;
}

namespace {
const char *const MsgFecha = "Formato de Fecha incorrecto. Debe ser fecha válida en formato "
                             "dd/mm/aa (día/mes/año).";
const char *const MsgHora = "Formato de Hora incorrecto. Debe ser hora válida en formato "
                            "hh/mm/ss (hora/minuto/segundo).";
const char *const MsgRecuerde = "Recuerde presionar ENTER para confirmar cada dato";
const char *const MsgOperacion = "Debe ingresar un Número de Operación y presionar ENTER.";
} // namespace

// The ui widgets are copied into the public members so the rest of the code and outside callers
// reach them by name; the event filters send Enter, Shift and focus-out of these fields through
// eventFilter.
TDatosInforme::TDatosInforme(QWidget *parent) : TPantalla(parent), ui(new Ui::TDatosInforme) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Vestir(this);
    Titulo = ui->Titulo;
    FechDe = ui->FechDe;
    FechHa = ui->FechHa;
    HoDe = ui->HoDe;
    HoHa = ui->HoHa;
    Vendedor = ui->Vendedor;
    ComboInf = ui->ComboInf;
    Familia = ui->Familia;
    ComboCaja = ui->ComboCaja;
    OK = ui->OK;
    Terminar = ui->Terminar;
    for (QLineEdit *e : {FechDe, FechHa, HoDe, HoHa, Vendedor}) {
        e->installEventFilter(this);
        // Only the operator's own typing takes the confirmation away.
        connect(e, &QLineEdit::textEdited, this, [this, e] { confirmados_[e] = false; });
    }
    for (QComboBox *c : {ComboInf, Familia, ComboCaja})
        c->installEventFilter(this);
    // Preparar's clear, addItems and setCurrentIndex also change the index; preparando_ keeps
    // those changes from taking away the confirmation set for the list.
    connect(ComboInf, &QComboBox::currentIndexChanged, this, [this] {
        if (!preparando_)
            confirmados_[ComboInf] = false;
    });
    connect(OK, &QPushButton::clicked, this, &TDatosInforme::OKClick);
    connect(Terminar, &QPushButton::clicked, this, &TDatosInforme::TerminarClick);
    // The box list is loaded once here, not on each showing, so it stays fixed for the dialog's
    // life.
    CargaCajas();
    if (!DatosInforme)
        DatosInforme = this;
}

TDatosInforme::~TDatosInforme() {
    if (DatosInforme == this)
        DatosInforme = nullptr;
    delete ui;
}

// Only validity counts; the parsed value is discarded and the text itself is what gets stored.
bool TDatosInforme::ValidarHF(const QString &texto, bool esHora) {
    return esHora ? LeerHora(texto).has_value() : LeerFecha(texto).has_value();
}

// Index 0 is always "TODAS"; the families are read in a read-only transaction, and a database
// error leaves just that entry.
void TDatosInforme::CargaFamilia() {
    Familia->clear();
    Familia->addItem(QStringLiteral("TODAS"));
    if (MainDataModule) {
        try {
            bd::Transaccion::Opciones op;
            op.soloLectura = true;
            bd::Transaccion t(MainDataModule->TendaroDB, op);
            t.iniciar();
            Familia->addItems(Varios::Familias(t));
        } catch (const bd::Error &) {
            // The list keeps "TODAS".
        }
    }
    Familia->setCurrentIndex(0);
}

// With NumeroCaja 0, or no box matching it, the selection stays on the first name added.
void TDatosInforme::CargaCajas() {
    try {
        const ListaCajas cajas = APICaja::ObtenerListaCajas();
        for (const auto &c : cajas) {
            ComboCaja->addItem(c->Nombre);
            // The list starts on this computer's box.
            if (c->IdCaja == Ajustes::Actual().caja.NumeroCaja &&
                Ajustes::Actual().caja.NumeroCaja != 0)
                ComboCaja->setCurrentIndex(ComboCaja->count() - 1);
        }
    } catch (...) {
        // Silent: the names added so far stay.
    }
}

// Warns and returns focus to the field only when it was not confirmed with Enter.
void TDatosInforme::ValidaTab(QLineEdit *edit, bool confirmado) {
    if (confirmado)
        return;
    Dialogos::Mensaje(QString::fromUtf8(MsgRecuerde));
    edit->setFocus();
}

// Running Preparar on every show makes each Pedir start from a fresh layout, even when the same
// dialog is reused.
void TDatosInforme::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    Preparar();
}

// Blocks in MostrarModal until accept or reject; continua in the returned choice is false only
// after Terminar.
EleccionInforme TDatosInforme::Pedir(int tipo) {
    tipo_ = tipo;
    Pantallas::MostrarModal(this);
    return eleccion_;
}

void TDatosInforme::Preparar() {
    preparando_ = true;
    // Each showing goes on unless it is cancelled.
    eleccion_.continua = true;
    const int k = tipo_;
    setWindowTitle(QString::fromUtf8(TituloProducto) + QStringLiteral(" - Opciones del Informe"));

    // Every optional widget is hidden first, so each kind shows only what its case below turns on.
    QList<QWidget *> todos{ui->lblFecha, ui->lblHora, ui->lblDesde, ui->lblHasta, FechDe,
                           FechHa,       HoDe,        HoHa,         ui->texto,    Vendedor,
                           ui->Expli1,   ui->Expli2,  ui->Etiqueta, ComboInf,     ui->EtiFam,
                           Familia,      ui->lblCaja, ComboCaja};
    for (QWidget *w : todos)
        w->hide();
    Vendedor->clear();
    eleccion_.codigo.clear();
    ui->lblHasta->setText(QStringLiteral("Hasta:"));
    confirmados_.clear();
    marcaAtras_.clear();
    // The list starts confirmed; only a change of index made by the operator takes that away.
    confirmados_[ComboInf] = true;

    // The format gives a one-digit day and a two-digit month, e.g. the fifth of March shows as
    // 5/03 followed by the year.
    const QString hoy = Reloj::Hoy().toString(QStringLiteral("d/MM/yyyy"));
    auto fechas = [&] {
        for (QWidget *w :
             QList<QWidget *>{ui->lblFecha, ui->lblDesde, ui->lblHasta, FechDe, FechHa})
            w->show();
        FechDe->setText(hoy);
        FechHa->setText(hoy);
    };
    auto horas = [&] {
        ui->lblHora->show();
        HoDe->show();
        HoHa->show();
        HoDe->setText(QStringLiteral("00:00"));
        HoHa->setText(QStringLiteral("23:59"));
    };
    auto codigo = [&](const QString &rotulo) {
        ui->texto->setText(rotulo);
        ui->texto->show();
        Vendedor->show();
    };
    auto lista = [&](const QString &rotulo, const QStringList &items) {
        ui->Etiqueta->setText(rotulo);
        ComboInf->clear();
        ComboInf->addItems(items);
        ComboInf->setCurrentIndex(0);
        ui->Etiqueta->show();
        ComboInf->show();
    };
    auto familias = [&](bool visible) {
        CargaFamilia();
        ui->EtiFam->setVisible(visible);
        Familia->setVisible(visible);
    };

    // Focus goes to the from-date unless a case names another first field.
    QWidget *primero = FechDe;
    switch (k) {
    case 10:
        lista(QStringLiteral("Elegir Informe:"),
              {QStringLiteral("Compras Negocio"), QStringLiteral("Reposicion Sala")});
        familias(true);
        primero = ComboInf;
        break;
    case 20:
        fechas();
        horas();
        ui->lblCaja->show();
        ComboCaja->show();
        break;
    case 30:
        fechas();
        codigo(QStringLiteral("Código Producto:"));
        ui->Expli2->show();
        break;
    case 31:
        fechas();
        horas();
        codigo(QStringLiteral("Codigo Cliente:"));
        break;
    case 40:
        fechas();
        codigo(QStringLiteral("Vendedor:"));
        ui->Expli1->show();
        lista(QStringLiteral("Rango Boleta:"),
              {QStringLiteral("Todas"), QStringLiteral("Mayor o igual a 180"),
               QStringLiteral("Menor a 180")});
        break;
    case 50:
        fechas();
        break;
    case 51:
        fechas();
        // For kind 51 the hour fields follow ConHora and the box list follows SinCaja, while the
        // box label shows in every case.
        if (ConHora)
            horas();
        ui->lblCaja->show();
        ComboCaja->setVisible(!SinCaja);
        break;
    case 60:
        codigo(QStringLiteral("Num.Operación:"));
        primero = Vendedor;
        break;
    case 70:
        ui->lblHasta->setText(QStringLiteral("Borrar Hasta:"));
        ui->lblHasta->show();
        FechHa->show();
        FechHa->setText(hoy);
        // The fourth item is the complete clean-up's way in: with the three scopes alone no
        // position of the list would ever choose it.
        lista(QStringLiteral("Limpieza de:"),
              {QStringLiteral("Historia de Transacciones"), QStringLiteral("Historia de Deudas"),
               QStringLiteral("Historia de Compras"), QStringLiteral("Limpieza Completa")});
        setWindowTitle(QString::fromUtf8(TituloProducto) +
                       QStringLiteral(" - Limpieza de Base de Datos"));
        primero = FechHa;
        break;
    case 80:
        fechas();
        lista(QStringLiteral("Tipo de Ajuste:"),
              {QStringLiteral("Merma"), QStringLiteral("Devolución"), QStringLiteral("Donación"),
               QStringLiteral("Dueño"), QStringLiteral("Ajuste Positivo"),
               QStringLiteral("Ajuste Negativo")});
        break;
    case 90:
        familias(true);
        primero = Familia;
        break;
    case 100:
        fechas();
        familias(true);
        break;
    case 101:
        fechas();
        horas();
        familias(false);
        break;
    case 200:
        fechas();
        lista(QStringLiteral("Tipo de Cuadro:"),
              {QStringLiteral("Parcial"), QStringLiteral("Oficial")});
        break;
    // An unknown kind shows no optional field and leaves focus on OK.
    default:
        primero = OK;
        break;
    }
    adjustSize();
    primero->setFocus();
    // Cleared only after the focus move, so the setup's own focus and index changes count neither
    // as departures nor as edits.
    preparando_ = false;
}

// A Shift press marks the widget so its next focus-out, normally Shift+Tab going back, skips the
// reminder; keypad plus in the code field opens the product search only for kind 30; focus-outs
// for other reasons, such as a popup, are ignored.
bool TDatosInforme::eventFilter(QObject *o, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return TPantalla::eventFilter(o, e);
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Shift) {
            marcaAtras_[w] = true;
        } else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Consumed here: Enter in a field never reaches the dialog's buttons.
            Enter(w);
            return true;
        } else if (w == Vendedor && tipo_ == 30 && k->key() == Qt::Key_Plus &&
                   (k->modifiers() & Qt::KeypadModifier)) {
            BuscarProducto();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason)
            Salida(w);
    }
    return TPantalla::eventFilter(o, e);
}

// For example, kind 51 with ConHora and without SinCaja goes FechDe, HoDe, FechHa, HoHa,
// ComboCaja, OK; without ConHora it goes FechDe, FechHa, OK.
void TDatosInforme::Enter(QWidget *w) {
    const int k = tipo_;
    auto aviso = [](const char *m) { Dialogos::Mensaje(QString::fromUtf8(m)); };
    if (w == FechDe || w == FechHa) {
        if (!ValidarHF(static_cast<QLineEdit *>(w)->text(), false)) {
            aviso(MsgFecha);
            w->setFocus();
            return;
        }
        confirmados_[w] = true;
        if (w == FechDe) {
            eleccion_.fechaDesde = FechDe->text();
            // These kinds have no from-hour field, so focus jumps straight to the to-date.
            const bool aHasta =
                QList<int>{30, 40, 50, 80, 100, 200}.contains(k) || (k == 51 && !ConHora);
            (aHasta ? FechHa : HoDe)->setFocus();
        } else {
            eleccion_.fechaHasta = FechHa->text();
            if (k == 30 || k == 40)
                Vendedor->setFocus();
            else if (QList<int>{20, 31, 51, 101}.contains(k) && HoHa->isVisible())
                HoHa->setFocus();
            else if (k == 70 || k == 80 || k == 200)
                ComboInf->setFocus();
            else if (k == 100)
                Familia->setFocus();
            else
                OK->setFocus();
        }
    } else if (w == HoDe || w == HoHa) {
        if (!ValidarHF(static_cast<QLineEdit *>(w)->text(), true)) {
            aviso(MsgHora);
            w->setFocus();
            return;
        }
        confirmados_[w] = true;
        if (w == HoDe) {
            eleccion_.horaDesde = HoDe->text();
            FechHa->setFocus();
        } else {
            eleccion_.horaHasta = HoHa->text();
            if (k == 20 || (k == 51 && ConHora && !SinCaja))
                ComboCaja->setFocus();
            else if (k == 31)
                Vendedor->setFocus();
            else
                OK->setFocus();
        }
    } else if (w == Vendedor) {
        // The code is recorded and confirmed before the kind 60 check, so an empty number is
        // stored even while focus stays in the field.
        eleccion_.codigo = Vendedor->text();
        confirmados_[w] = true;
        if (k == 40) {
            ComboInf->setFocus();
        } else if (k == 60 && Vendedor->text().isEmpty()) {
            aviso(MsgOperacion);
            Vendedor->setFocus();
        } else {
            OK->setFocus();
        }
    } else if (w == ComboInf) {
        // Kind 10 goes on to the family list; every other kind ends at OK.
        confirmados_[w] = true;
        (k == 10 ? static_cast<QWidget *>(Familia) : OK)->setFocus();
    } else if (w == Familia) {
        // For other kinds Enter in the family list leaves focus where it is.
        if (k == 10 || k == 90 || k == 100)
            OK->setFocus();
    } else if (w == ComboCaja) {
        // The box is stored by its shown name, not by its number.
        eleccion_.caja = ComboCaja->currentText();
        if (k == 20 || k == 51)
            OK->setFocus();
    }
}

// The reminder runs only for visible, fully prepared dialogs and only for the watched fields; the
// family and box lists never trigger it.
void TDatosInforme::Salida(QWidget *w) {
    if (preparando_ || !isVisible())
        return;
    const bool vigilado =
        w == FechDe || w == FechHa || w == HoDe || w == HoHa || w == Vendedor || w == ComboInf;
    if (!vigilado)
        return;
    // The mark is consumed, so a single Shift excuses only one departure.
    if (marcaAtras_.value(w, false)) {
        marcaAtras_[w] = false;
        return;
    }
    if (confirmado(w))
        return;
    // Cancelling is always allowed.
    if (QApplication::focusWidget() == Terminar)
        return;
    // Deferred through the event loop so the focus change in progress finishes first; otherwise
    // that change would override the setFocus the reminder makes.
    QTimer::singleShot(0, this, [this, w] {
        if (!isVisible())
            return;
        // Line edits go through ValidaTab, which checks confirmation again when the deferred call
        // runs; the report list always gets the reminder.
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            ValidaTab(e, confirmado(w));
        } else {
            Dialogos::Mensaje(QString::fromUtf8(MsgRecuerde));
            w->setFocus();
        }
    });
}

// Clearing BusquedaPendiente is how BuscarProducto learns that the search chose a product.
void TDatosInforme::ElegirProducto(const QString &codigo) {
    eleccion_.codigo = codigo;
    BusquedaPendiente = false;
}

// When the search returns with the flag still set, nothing was chosen and the field is emptied;
// otherwise the chosen code goes into the field, already confirmed.
void TDatosInforme::BuscarProducto() {
    BusquedaPendiente = true;
    AbrirBusqueda(*this);
    if (!BusquedaPendiente) {
        Vendedor->setText(eleccion_.codigo);
        confirmados_[Vendedor] = true;
        OK->setFocus();
    } else {
        BusquedaPendiente = false;
        Vendedor->clear();
    }
}

// "OK" takes what the fields show, each checked as its Enter would check it; a shown value that
// is no date or hour keeps the dialog open on its field.
void TDatosInforme::OKClick() {
    // Pairs each date and hour field with the option it fills.
    const std::pair<QLineEdit *, QString *> campos[] = {{FechDe, &eleccion_.fechaDesde},
                                                        {FechHa, &eleccion_.fechaHasta},
                                                        {HoDe, &eleccion_.horaDesde},
                                                        {HoHa, &eleccion_.horaHasta}};
    // Hidden fields are skipped, e.g. kind 60 shows none of these four and passes straight on.
    for (auto [e, destino] : campos) {
        if (e->isHidden())
            continue;
        const bool esHora = e == HoDe || e == HoHa;
        if (!ValidarHF(e->text(), esHora)) {
            Dialogos::Mensaje(QString::fromUtf8(esHora ? MsgHora : MsgFecha));
            e->setFocus();
            return;
        }
    }
    // Only once every shown value is valid, so a refused "OK" changes no option.
    for (auto [e, destino] : campos) {
        if (!e->isHidden()) {
            *destino = e->text();
            confirmados_[e] = true;
        }
    }
    // The code and box are taken as shown, with no check at this point.
    if (!Vendedor->isHidden())
        eleccion_.codigo = Vendedor->text();
    if (!ComboCaja->isHidden())
        eleccion_.caja = ComboCaja->currentText();
    accept();
}

void TDatosInforme::TerminarClick() {
    // continua false is what tells Pedir's caller the operator cancelled.
    eleccion_.continua = false;
    reject();
}
