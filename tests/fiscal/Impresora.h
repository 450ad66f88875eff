#pragma once
// A data root with an emulated fiscal printer on COM1, and a control that records every
// operation the layer sends before passing it to the emulator.

#include "platform/EmuladorFiscal.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

class ImpresoraPrueba : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString carpetaPuerto(int puerto = 1) const;
    QJsonObject memoria(int puerto = 1) const;
    QString papel(int puerto = 1) const;
    void fallas(const QString &texto, int puerto = 1) const;
    QString fallasActuales(int puerto = 1) const;

    std::unique_ptr<QTemporaryDir> dir;
    QStringList operaciones; // "name(arg,arg)" in the order sent
};
