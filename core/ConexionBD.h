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
// [ConexionDB] section (zero bytes, a mangled header), or the section names neither a `Camino`
// nor a `Servidor` (its keys lost). Only a missing file is a first start.
bool ConfigDanada();
QString MensajeConfigDanada(bool conPantalla = true);

// The stored connection (the password in clear). A file that cannot be read gives empty values,
// sets `ilegible` and, unless it was already told (`avisado`), says so.
DatosConexion LeerConexionIni(bool &ilegible, bool avisado = false);
// Tests `d`; when it works, points TendaroDB at it. A closed TendaroDB is opened by the test
// itself and stays open (one attachment at start-up).
bool ConectarCon(const DatosConexion &d);
// Stores the four [ConexionDB] keys in one replacement of Config.Ini (`d.Clave` already
// transformed); false when the file cannot be written. Says nothing.
bool GuardarConexionIni(const DatosConexion &d);

class TfrmConexionBD : public TPantalla {
    Q_OBJECT
public:
    // `ilegibleAvisado`: the caller already told that Config.Ini cannot be read.
    explicit TfrmConexionBD(QWidget *parent = nullptr, bool ilegibleAvisado = false);
    ~TfrmConexionBD() override;

    // `causa` gets why the typed values do not connect, in the program's words.
    bool ProbarConexion(QString *causa = nullptr);
    // Reads the stored values and connects with them (ConectarCon).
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
