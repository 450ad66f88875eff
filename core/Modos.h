#pragma once
// The shop's modes that settings rows store as numbers or codes, by name. The numbers are the
// stored ones.

// Receipt mode (VARIOS type 17): how a saved sale's receipt is printed.
enum class ModoImpresion {
    Informe = 0, // the receipt report on the computer's printer
    Texto = 1,   // a text receipt on the receipt printer's port
    Fiscal = 2,  // the fiscal printer (a plain ticket after the save)
};

// What a weighing-scale label carries (the "CodigoBalanza" row): a weight or an amount.
enum class ModoEtiqueta { Cantidad /* "CAN" */, Valor /* "VAL" */ };
