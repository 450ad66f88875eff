#pragma once
// Test fixtures: a temporary data root with a fresh shop database, and access to the private
// Firebird server that scripts/test starts for tests that need several tills.

#include "core/MDataModule.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// A data root in a temporary folder with a new embedded database, opened in a data module.
class BaseFresca : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The template database each test copies: the run's (MORVANTA_TEST_PLANTILLA), or one built
    // once per test program when it runs alone.
    static QString Plantilla();

public:
    // Builds a new template database at archivo (for the run's fixture test).
    static bool CrearPlantilla(const QString &archivo);

protected:
    bd::Transaccion &T() { return dm->DefaultTrans; }
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TMainDataModule> dm;
};

// The private server, when scripts/test runs one (MORVANTA_TEST_FB_* variables).
struct ServidorPrueba {
    static bool disponible();
    static bd::ParametrosConexion parametros(const QString &archivo);
    // Creates a new shop database on the server; returns its parameters.
    static bd::ParametrosConexion crearBase(const QString &nombre);
};
