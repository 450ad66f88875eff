#include "app/Aplicacion.h"
#include "platform/Dialogos.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
QString sinAtajo(QString s) {
    return s.remove('&');
}

// Reads the captions of the program's own dialog once it is open, then closes it.
QStringList captionsDelAbierto(const std::function<void()> &abrir) {
    QStringList vistos;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            vistos << sinAtajo(b->text());
        static_cast<QDialog *>(w)->reject();
    });
    abrir();
    vistos.sort();
    return vistos;
}
} // namespace

TEST(TraduccionQt, DialogosDeQtEnCastellanoYLosDelProgramaComoSon) {
    ASSERT_TRUE(TraducirQt(*qApp)) << "Qt's Spanish translation is missing "
                                      "(bash scripts/deps installs it)";
    // Qt's own standard buttons, as the file dialog and the print preview show them.
    QDialogButtonBox caja(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(sinAtajo(caja.button(QDialogButtonBox::Cancel)->text()), "Cancelar");
    EXPECT_EQ(sinAtajo(caja.button(QDialogButtonBox::Save)->text()), "Guardar");

    // The program's messages and inputs keep their own captions.
    Dialogos::instalar(nullptr);
    EXPECT_EQ(captionsDelAbierto([] { Dialogos::Mensaje("Hola"); }), QStringList{"OK"});
    EXPECT_EQ(captionsDelAbierto([] { Dialogos::Entrada("Clave", "Clave:", {}); }),
              (QStringList{"Cancel", "OK"}));
    EXPECT_EQ(captionsDelAbierto([] { Dialogos::Pregunta("¿Seguro?"); }),
              (QStringList{"No", "Sí"}));
}
