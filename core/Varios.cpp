#include "core/Varios.h"

#include "core/Definic.h"
#include "core/MDataModule.h"
#include "platform/BaseDatos.h"
#include "platform/Redondeo.h"

#include <QHash>

#include <optional>

using namespace Definic;

namespace {

constexpr int n(TipoVarios t) { return static_cast<int>(t); }

int redondeado(const QVariant &v) { return v.isNull() ? 0 : Redondeo::Entero(v.toDouble()); }
double numero(const QVariant &v) { return v.isNull() ? 0 : v.toDouble(); }

QTime hora(const QString &texto, const QString &ventana) {
    QTime t = QTime::fromString(texto, "hh:mm");
    if (!t.isValid())
        t = QTime::fromString(texto, "h:mm");
    if (!t.isValid())
        throw ErrorConversion(QStringLiteral("'%1' no es una hora válida").arg(ventana));
    return t;
}

} // namespace

namespace Varios {

QColor Color(const QString &texto) {
    static const QHash<QString, QRgb> delphi = {
        {"clblack", 0x000000},   {"clmaroon", 0x800000}, {"clgreen", 0x008000},
        {"clolive", 0x808000},   {"clnavy", 0x000080},   {"clpurple", 0x800080},
        {"clteal", 0x008080},    {"clgray", 0x808080},   {"clsilver", 0xC0C0C0},
        {"clred", 0xFF0000},     {"cllime", 0x00FF00},   {"clyellow", 0xFFFF00},
        {"clblue", 0x0000FF},    {"clfuchsia", 0xFF00FF}, {"claqua", 0x00FFFF},
        {"clwhite", 0xFFFFFF},   {"clltgray", 0xC0C0C0}, {"cldkgray", 0x808080},
        {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xA6CAF0}, {"clcream", 0xFFFBF0},
        {"clmedgray", 0xA0A0A4}, {"clwindowtext", 0x000000}, {"clbtntext", 0x000000}};
    QString t = texto.trimmed();
    auto it = delphi.find(t.toLower());
    if (it != delphi.end())
        return QColor::fromRgb(*it);
    bool ok = false;
    qlonglong n = 0;
    if (t.startsWith('$'))
        n = t.mid(1).toLongLong(&ok, 16);
    else if (!t.isEmpty() && (t[0].isDigit() || t[0] == '-'))
        n = t.toLongLong(&ok, 10);
    if (ok && n >= 0 && n <= 0xFFFFFF) // TColor keeps blue in the high byte
        return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
    QColor c = QColor::fromString(t);
    if (!t.isEmpty() && !ok && c.isValid())
        return c;
    throw ErrorConversion(QStringLiteral("'%1' no es un color válido").arg(texto));
}

void Aplicar(const QVector<FilaVarios> &filas, bool (*existeArchivoFuente)(const QString &)) {
    IVA = TasaBebida = TasaCerveza = TasaVino = TasaPisco = TasaLicor = TasaWhisky = 0;
    MinimoBoleta = 0;
    RecargoNocturno = 0;
    RedondeoTotal = false;
    FamiliasRecargo.clear();
    VentanaRecargo.clear();

    // Switches are decided after the last row; a missing row leaves them off.
    QHash<int, int> interruptores;
    // A text that cannot be converted keeps its setting as it was and is reported at the end.
    std::optional<ErrorConversion> error;
    QString textoBalanza;
    bool hayBalanza = false;
    QString tipo14;
    QString *fuentes[] = {&FuenteEtiquetas,  &FuenteEdits,       &FuenteCombos,  &FuentePaneles,
                          &FuenteGrupos,     &FuenteChecks,      &FuenteReserva, &FuenteGrillas,
                          &FuenteFormularios, &FuenteMascaras,   &FuenteBotones};

    constexpr int tasa = n(TipoVarios::Tasa);
    for (const FilaVarios &f : filas) {
        const QString &it = f.item;
        // Named tax rates and "Puntos" come only from type 0 rows, "MinBoleta" only from type 1,
        // so a family or other list entry of the same name cannot change a rate.
        bool nombrada = true;
        if (it == "IVA" && f.tipo == tasa)
            IVA = numero(f.valor);
        else if (it.toUpper() == "COPIAS")
            CopiasBoleta = redondeado(f.valor);
        else if (it == "Bebida" && f.tipo == tasa)
            TasaBebida = numero(f.valor);
        else if (it == "Cerveza" && f.tipo == tasa)
            TasaCerveza = numero(f.valor);
        else if (it == "Vino" && f.tipo == tasa)
            TasaVino = numero(f.valor);
        else if (it == "Pisco" && f.tipo == tasa)
            TasaPisco = numero(f.valor);
        else if (it == "Licor" && f.tipo == tasa)
            TasaLicor = numero(f.valor);
        else if (it == "Whisky" && f.tipo == tasa)
            TasaWhisky = numero(f.valor);
        else if (it == "Bebidas 2" && f.tipo == tasa)
            TasaBebidas2 = numero(f.valor);
        else if (it == "Puntos" && f.tipo == tasa)
            FactorPuntos = numero(f.valor);
        else if (it == "MinBoleta" && f.tipo == n(TipoVarios::MinimoBoleta))
            MinimoBoleta = numero(f.valor);
        else if (it == "CodigoBalanza") {
            hayBalanza = true;
            textoBalanza = Redondeo::Formato(numero(f.valor), 3);
        } else
            nombrada = false;

        if (!nombrada) {
            using enum TipoVarios;
            switch (static_cast<TipoVarios>(f.tipo)) {
            case NombreNegocio: Definic::NombreNegocio = it; break;
            case DireccionNegocio: Definic::DireccionNegocio = it; break;
            case DescuentoMaximo: Definic::DescuentoMaximo = redondeado(f.valor); break;
            case EnlaceAyuda1: Definic::EnlaceAyuda1 = it; break;
            case EnlaceAyuda2: Definic::EnlaceAyuda2 = it; break;
            case EnlaceAyuda3: Definic::EnlaceAyuda3 = it; break;
            case EditaFamilias: tipo14 = it; break;
            case ColorEtiquetas:
                try {
                    Color(it);
                    Definic::ColorEtiquetas = it;
                } catch (const ErrorConversion &e) {
                    if (!error)
                        error = e;
                }
                break;
            case PuertoImpresora: Definic::PuertoImpresora = it; break;
            case LargoBoleta: Definic::LargoBoleta = redondeado(f.valor); break;
            case PuertoGaveta: Definic::PuertoGaveta = it; break;
            case PermisoDescuento:
                Definic::PermisoDescuento = it;
                PorcDescuentoPermiso = redondeado(f.valor);
                break;
            case RecargoNocturno: {
                // An unreadable window charges no surcharge; the rows after it still apply.
                try {
                    QTime inicio = InicioRecargo, fin = FinRecargo;
                    if (!it.isEmpty()) {
                        inicio = hora(it.mid(0, 5), it);
                        fin = hora(it.mid(6, 5), it);
                    }
                    Definic::RecargoNocturno = redondeado(f.valor);
                    VentanaRecargo = it;
                    InicioRecargo = inicio;
                    FinRecargo = fin;
                } catch (const ErrorConversion &e) {
                    if (!error)
                        error = e;
                }
                break;
            }
            case ValidarSaldo: case TipoImpresora: case TraspasoSinBodega: case VisorProductos:
            case MediosDePago: case ExportaArchivos: case ModoNotaVenta: case ModoBoletaFiscal:
            case RedondeoTotal: case TipoDeVenta: case VisorSaldos:
                interruptores[f.tipo] = redondeado(f.valor);
                break;
            default:
                if (f.tipo >= n(PrimeraFuente) && f.tipo <= n(UltimaFuente))
                    *fuentes[f.tipo - n(PrimeraFuente)] = it;
                break;
            }
        }
        if (f.tipo == n(TipoVarios::Familia) && redondeado(f.valor) == 1)
            FamiliasRecargo += it.toUpper() + ' ';
        if (f.tipo == n(TipoVarios::PuntosActivos) || f.tipo == n(TipoVarios::ListaCompras))
            interruptores[f.tipo] = redondeado(f.valor);
    }

    if (hayBalanza) {
        ModoBalanza = textoBalanza.startsWith('0') ? ModoEtiqueta::Cantidad : ModoEtiqueta::Valor;
        PrefijoBalanza = textoBalanza.mid(2, 2);
    } else {
        ModoBalanza = ModoEtiqueta::Valor;
        PrefijoBalanza.clear();
    }
    auto valor = [&](TipoVarios t) { return interruptores.value(n(t), 0); };
    auto igualUno = [&](TipoVarios t) { return valor(t) == 1; };
    auto noCero = [&](TipoVarios t) { return valor(t) != 0; };
    Definic::ValidarSaldo = igualUno(TipoVarios::ValidarSaldo);
    int tipoImp = valor(TipoVarios::TipoImpresora);
    Definic::TipoImpresora = tipoImp == 1   ? ModoImpresion::Texto
                              : tipoImp == 2 ? ModoImpresion::Fiscal
                                             : ModoImpresion::Informe;
    Definic::TraspasoSinBodega = igualUno(TipoVarios::TraspasoSinBodega);
    Definic::VisorProductos = igualUno(TipoVarios::VisorProductos);
    Definic::MediosDePago = noCero(TipoVarios::MediosDePago);
    Definic::ExportaArchivos = igualUno(TipoVarios::ExportaArchivos);
    Definic::ModoNotaVenta = igualUno(TipoVarios::ModoNotaVenta);
    Definic::ModoBoletaFiscal = igualUno(TipoVarios::ModoBoletaFiscal);
    Definic::RedondeoTotal = noCero(TipoVarios::RedondeoTotal);
    Definic::TipoDeVenta = noCero(TipoVarios::TipoDeVenta);
    Definic::VisorSaldos = igualUno(TipoVarios::VisorSaldos);
    Definic::PuntosActivos = igualUno(TipoVarios::PuntosActivos);
    Definic::ListaCompras = igualUno(TipoVarios::ListaCompras);
    Definic::EditaFamilias = tipo14 == "S";
    for (QString *f : fuentes)
        if (!f->isEmpty() && existeArchivoFuente && existeArchivoFuente(*f))
            *f = FuenteArchivo;
    if (error)
        throw *error;
}

} // namespace Varios

namespace Varios {

QVector<FilaVarios> Filas(bd::Transaccion &t) {
    QVector<FilaVarios> filas;
    for (const bd::Fila &f : t.consultar("select ITEM, VALOR, TIPOITEM from VARIOS"))
        filas.push_back({f[0].toString(), f[1], f[2].toInt()});
    return filas;
}

QStringList ArchivosFuente(bd::Transaccion &t) {
    QStringList r;
    for (const bd::Fila &f : t.consultar(
             "select ITEM from VARIOS where TIPOITEM >= ? group by ITEM",
             {n(TipoVarios::PrimeraFuente)}))
        r << f[0].toString();
    return r;
}

QStringList Familias(bd::Transaccion &t) {
    QStringList r;
    for (const bd::Fila &f :
         t.consultar("select ITEM from VARIOS where TIPOITEM = ?", {n(TipoVarios::Familia)}))
        r << f[0].toString();
    return r;
}

QVariant Valor(bd::Transaccion &t, TipoVarios tipo) {
    return t.escalar("select VALOR from VARIOS where TIPOITEM = ?", {n(tipo)});
}

QVariant Copias(bd::Transaccion &t) {
    return t.escalar("select first 1 VALOR from VARIOS where ITEM = 'Copias'");
}

int FijarValor(bd::Transaccion &t, TipoVarios tipo, const QVariant &valor) {
    return t.ejecutar("update VARIOS set VALOR = ? where TIPOITEM = ?", {valor, n(tipo)});
}

int FijarValor(bd::Transaccion &t, TipoVarios tipo, const QString &item, const QVariant &valor) {
    return t.ejecutar("update VARIOS set VALOR = ? where ITEM = ? and TIPOITEM = ?",
                      {valor, item, n(tipo)});
}

int FijarTexto(bd::Transaccion &t, TipoVarios tipo, const QString &texto) {
    ExigirTexto(texto, QStringLiteral("Texto"));
    return t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = ?", {texto, n(tipo)});
}

int FijarTextoYValor(bd::Transaccion &t, TipoVarios tipo, const QString &texto,
                     const QVariant &valor) {
    ExigirTexto(texto, QStringLiteral("Texto"));
    return t.ejecutar("update VARIOS set ITEM = ?, VALOR = ? where TIPOITEM = ?",
                      {texto, valor, n(tipo)});
}

void AgregarFamilia(bd::Transaccion &t, const QString &nombre) {
    ExigirTexto(nombre, QStringLiteral("Familia"));
    t.ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values (?, null, ?)",
               {nombre, n(TipoVarios::Familia)});
}

int RenombrarFamilia(bd::Transaccion &t, const QString &anterior, const QString &nuevo) {
    return t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = ? and ITEM = ?",
                      {nuevo, n(TipoVarios::Familia), anterior});
}

int EliminarFamilia(bd::Transaccion &t, const QString &nombre) {
    return t.ejecutar("delete from VARIOS where TIPOITEM = ? and ITEM = ?",
                      {n(TipoVarios::Familia), nombre});
}

std::optional<QVariant> DeCaja(bd::Transaccion &t, ItemCaja item, const QString &caja) {
    if (auto f = t.primera("select VALORTEXTO from VARIOSCORRE where ITEM = ? and CAJA = ?",
                           {static_cast<int>(item), caja}))
        return (*f)[0];
    return std::nullopt;
}

void AsegurarImpresoraDeCaja(bd::Transaccion &t, const QString &caja, const QString &impresora,
                             const QString &descripcion) {
    const int item = static_cast<int>(ItemCaja::Impresora);
    const auto actual = DeCaja(t, ItemCaja::Impresora, caja);
    if (!actual)
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA, DESCRIPCION) "
                   "values (?, ?, ?, ?)",
                   {item, impresora, caja, descripcion});
    else if (actual->isNull())
        t.ejecutar("update VARIOSCORRE set VALORTEXTO = ? where ITEM = ? and CAJA = ?",
                   {impresora, item, caja});
}

} // namespace Varios
