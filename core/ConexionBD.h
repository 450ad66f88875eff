#pragma once
// The connection form and the stored connection in Config.Ini [ConexionDB].

#include "core/Pantalla.h"
#include "platform/BaseDatos.h"

namespace Ui {
class TfrmConexionBD;
}

struct DatosConexion {
    QString Servidor;
    QString Camino;
    QString Usuario;
    QString Clave; // in clear inside the record
};

// Config.Ini is there but holds no usable connection: it cannot be read or has no
// [ConexionDB] section (zero bytes, a mangled header). Only a missing file is a first start.
bool ConfigDanada();
QString MensajeConfigDanada(bool conPantalla = true);

class TfrmConexionBD : public TPantalla {
    Q_OBJECT
public:
    explicit TfrmConexionBD(QWidget *parent = nullptr);
    ~TfrmConexionBD() override;

    bool ProbarConexion();
    // Tests the stored values; when they work, points TendaroDB at them. A closed TendaroDB
    // is opened by the test itself and stays open.
    bool ConectarDesdeIni();
    DatosConexion LeerDatosConexion();
    // Stores the values; `d.Clave` is already transformed by the caller.
    bool GrabarDatosConexion(const DatosConexion &d);

    void btnProbarClick();
    void btnAceptarClick();
    void btnCancelarClick();
    void PonerServidor(const QString &s);

private:
    DatosConexion tipeados() const;
    Ui::TfrmConexionBD *ui;
    bool ilegible_ = false; // Config.Ini could not be read (reported once in a row)
};
