#pragma once
// The whole program started from its start form and driven by keys, offscreen: each screen it
// opens runs the next queued script (login, menus, screens), then the database is read.

#include "platform/BaseDatos.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class ProgramaTeclas : public BaseFresca {
protected:
    // The till CAJAVENTA with its receipt counter, operator "ana" (level 3) with "clave1".
    void SetUp() override;
    void TearDown() override;
    // Rows the test needs, written before the program starts.
    void sembrar(const std::function<void(bd::Transaccion &)> &datos);
    // Closes the fixture's connection: from here on the program holds its own.
    void soltarBase();
    // Runs the program until its start form closes; returns its exit status.
    int correr();

    // Queues the login of `usuario`.
    void entrar(const QString &usuario, const QString &clave);
    // Queues the main menu's script: `pasos` drive it, then the menu closes and the start form
    // either closes too or, with `otraVez`, enters again for the next login.
    void menuPrincipal(const std::function<void(QDialog *)> &pasos, bool otraVez = false);
    // Queues a screen's script and records the screen's class.
    void luego(const std::function<void(QDialog *)> &pasos);
    // Queues the sale entry: three units of "0001", then `k` on "TOTALIZAR".
    void tresArroces(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
    // Queues the operation screen left for the sale entry, one unit of `codigo` paid at once
    // with '+' on "TOTALIZAR", and the change dialog paid with `dinero`.
    void pagoRapido(const QString &codigo, const QString &dinero);
    // Product "0001" (Arroz 1 kg at 1000) with 10 units on the floor.
    static void sembrarArroz(bd::Transaccion &t);
    // Queues the sale entry that comes back by itself after a sale: abandoned with Escape.
    void abandonarEntrada();
    // What abandoning the sale entry asks and says.
    static void respuestasAbandono(RespondedorGuion &r);
    // Leaving the program from the main menu, declining the backup.
    static void respuestasSalida(RespondedorGuion &r);

    // Logs "ana" in and opens "Sala de Ventas", "Ventas"; the operation screen's script follows.
    void hastaLaOperacion();
    // Runs the till charging a sale note of three "0001": `ticket` scanned, F2 applies the
    // two-for-1500 promotion, "Contado" paid with 2500.
    void cobrarNotaConPromocion(RespondedorGuion &r, const QString &ticket);
    // What that charge leaves: note `operacion` processed, one sale of 3000 less 500, the stock
    // moved once.
    void revisarNotaCobrada(int operacion);

    // Gives the named button the focus and presses Enter on it.
    static void pulsar(QDialog *d, const char *boton);
    // Types into `w` (its text replaced) and presses Enter.
    static void teclea(QWidget *w, const QString &texto);
    static void tecla(QDialog *d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
    static void esperar(const std::function<bool()> &listo);

    // A connection of its own, for checks after the program ended.
    bd::Transaccion &leer();
    // One value read in a transaction of its own, also while the program runs.
    QVariant valor(const QString &sql, const QVector<QVariant> &parametros = {});

    QStringList vistos; // the class of every screen shown, in order
    QString papel;      // the text receipts' port

private:
    bd::Conexion &conexion();
    std::unique_ptr<bd::Conexion> conexion_;
    std::unique_ptr<bd::Transaccion> lectura_;
};
