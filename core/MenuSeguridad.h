#pragma once
// TMenuSeguridad ("Menu Seguridad"): backups and restores of the shop database through the
// three generations, the Paradox master and temporary files, the removable-drive copy, the
// re-index utility and a new empty database. Reached by Shift+Ctrl+F9 on the main menu at
// level 3. TFormAnte restores a generation; TForm_Pendrive copies to and from a drive.

#include "core/Pantalla.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Ui {
class TMenuSeguridad;
class TFormAnte;
class TForm_Pendrive;
} // namespace Ui

namespace MenuSeguridad {

// The Paradox files each copy checks and copies, in order.
QStringList ArchivosMaestros();
QStringList ArchivosTemporales();
QString CarpetaMaestros();   // <root>/utilitarios/maestros
QString CarpetaTemporales(); // <root>/utilitarios/temporales

// Copies `nombres` from `origen` into `destino`: every file is checked first (the message
// names the first one missing), all are copied under temporary names, and only then renamed
// over the old ones. Returns the message to show on failure.
std::optional<QString> CopiarArchivos(const QStringList &nombres, const QString &origen,
                                      const QString &destino);

// Ends the program without the exit backup (tests replace it).
inline std::function<void()> TerminarPrograma;
// Starts an outside program without a shell, not awaited (tests replace it).
inline std::function<bool(const QString &)> IniciarPrograma;
// Mounted volumes a copy may go to (tests replace it).
inline std::function<QStringList()> Volumenes;

inline const char *const ProcesoTerminado = "Proceso terminado...";
inline const char *const DebeReiniciarTexto = "Debe reiniciar el sistema para continuar";

} // namespace MenuSeguridad

class TFormAnte;
class TForm_Pendrive;

class TMenuSeguridad : public TPantalla {
    Q_OBJECT
public:
    explicit TMenuSeguridad(QWidget *parent = nullptr);
    ~TMenuSeguridad() override;
    static TMenuSeguridad *Instancia();

    bool DebeReiniciar = false;

    void ComprasClick();   // "Respaldar Base Datos"
    void respaldarClick(); // "Respaldar Maestros"
    void SalidasClick();   // "Corregir indices de tablas"
    void AjStockClick();   // "Recuperar temporales nuevas"
    void LimpiezaClick();  // "Recuperar transacc. nuevas"
    void maestrosClick();  // "Recuperar Maestros"
    void RecResClick();    // "Recuperar respaldos"
    void PendClick();      // "Respaldo Pendrive"
    void instalarClick();  // "Instalar Base de Datos Nueva"

    TFormAnte *FormAnte() const { return ante_; }
    TForm_Pendrive *FormPendrive() const { return pendrive_; }

    // The live database was replaced: the program cannot go on with this run.
    void TerminarAhora();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    Ui::TMenuSeguridad *ui;
    TFormAnte *ante_;
    TForm_Pendrive *pendrive_;
};

class TFormAnte : public TPantalla {
    Q_OBJECT
public:
    explicit TFormAnte(TMenuSeguridad *menu);
    ~TFormAnte() override;
    void VigenteClick();
    void UltimaClick();
    void PenultimaClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void recuperar(int generacion);
    Ui::TFormAnte *ui;
    TMenuSeguridad *menu_;
};

class TForm_Pendrive : public TPantalla {
    Q_OBJECT
public:
    explicit TForm_Pendrive(TMenuSeguridad *menu);
    ~TForm_Pendrive() override;
    void CargarUnidades();
    void CopiarAClick();
    void CopiarDesdeClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QString carpetaElegida() const;
    Ui::TForm_Pendrive *ui;
    TMenuSeguridad *menu_;
};

// Shift+Ctrl+F9 on the main menu: level 3, then the menu modally.
void AbrirTMenuSeguridad(QDialog *llamador);
