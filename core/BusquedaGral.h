#pragma once
// TBusquedaGral: the one search dialog for products, the free-code pool, customers, operators,
// suppliers and promotions. The calling screen says what it searches; a choice clears the
// caller's pending flag (the BusquedaPendiente family) and writes its result slot (the
// CodigoBuscado family); "Cancelar" leaves both untouched.

#include "core/DatosBusqueda.h"
#include "core/Pantalla.h"
#include "platform/BaseDatos.h"

#include <QString>
#include <QVector>

#include <optional>

namespace Ui {
class TBusquedaGral;
}
class QModelIndex;

// What the caller searches (the values of ModoBusqueda).
enum class TipoBusqueda {
    Clientes = 0,
    Productos = 10,
    Operadores = 20,
    Proveedores = 30,
    ProductosVenta = 40,
    Promociones = 50
};

struct SolicitudBusqueda {
    TipoBusqueda tipo = TipoBusqueda::Productos;
    QString titulo;
    // Product maintenance asking for a new code: list the code pool and hand back a free code.
    bool codigosLibres = false;
    // Show the hint line "Pulse ENTER en casilla vacía o escriba Palabra a buscar".
    bool conEtiqueta = false;
    // The product maintenance has its slot emptied each time the dialog opens.
    bool limpiaResultado = false;
    bool *pendiente = nullptr; // the caller's BusquedaPendiente
    QString *codigo = nullptr; // the caller's CodigoBuscado: RUT, code, login
    QString *nombre = nullptr; // optional second slot: NOMBRE or DESCRIPCION of the choice
};

class TBusquedaGral : public TPantalla {
    Q_OBJECT
public:
    explicit TBusquedaGral(QWidget *parent = nullptr);
    ~TBusquedaGral() override;

    // Sets the request and shows the dialog modally. Returns whether something was chosen.
    bool Buscar(const SolicitudBusqueda &s);
    // The whole row of the last choice (empty when the list was empty).
    const bd::Fila &FilaElegida() const { return elegida_; }

    int ModoBusqueda() const { return static_cast<int>(s_.tipo); }

    void FormActivate();
    void PalabraKeyDown();
    void Eleccion();
    void CancelarClick();
    void VerBuscar();
    void NoVerBuscar();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    enum class Lista {
        Ninguna,
        ConsClientes,
        ConsCli2,
        Productos,
        ConsProd,
        NuevoProd,
        Users,
        ConsProvee,
        Promocion
    };
    struct Columna {
        QString campo, titulo;
        int ancho; // in characters
        bool pesos = false;
    };
    void mostrar(Lista l, const DatosBusqueda::Consulta &c, QVector<Columna> columnas);
    // `abrir` opens the model; a database error is shown and leaves the list empty.
    template <typename F> void mostrar(Lista l, QVector<Columna> columnas, F &&abrir);
    QVector<Columna> columnasProductos() const;
    bool buscarPorLetra(QChar letra);
    QString codigoLibre(const bd::Fila &fila);
    int filaActual() const;
    void FormClose();

    Ui::TBusquedaGral *ui;
    class Modelo;
    Modelo *modelo_;
    SolicitudBusqueda s_;
    Lista lista_ = Lista::Ninguna;
    bd::Fila elegida_;
    bool elegido_ = false;
    bool fallaBase_ = false; // the last list could not be read
};

// The customer search titled `titulo`: the chosen RUT (with `nombre`, also the name), or
// nothing when it closed without a choice.
std::optional<QString> ElegirCliente(const QString &titulo, QString *nombre = nullptr,
                                     QWidget *parent = nullptr);
