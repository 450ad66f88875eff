#include "core/Varios.h"

#include "core/Definic.h"
#include "platform/Redondeo.h"

#include <QHash>

#include <optional>

using namespace Definic;

namespace {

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

    for (const FilaVarios &f : filas) {
        const QString &it = f.item;
        // Named tax rates and "Puntos" come only from type 0 rows, "MinBoleta" only from type 1,
        // so a family or other list entry of the same name cannot change a rate.
        bool nombrada = true;
        if (it == "IVA" && f.tipo == 0)
            IVA = numero(f.valor);
        else if (it.toUpper() == "COPIAS")
            CopiasBoleta = redondeado(f.valor);
        else if (it == "Bebida" && f.tipo == 0)
            TasaBebida = numero(f.valor);
        else if (it == "Cerveza" && f.tipo == 0)
            TasaCerveza = numero(f.valor);
        else if (it == "Vino" && f.tipo == 0)
            TasaVino = numero(f.valor);
        else if (it == "Pisco" && f.tipo == 0)
            TasaPisco = numero(f.valor);
        else if (it == "Licor" && f.tipo == 0)
            TasaLicor = numero(f.valor);
        else if (it == "Whisky" && f.tipo == 0)
            TasaWhisky = numero(f.valor);
        else if (it == "Bebidas 2" && f.tipo == 0)
            TasaBebidas2 = numero(f.valor);
        else if (it == "Puntos" && f.tipo == 0)
            FactorPuntos = numero(f.valor);
        else if (it == "MinBoleta" && f.tipo == 1)
            MinimoBoleta = numero(f.valor);
        else if (it == "CodigoBalanza") {
            hayBalanza = true;
            textoBalanza = Redondeo::Formato(numero(f.valor), 3);
        } else
            nombrada = false;

        if (!nombrada) {
            switch (f.tipo) {
            case 5: NombreNegocio = it; break;
            case 6: DireccionNegocio = it; break;
            case 8: DescuentoMaximo = redondeado(f.valor); break;
            case 9: EnlaceAyuda1 = it; break;
            case 10: EnlaceAyuda2 = it; break;
            case 11: EnlaceAyuda3 = it; break;
            case 14: tipo14 = it; break;
            case 18:
                try {
                    Color(it);
                    ColorEtiquetas = it;
                } catch (const ErrorConversion &e) {
                    if (!error)
                        error = e;
                }
                break;
            case 22: PuertoImpresora = it; break;
            case 23: LargoBoleta = redondeado(f.valor); break;
            case 24: PuertoGaveta = it; break;
            case 28:
                PermisoDescuento = it;
                PorcDescuentoPermiso = redondeado(f.valor);
                break;
            case 31: {
                // An unreadable window charges no surcharge; the rows after it still apply.
                try {
                    QTime inicio = InicioRecargo, fin = FinRecargo;
                    if (!it.isEmpty()) {
                        inicio = hora(it.mid(0, 5), it);
                        fin = hora(it.mid(6, 5), it);
                    }
                    RecargoNocturno = redondeado(f.valor);
                    VentanaRecargo = it;
                    InicioRecargo = inicio;
                    FinRecargo = fin;
                } catch (const ErrorConversion &e) {
                    if (!error)
                        error = e;
                }
                break;
            }
            case 7: case 17: case 19: case 25: case 26: case 27:
            case 29: case 30: case 32: case 33: case 34:
                interruptores[f.tipo] = redondeado(f.valor);
                break;
            default:
                if (f.tipo >= 100 && f.tipo <= 110)
                    *fuentes[f.tipo - 100] = it;
                break;
            }
        }
        if (f.tipo == 2 && redondeado(f.valor) == 1)
            FamiliasRecargo += it.toUpper() + ' ';
        if (f.tipo == 15 || f.tipo == 16)
            interruptores[f.tipo] = redondeado(f.valor);
    }

    if (hayBalanza) {
        ModoBalanza = textoBalanza.startsWith('0') ? "CAN" : "VAL";
        PrefijoBalanza = textoBalanza.mid(2, 2);
    } else {
        ModoBalanza = "VAL";
        PrefijoBalanza.clear();
    }
    auto igualUno = [&](int t) { return interruptores.value(t, 0) == 1; };
    auto noCero = [&](int t) { return interruptores.value(t, 0) != 0; };
    ValidarSaldo = igualUno(7);
    int tipoImp = interruptores.value(17, 0);
    TipoImpresora = (tipoImp == 1 || tipoImp == 2) ? QString::number(tipoImp) : "0";
    TraspasoSinBodega = igualUno(19);
    VisorProductos = igualUno(25);
    MediosDePago = noCero(26);
    ExportaArchivos = igualUno(27);
    ModoNotaVenta = igualUno(29);
    ModoBoletaFiscal = igualUno(30);
    RedondeoTotal = noCero(32);
    TipoDeVenta = noCero(33);
    VisorSaldos = igualUno(34);
    PuntosActivos = igualUno(15);
    ListaCompras = igualUno(16);
    EditaFamilias = tipo14 == "S";
    for (QString *f : fuentes)
        if (!f->isEmpty() && existeArchivoFuente && existeArchivoFuente(*f))
            *f = FuenteArchivo;
    if (error)
        throw *error;
}

} // namespace Varios
