#pragma once
// Another till with an open transaction that has written the rows of a statement and so holds
// them until it goes; a save of this till that meets them must give up.

#include "core/MDataModule.h"

#include <gtest/gtest.h>

#include <memory>

class OtraCajaBloquea {
public:
    // This till's next save waits one second for a held row before it gives up.
    OtraCajaBloquea(TMainDataModule &dm, const QString &sql) {
        dm.EsperaBloqueo = 1;
        if (dm.DefaultTrans.activa())
            dm.DefaultTrans.commit(); // the next one takes the short wait
        conexion_.abrir(dm.Parametros);
        trans_ = std::make_unique<bd::Transaccion>(conexion_);
        trans_->ejecutar(sql);
    }
    ~OtraCajaBloquea() { trans_->rollback(); }

    // Runs `guardar`, which must fail on a held row.
    template <typename F> static void Choca(F &&guardar) {
        try {
            guardar();
            ADD_FAILURE() << "saved past a row another till holds";
        } catch (const bd::Error &e) {
            EXPECT_TRUE(e.esConflicto()) << e.mensaje().toStdString();
        }
    }

private:
    bd::Conexion conexion_;
    std::unique_ptr<bd::Transaccion> trans_;
};
