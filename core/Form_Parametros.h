#pragma once
// TForm_Parametros: the shop's operating settings of VARIOS, this computer's switches of
// Config.Ini [Imagen], and the fiscal printer's receipt logo, header and footer. Closing the
// screen, by any way, checks and stores the fields.

#include "core/Pantalla.h"
#include "core/Pendientes.h"

#include <QString>

#include <functional>

enum class TipoVarios : int;

namespace Ui {
class TForm_Parametros;
}
class QCheckBox;
class QLineEdit;

namespace Form_Parametros {
// The fiscal printer layer lives above this folder: the program's wiring installs it.
struct CapaFiscal {
    template <typename F> using Sin = Ganchos::SinInstalarDe<F>;
    // The COM number of a setting.
    std::function<int(const QString &puertoImpresora)> puerto =
        Sin<int(const QString &)>{"Form_Parametros::Fiscal.puerto"};
    std::function<bool(int puerto, const QString &texto)> grabarCabecera =
        Sin<bool(int, const QString &)>{"Form_Parametros::Fiscal.grabarCabecera"};
    std::function<bool(int puerto, const QString &texto)> grabarPie =
        Sin<bool(int, const QString &)>{"Form_Parametros::Fiscal.grabarPie"};
    // Shown modally.
    std::function<void(int puerto, const QString &rutaImagen)> cargarLogo =
        Sin<void(int, const QString &)>{"Form_Parametros::Fiscal.cargarLogo"};
    // Sets the printer's clock to a time of day, in seconds since midnight.
    std::function<bool(int puerto, int segundos)> ajustarHora =
        Sin<bool(int, int)>{"Form_Parametros::Fiscal.ajustarHora"};
};
inline CapaFiscal Fiscal;
inline const bool FiscalRegistrada =
    Ganchos::Registrar("Form_Parametros::Fiscal.puerto", Fiscal.puerto) &&
    Ganchos::Registrar("Form_Parametros::Fiscal.grabarCabecera", Fiscal.grabarCabecera) &&
    Ganchos::Registrar("Form_Parametros::Fiscal.grabarPie", Fiscal.grabarPie) &&
    Ganchos::Registrar("Form_Parametros::Fiscal.cargarLogo", Fiscal.cargarLogo) &&
    Ganchos::Registrar("Form_Parametros::Fiscal.ajustarHora", Fiscal.ajustarHora);

// Shown in the permission-code field in place of a stored code (never the code itself).
inline const char *const CodigoGuardado = "********";

// The message that refuses a receipt-printer port setting, or empty when it is a port name
// (in fiscal mode also with a digit where the COM number is read).
QString ErrorPuerto(const QString &puerto, bool modoFiscal);
} // namespace Form_Parametros

class TForm_Parametros : public TPantalla {
    Q_OBJECT
public:
    explicit TForm_Parametros(QWidget *parent = nullptr);
    ~TForm_Parametros() override;

    void FormShow();
    void BuscaDirClick();
    void GrabaDirClick();
    void GrabaCabClick();
    void BorraCabClick();
    void GrabaPieClick();
    void BorraPieClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void imagen(QCheckBox *c, const char *clave, const std::function<void(bool)> &fijar);
    void variosAlClic(QCheckBox *c, TipoVarios tipo, bool *ajuste);
    void notaVenta(QCheckBox *marcada, QCheckBox *otra, const char *clave, const char *aviso);
    void cambiaModo(TipoVarios tipo, bool *modo, const char *nombre);
    bool guardar();
    int puertoFiscal() const;

    Ui::TForm_Parametros *ui;
    bool barraEditada_ = false;
    bool saldoGuardado_ = false;
    bool llenando_ = false;
};

// Creates the screen and shows it modally over the caller (the maintenance menu).
void MostrarTForm_Parametros(QDialog *llamador);
