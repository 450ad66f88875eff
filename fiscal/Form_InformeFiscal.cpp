/*
 * Lets the user choose a fiscal printer report and, where the report needs it, a number range, a
 * date and time period, or a comment. The combo box index selects the report: 2 and 4 take a
 * range, 3 and 5 a period, 6 a comment, and 7 checks the printer at once without printing. Enter
 * is caught by an event filter and steps through the open panel's fields, checking dates and times
 * as it goes. Imprimir checks again and copies the choice and its values into the receipts menu's
 * fields. EjecutarInformeFiscal later reads those fields to run the report on a port.
 */
#include "fiscal/Form_InformeFiscal.h"

#include "core/Ajustes.h"
#include "fiscal/FiscalPrinter.h"
#include "fiscal/MenuBoletas.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TForm_InformeFiscal.h"

using namespace FiscalPrinter;

#include <QKeyEvent>

namespace {
const QString FechaMal = QStringLiteral("Formato de fecha incorrecto");
const QString HoraMal = QStringLiteral("Formato de hora incorrecto");
} // namespace

TForm_InformeFiscal::TForm_InformeFiscal(TFormMenuBoletas &menu, QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_InformeFiscal), menu_(menu) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    ::Numero::Validar({ui->MkInicio, ui->MkFin}, ::Numero::Teclas::CifrasSinSigno);
    for (QObject *o : std::initializer_list<QObject *>{ui->ComboTipo, ui->MkInicio, ui->MkFin,
                                                       ui->FDesde, ui->FHasta, ui->HoraIni,
                                                       ui->HoraFin, ui->memoNoFiscal})
        o->installEventFilter(this);
    connect(ui->ComboTipo, &QComboBox::currentIndexChanged, this,
            &TForm_InformeFiscal::ComboTipoChange);
    connect(ui->Imprimir, &QPushButton::clicked, this, &TForm_InformeFiscal::ImprimirClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);
}

TForm_InformeFiscal::~TForm_InformeFiscal() {
    delete ui;
}

void TForm_InformeFiscal::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Each show starts from the first report with all panels hidden, whatever was chosen before.
    ui->ComboTipo->setCurrentIndex(0);
    panel(nullptr);
    ui->ComboTipo->setFocus();
}

void TForm_InformeFiscal::panel(QWidget *visible) {
    // Showing one panel hides the other two; passing nullptr hides all three.
    for (QWidget *p : {ui->PanRango, ui->PanFecha, ui->PanNoFis})
        p->setVisible(p == visible);
}

void TForm_InformeFiscal::ComboTipoChange(int item) {
    // Report 7 cannot be printed; it runs only through Enter on the combo box.
    ui->Imprimir->setEnabled(item != 7);
    if (item == 0) {
        ui->PanFecha->hide();
        return;
    }
    // Every report but 0 resets the period to the whole of today, overwriting what was typed.
    const QString hoy = Reloj::Hoy().toString(QStringLiteral("dd/MM/yyyy"));
    ui->FDesde->setText(hoy);
    ui->FHasta->setText(hoy);
    ui->HoraIni->setText(QStringLiteral("00:00:00"));
    ui->HoraFin->setText(QStringLiteral("23:59:59"));
}

bool TForm_InformeFiscal::fechaValida(QWidget *w) {
    auto *e = static_cast<QLineEdit *>(w);
    if (Informes::LeerFecha(e->text()))
        return true;
    Dialogos::Mensaje(FechaMal);
    e->setFocus();
    e->selectAll();
    return false;
}

bool TForm_InformeFiscal::horaValida(QWidget *w) {
    auto *e = static_cast<QLineEdit *>(w);
    if (Informes::LeerHora(e->text()))
        return true;
    Dialogos::Mensaje(HoraMal);
    e->setFocus();
    e->selectAll();
    return false;
}

bool TForm_InformeFiscal::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Shift+Enter writes a new line of the comment; Enter alone moves on.
        if (enter && !(o == ui->memoNoFiscal && (k->modifiers() & Qt::ShiftModifier))) {
            try {
                // Errors thrown while stepping, such as one from the printer test, are shown as a
                // message.
                this->enter(o);
            } catch (const std::exception &ex) {
                Dialogos::Error(QString::fromUtf8(ex.what()));
            }
            // Enter is consumed even after an error, so the focused widget never sees it.
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

void TForm_InformeFiscal::enter(QObject *o) {
    if (o == ui->ComboTipo) {
        switch (ui->ComboTipo->currentIndex()) {
        // The printer test uses the port stored in the shop settings, and the dialog stays open.
        case 7:
            ProbarImpresora(PuertoFiscal(Ajustes::Actual().tienda.PuertoImpresora));
            return;
        case 2:
        case 4:
            panel(ui->PanRango);
            ui->MkInicio->setFocus();
            return;
        case 6:
            panel(ui->PanNoFis);
            ui->memoNoFiscal->setFocus();
            return;
        case 3:
        case 5:
            // Re-running ComboTipoChange resets the period to today before the date panel opens.
            ComboTipoChange(ui->ComboTipo->currentIndex());
            panel(ui->PanFecha);
            ui->FDesde->setFocus();
            return;
        default:
            // Reports 0 and 1, and any other index, need no input and go straight to Imprimir.
            panel(nullptr);
            ui->Imprimir->setFocus();
            return;
        }
    }
    // A date or time that fails keeps the focus on its own field, because the validator moves it
    // back there.
    if (o == ui->FDesde && fechaValida(ui->FDesde))
        ui->FHasta->setFocus();
    else if (o == ui->FHasta && fechaValida(ui->FHasta))
        ui->HoraIni->setFocus();
    else if (o == ui->HoraIni && horaValida(ui->HoraIni))
        ui->HoraFin->setFocus();
    else if (o == ui->HoraFin && horaValida(ui->HoraFin))
        ui->Imprimir->setFocus();
    else if (o == ui->MkInicio)
        ui->MkFin->setFocus();
    else if (o == ui->MkFin || o == ui->memoNoFiscal)
        ui->Imprimir->setFocus();
}

void TForm_InformeFiscal::ImprimirClick() {
    const int item = ui->ComboTipo->currentIndex();
    if (item == 3 || item == 5) {
        // All four fields are checked again, since they can be reached with the mouse without
        // pressing Enter.
        for (QWidget *w : {ui->FDesde, ui->FHasta})
            if (!fechaValida(w))
                return;
        for (QWidget *w : {ui->HoraIni, ui->HoraFin})
            if (!horaValida(w))
                return;
        auto sello = [](QLineEdit *f, QLineEdit *h) {
            // The dereferences rely on the checks above; each end becomes the fourteen digits
            // yyyyMMddHHmmss.
            return Informes::LeerFecha(f->text())->toString(QStringLiteral("yyyyMMdd")) +
                   Informes::LeerHora(h->text())->toString(QStringLiteral("HHmmss"));
        };
        menu_.FechaHoraDesde = sello(ui->FDesde, ui->HoraIni);
        menu_.FechaHoraHasta = sello(ui->FHasta, ui->HoraFin);
    } else if (item == 2 || item == 4) {
        int valores[2] = {0, 0};
        QLineEdit *edits[2] = {ui->MkInicio, ui->MkFin};
        for (int i = 0; i < 2; ++i) {
            // Up to nine digits: every accepted value fits the printer's integer.
            const auto v = Numero::Leer(edits[i]->text(), Numero::Clase::Pesos);
            if (!v) {
                Dialogos::Mensaje(QStringLiteral("Ingrese un valor numerico"));
                edits[i]->setFocus();
                return;
            }
            valores[i] = int(*v);
        }
        // Equal ends are accepted; for example, start 10 and end 5 is refused and the end field
        // takes the focus.
        if (valores[1] < valores[0]) {
            Dialogos::Mensaje(QStringLiteral("Inicio debe ser menor que fin"));
            ui->MkFin->setFocus();
            return;
        }
        menu_.RangoInicio = valores[0];
        menu_.RangoFin = valores[1];
    } else if (item == 6) {
        const QString texto = ui->memoNoFiscal->toPlainText();
        if (texto.isEmpty()) {
            Dialogos::Mensaje(QStringLiteral("Ingrese un comentario"));
            ui->memoNoFiscal->setFocus();
            return;
        }
        // Each line of the comment becomes one printed line.
        menu_.LineasNoFiscal = texto.split(QLatin1Char('\n'));
    }
    // The report index is stored last, after its values, and only once they are all valid.
    menu_.InformeElegido = item;
    accept();
}

void EjecutarInformeFiscal(const TFormMenuBoletas &m, int puerto) {
    // The index has the same meaning as in the dialog; 7 and any other value print nothing.
    switch (m.InformeElegido) {
    case 0:
        InformeX(puerto);
        break;
    case 1:
        InformeZ(puerto);
        break;
    case 2:
        InformeZPorRango(puerto, m.RangoInicio, m.RangoFin);
        break;
    case 3:
        InformeZPorFecha(puerto, m.FechaHoraDesde, m.FechaHoraHasta);
        break;
    case 4:
        InformeZPorTransacciones(puerto, m.RangoInicio, m.RangoFin);
        break;
    case 5:
        InformeTransaccionesPorFecha(puerto, m.FechaHoraDesde, m.FechaHoraHasta);
        break;
    case 6:
        ImprimirDocNoFiscal(puerto, m.LineasNoFiscal, 0);
        break;
    default:
        break;
    }
}
