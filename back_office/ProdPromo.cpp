/*
 * A dialog that adds or changes one line of a promotion (product, promotional price, quantity) or
 * of a recipe (ingredient, quantity, cost), chosen by the maintenance screen's ModoReceta. A
 * product reaches the form by a typed code (CodigoEnter) or the search dialog (BuscarClick); both
 * read it through buscarProducto and show it with mostrarProducto. Enter in each edit is caught by
 * eventFilter and moves focus code → price → quantity → Aceptar. AceptarClick checks the fields,
 * builds a DatosPromocion::Linea and hands it to mant_->AceptarLinea; a returned message is shown
 * and the form is emptied for the next line.
 */
#include "back_office/ProdPromo.h"

#include "back_office/MantPromocion.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"

#include "ui_TForm_ProdPromo.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace {
// Shared message for a price or quantity that does not read as a number, or a quantity not above
// zero.
const char *const ValorInvalido = "Valor inválido";
// Text of x by the mask "0.00"; used for prices and quantities of promotion lines and for the
// recipe's ingredient cost.
QString dos(double x) { return Redondeo::Mascara(x, u"0.00"); }
} // namespace

TForm_ProdPromo::TForm_ProdPromo(TMantPromocion *mant, const DatosPromocion::Linea *existente,
                                 QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_ProdPromo), mant_(mant), receta_(mant->ModoReceta) {
    ui->setupUi(this);
    ::Numero::Validar({ui->PrecioPromo, ui->Cantidad});
    prepararTeclado(ui->Terminar);
    Marco::CambiaFont(this);
    // The three edits are filtered so that Enter and keypad plus go to eventFilter instead of the
    // dialog's default handling.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Codigo, ui->PrecioPromo, ui->Cantidad})
        w->installEventFilter(this);
    connect(ui->Buscar, &QPushButton::clicked, this, &TForm_ProdPromo::BuscarClick);
    connect(ui->Aceptar, &QPushButton::clicked, this, &TForm_ProdPromo::AceptarClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);

    // In a recipe the ingredient cost is computed, not typed, so its edit is read-only and moved
    // below the quantity (rows 3 and 4), with tab going from quantity to cost as Enter does.
    if (receta_) {
        // The quantity sits between the net cost and the ingredient's cost it gives.
        ui->LblPrecioVenta->setText(QString::fromUtf8("Costo Neto:"));
        ui->LblPrecioPromo->setText(QString::fromUtf8("Costo Ingrediente:"));
        ui->PrecioPromo->setReadOnly(true);
        QGridLayout *g = ui->gl;
        for (QWidget *w : std::initializer_list<QWidget *>{ui->LblPrecioPromo, ui->PrecioPromo,
                                                            ui->LblCantidad, ui->Cantidad})
            g->removeWidget(w);
        g->addWidget(ui->LblCantidad, 3, 0);
        g->addWidget(ui->Cantidad, 3, 1);
        g->addWidget(ui->LblPrecioPromo, 4, 0);
        g->addWidget(ui->PrecioPromo, 4, 1);
        setTabOrder(ui->Cantidad, ui->PrecioPromo);
    }
    ui->Codigo->setFocus();
    // Changing an existing line: the product stays fixed, so the code edit and search are disabled
    // and focus goes to the first editable field.
    if (existente) {
        producto_.codigo = existente->producto;
        producto_.descripcion = existente->descripcion;
        ui->Codigo->setText(existente->producto);
        ui->Descripcion->setText(existente->descripcion);
        if (receta_) {
            producto_.costoNeto = existente->costoNeto;
            ui->PrecioVenta->setText(QString::number(existente->costoNeto));
            ui->Cantidad->setText(QString::number(existente->cantidad));
            ui->PrecioPromo->setText(QString::number(existente->costoIngre()));
        } else {
            // The sale price shown is the product's own today.
            double precio = existente->precio;
            // If the lookup finds no product or throws bd::Error, the price stored in the line is
            // kept and nothing is reported.
            try {
                if (auto p = MainDataModule->Leer([&](bd::Transaccion &t) {
                        return DatosPromocion::BuscarProducto(t, existente->producto);
                    }))
                    precio = p->precioVenta;
            } catch (const bd::Error &) {
            }
            producto_.precioVenta = precio;
            ui->PrecioVenta->setText(dos(precio));
            ui->PrecioPromo->setText(dos(existente->precioPromo));
            ui->Cantidad->setText(dos(existente->cantidad));
        }
        ui->Codigo->setEnabled(false);
        ui->Buscar->setEnabled(false);
        auto *campo = static_cast<QLineEdit *>(campoPrecioOCantidad());
        campo->setFocus();
        campo->selectAll();
    }
}

TForm_ProdPromo::~TForm_ProdPromo() { delete ui; }

// The field typed first once a product is known: the quantity in a recipe, the promotional price
// otherwise.
QWidget *TForm_ProdPromo::campoPrecioOCantidad() const {
    return receta_ ? ui->Cantidad : ui->PrecioPromo;
}

// The promotional price starts equal to the sale price (the net cost in a recipe) and the quantity
// at 1, so accepting at once gives a one-unit line at the full price.
void TForm_ProdPromo::mostrarProducto(const DatosPromocion::Producto &p) {
    producto_ = p;
    ui->Codigo->setText(p.codigo);
    ui->Descripcion->setText(p.descripcion);
    if (receta_) {
        ui->PrecioVenta->setText(Redondeo::Formato(p.costoNeto, 0));
        ui->PrecioPromo->setText(Redondeo::Formato(p.costoNeto, 0));
    } else {
        ui->PrecioVenta->setText(dos(p.precioVenta));
        ui->PrecioPromo->setText(dos(p.precioVenta));
    }
    ui->Cantidad->setText(QStringLiteral("1"));
    campoPrecioOCantidad()->setFocus();
}

// Resets for the next line; an empty producto_.codigo makes AceptarClick refuse until a product is
// chosen again.
void TForm_ProdPromo::vaciar() {
    for (QLineEdit *e : {ui->Codigo, ui->Descripcion, ui->PrecioVenta, ui->PrecioPromo, ui->Cantidad})
        e->clear();
    producto_ = {};
    ui->Codigo->setEnabled(true);
    ui->Buscar->setEnabled(true);
    ui->Codigo->setFocus();
}

std::optional<DatosPromocion::Producto> TForm_ProdPromo::buscarProducto(const QString &codigo,
                                                                        bool &fallo) {
    try {
        return MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosPromocion::BuscarProducto(t, codigo); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        fallo = true;
        return std::nullopt;
    }
}

// An empty code is ignored; a product already among the maintenance lines is refused before any
// database read; a database failure has already been reported by buscarProducto, so only a missing
// product gets a message here.
void TForm_ProdPromo::CodigoEnter() {
    const QString codigo = ui->Codigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    if (mant_->TieneLinea(codigo)) {
        Dialogos::Mensaje(QStringLiteral("Producto ya existe"));
        ui->Codigo->selectAll();
        return;
    }
    bool fallo = false;
    const auto p = buscarProducto(codigo, fallo);
    if (fallo)
        return;
    if (!p) {
        Dialogos::Mensaje(QString::fromUtf8("Código de Producto no existe"));
        ui->Codigo->selectAll();
        return;
    }
    mostrarProducto(*p);
}

// The search dialog writes into pendiente and codigo; pendiente still true means nothing was
// chosen and no lookup is made. No choice, or a chosen code that no longer exists, closes the
// whole form by reject with SinEleccion left true; it is cleared only when a product is shown.
void TForm_ProdPromo::BuscarClick() {
    SinEleccion = true;
    TBusquedaGral b(this);
    bool pendiente = true;
    QString codigo;
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Productos;
    s.titulo = QStringLiteral("Promociones - Busqueda de Producto");
    s.pendiente = &pendiente;
    s.codigo = &codigo;
    b.Buscar(s);
    bool fallo = false;
    const auto p = pendiente ? std::optional<DatosPromocion::Producto>() : buscarProducto(codigo, fallo);
    if (fallo)
        return;
    if (!p) {
        Dialogos::Mensaje(QString::fromUtf8("Ningún Producto Elegido"));
        reject();
        return;
    }
    SinEleccion = false;
    mostrarProducto(*p);
}

std::optional<double> TForm_ProdPromo::leerPrecio() {
    return Numero::Leer(ui->PrecioPromo->text(), Numero::Clase::Decimal);
}

// A quantity the promotion or recipe takes: more than nothing.
std::optional<double> TForm_ProdPromo::leerCantidad() {
    const auto c = Numero::Leer(ui->Cantidad->text(), Numero::Clase::Cantidad);
    // Zero and negatives are refused as unreadable text is: "0" or "-2" gives nothing.
    if (!c || *c <= 0)
        return std::nullopt;
    return c;
}

// Only the number's form is checked; any decimal, 0 included, passes.
void TForm_ProdPromo::PrecioPromoEnter() {
    if (!leerPrecio()) {
        Dialogos::Mensaje(QString::fromUtf8(ValorInvalido));
        ui->PrecioPromo->selectAll();
        return;
    }
    ui->Cantidad->setFocus();
}

void TForm_ProdPromo::CantidadEnter() {
    const auto c = leerCantidad();
    if (!c) {
        Dialogos::Mensaje(QString::fromUtf8(ValorInvalido));
        ui->Cantidad->selectAll();
        return;
    }
    // The recipe's ingredient cost is quantity times net cost: 0.25 × 1200 shows "300.00".
    if (receta_)
        ui->PrecioPromo->setText(dos(*c * producto_.costoNeto));
    ui->Aceptar->setFocus();
}

// Checks run in field order and stop at the first failure, putting focus on that field.
void TForm_ProdPromo::AceptarClick() {
    if (producto_.codigo.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Código de Producto no existe"));
        ui->Codigo->setFocus();
        return;
    }
    if (!receta_ && ui->PrecioPromo->text().trimmed().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Debe ingresar un precio de promoción"));
        ui->PrecioPromo->setFocus();
        return;
    }
    if (ui->Cantidad->text().trimmed().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Debe ingresar una cantidad de productos"));
        ui->Cantidad->setFocus();
        return;
    }
    // A recipe line always carries promotional price 0; its cost edit is only shown. On a bad
    // value focus goes to the price if it failed, else to the quantity.
    const auto precio = receta_ ? std::optional<double>(0) : leerPrecio();
    const auto cantidad = leerCantidad();
    if (!precio || !cantidad) {
        Dialogos::Mensaje(QString::fromUtf8(ValorInvalido));
        (precio ? ui->Cantidad : ui->PrecioPromo)->setFocus();
        return;
    }
    DatosPromocion::Linea l;
    l.producto = producto_.codigo;
    l.descripcion = producto_.descripcion;
    l.cantidad = *cantidad;
    l.precio = producto_.precioVenta;
    l.precioPromo = *precio;
    l.costoNeto = producto_.costoNeto;
    // A message from AceptarLinea is shown and the form emptied for another line; with none the
    // form is left as it stands.
    const std::optional<QString> mensaje = mant_->AceptarLinea(l);
    if (!mensaje)
        return;
    Dialogos::Mensaje(*mensaje);
    vaciar();
}

// Enter in any of the three edits is consumed; keypad plus in the code edit opens the search. In a
// recipe, Enter on the read-only cost does nothing. Other keys and events go on to TPantalla.
bool TForm_ProdPromo::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == ui->Codigo) {
        if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
            BuscarClick();
            return true;
        }
        if (enter) {
            CodigoEnter();
            return true;
        }
    }
    if (o == ui->PrecioPromo && enter) {
        if (!receta_)
            PrecioPromoEnter();
        return true;
    }
    if (o == ui->Cantidad && enter) {
        CantidadEnter();
        return true;
    }
    return TPantalla::eventFilter(o, e);
}
