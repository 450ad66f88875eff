/*
 * Reads and writes the sale entry's data: product lookups, this cash box's rows in the three
 * per-window scratch tables, the taxable and exempt split, the critical-stock alert file and the
 * import of an auxiliary catalogue row. Statement texts are built once, in namespace constants or
 * function-local statics, and reused on every call. Any window number outside 1..3 makes Tabla,
 * and so sentencias, throw std::out_of_range. Functions given a bd::Transaccion work inside the
 * caller's transaction, while BorrarFilas, RegistrarLinea, CalculaAfectoexento, ArchivoCritico and
 * ImportarProducto open their own through MainDataModule, Guardar to write and Leer to read.
 * RegistrarLinea lets ReglasVenta::Fusionar choose insert, update, delete or refusal, writes that,
 * then folds the line into the running figures.
 */
#include "sale_room/DatosVenta.h"
#include "sale_room/LineasVenta.h"

#include "core/Ajustes.h"
#include "core/DatosTemporales.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"

#include <QDir>
#include <QFile>

#include <bit>

using namespace ReglasVenta;

namespace DatosVenta {

namespace {
// The stock row comes in the same read: the entry shows it with the product. Columns are read
// by position, in this order.
const char *const columnasProducto =
    "SELECT P.CODIDBASICO, P.DESCRIPCION, P.MEDIDA, P.PRECIOVENTA, P.FAMILIA, S.CODIDBASICO, "
    "S.ACTUALNEGOCIO, S.MINNEGOCIO "
    "FROM MAESPRDT P LEFT JOIN MAESTOCK S ON S.CODIDBASICO = P.CODIDBASICO WHERE ";

// Maps a columnasProducto row by position. Code and measure lose their surrounding spaces so they
// compare equal to typed text.
Producto aProducto(const bd::Fila &f) {
    Producto p;
    p.codigo = f[0].toString().trimmed();
    p.descripcion = f[1].toString();
    p.medida = f[2].toString().trimmed();
    p.precio = f[3].toDouble();
    p.familia = f[4].toString();
    // Column 5 is MAESTOCK's own key, so it is null exactly when the LEFT JOIN found no stock row;
    // stock then stays empty rather than reading as zero.
    if (!f[5].isNull())
        p.stock = Stock{f[6].toDouble(), f[7].toDouble()};
    return p;
}

// The product of an internal code: one row at most.
const QString porBasico = QString::fromLatin1(columnasProducto) + "P.CODIDBASICO = ?";

// Several products may share a barcode or an extended code: the lowest internal code wins.
// Embedded, the rows are few, so they are compared here (an ORDER BY would walk the whole key
// index). On a server the engine picks the code, so the row comes in one call.
struct Busqueda {
    QString local, servidor;
    // Example: codes 0012 and 0007 share a barcode. The local text returns both rows and
    // porColumna keeps 0007; the server text's MIN subquery makes the engine return only the 0007
    // row.
    explicit Busqueda(const char *columna)
        : local(QString::fromLatin1(columnasProducto) + "P." + columna + " = ?"),
          servidor(QString::fromLatin1(columnasProducto) +
                   "P.CODIDBASICO = (SELECT MIN(M.CODIDBASICO) FROM MAESPRDT M WHERE M." +
                   columna + " = ?)") {}
};
const Busqueda porAmpliado("CODIDAMPLIADO"), porBarra("CODBARRA");

// Remote: unica returning false means no product matched. Embedded: every match is read and the
// smallest code by QString comparison is kept; an empty result leaves r empty.
std::optional<Producto> porColumna(bd::Transaccion &t, const Busqueda &b, const QString &v) {
    if (t.conexion().remota()) {
        bd::Sentencia s(t, b.servidor);
        if (!s.unica({v}))
            return std::nullopt;
        return aProducto(s.fila());
    }
    std::optional<Producto> r;
    bd::Sentencia s(t, b.local);
    s.ejecutar({v});
    while (s.siguiente()) {
        Producto p = aProducto(s.fila());
        if (!r || p.codigo < r->codigo)
            r = std::move(p);
    }
    return r;
}

// CODIDBASICO is the key, so at most one row comes back and unica is enough.
std::optional<Producto> porCodigo(bd::Transaccion &t, const QString &codigo) {
    auto f = t.unica(porBasico, {codigo});
    return f ? std::optional(aProducto(*f)) : std::nullopt;
}

// Sale n's statements, their texts made once.
struct SentenciasVenta {
    QString fila, insertar, actualizar, borrar, sumar, agregar, cantidad;
};
// The lambda runs once, on the first call, and builds the statements of all three windows; later
// calls only pick one.
const SentenciasVenta &sentencias(int venta) {
    static const auto todas = [] {
        std::array<SentenciasVenta, 3> r;
        for (int i = 0; i < 3; ++i) {
            const QString tabla = QString::fromLatin1(DatosTemporales::Tablas[i]);
            // The product's row and whether the sale had any, in one read under the write; the
            // sale's other rows are looked for only when this product has none.
            r[i].fila = "SELECT T.CODIDBASICO, T.DESCRIPCION, T.PRECIO, T.CANTIDAD, T.SUBTOTAL, "
                        "T.DESCUENTO, T.TOTAL, IIF(T.CODIDBASICO IS NOT NULL OR EXISTS (SELECT 1 "
                        "FROM " + tabla + " WHERE CAJA = ?), 1, 0) FROM RDB$DATABASE LEFT JOIN " +
                        tabla + " T ON T.CODIDBASICO = ? AND T.CAJA = ?";
            r[i].insertar = "INSERT INTO " + tabla +
                            " (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, DESCUENTO, "
                            "TOTAL, CAJA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
            r[i].actualizar = "UPDATE " + tabla +
                              " SET CANTIDAD = ?, SUBTOTAL = ?, TOTAL = ?, DESCUENTO = ? "
                              "WHERE CODIDBASICO = ? AND CAJA = ?";
            r[i].borrar = "DELETE FROM " + tabla + " WHERE CODIDBASICO = ? AND CAJA = ?";
            // A line that adds units merges in the engine: the double sums are the ones this
            // program would make, so only the three-decimal rounding is left to check here.
            // The row keeps its discount (see Fusionar).
            r[i].sumar = "UPDATE " + tabla +
                         " SET CANTIDAD = COALESCE(CANTIDAD, 0) + ?, "
                         "SUBTOTAL = COALESCE(SUBTOTAL, 0) + ?, TOTAL = COALESCE(TOTAL, 0) + ? "
                         "WHERE CODIDBASICO = ? AND CAJA = ? "
                         "RETURNING CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, TOTAL, "
                         "DESCUENTO";
            // A new line: whether the sale had rows, and the insert, in one statement.
            r[i].agregar = "EXECUTE BLOCK (C CHAR(4) = ?, D VARCHAR(50) = ?, "
                           "P DOUBLE PRECISION = ?, Q DOUBLE PRECISION = ?, "
                           "S DOUBLE PRECISION = ?, T DOUBLE PRECISION = ?, CAJA VARCHAR(20) = ?) "
                           "RETURNS (HABIA SMALLINT) AS BEGIN "
                           "HABIA = IIF(EXISTS (SELECT 1 FROM " + tabla +
                           " WHERE CAJA = :CAJA), 1, 0); "
                           "INSERT INTO " + tabla +
                           " (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, DESCUENTO, "
                           "TOTAL, CAJA) VALUES (:C, :D, :P, :Q, :S, 0, :T, :CAJA); SUSPEND; END";
            // Used only after a summed quantity was rounded, to rewrite that one column.
            r[i].cantidad =
                "UPDATE " + tabla + " SET CANTIDAD = ? WHERE CODIDBASICO = ? AND CAJA = ?";
        }
        return r;
    }();
    // Validates before indexing: venta 0 or 4 throws instead of reading outside the array.
    Tabla(venta); // refuses a window out of range
    return todas[venta - 1];
}

} // namespace

// Windows 1..3 map to DatosTemporales::Tablas[0..2]; any other number throws.
QString Tabla(int venta) {
    if (venta < 1 || venta > 3)
        throw std::out_of_range("venta");
    return QString::fromLatin1(DatosTemporales::Tablas[venta - 1]);
}

QString SqlGrilla(int venta) {
    return QStringLiteral("select CODIDBASICO, DESCRIPCION, CANTIDAD, TOTAL from %1 "
                          "where CAJA = ? order by CODIDBASICO")
        .arg(Tabla(venta));
}

// One UNION ALL read instead of three. Each branch needs its own cash-box parameter, hence three
// copies of caja. Rows come sorted by window, then code.
std::array<QVector<bd::Fila>, 3> Grillas(bd::Transaccion &t) {
    static const auto nombres = std::make_shared<const QStringList>(
        QStringList{"CODIDBASICO", "DESCRIPCION", "CANTIDAD", "TOTAL"});
    static const QString sql = [] {
        QString r;
        for (int v = 1; v <= 3; ++v)
            r += QStringLiteral("%1select %2, CODIDBASICO, DESCRIPCION, CANTIDAD, TOTAL from %3 "
                                "where CAJA = ? ")
                     .arg(v > 1 ? QStringLiteral("union all ") : QString())
                     .arg(v)
                     .arg(Tabla(v));
        return r + QStringLiteral("order by 1, 2");
    }();
    const QString &caja = Ajustes::Actual().caja.NombreCaja;
    std::array<QVector<bd::Fila>, 3> r;
    for (const bd::Fila &f : t.consultar(sql, {caja, caja, caja}))
        r[f[0].toInt() - 1].push_back(bd::Fila(nombres, f.valores().mid(1)));
    return r;
}

// Tries internal code, then extended code, then barcode, each only when CamposBusqueda says the
// text could be that field, and stops at the first hit. A text fitting none returns empty without
// reading.
std::optional<Producto> BuscaProducto(bd::Transaccion &t, const QString &texto) {
    Campos c = CamposBusqueda(texto);
    std::optional<Producto> p;
    if (c.basico)
        p = porCodigo(t, texto);
    if (!p && c.ampliado)
        p = porColumna(t, porAmpliado, texto);
    if (!p && c.barra)
        p = porColumna(t, porBarra, texto);
    return p;
}

std::optional<Producto> ProductoPorCodigo(bd::Transaccion &t, const QString &codigo) {
    return porCodigo(t, codigo);
}

int ContarFilas(bd::Transaccion &t, int venta) {
    return t
        .escalar("SELECT COUNT(*) FROM " + Tabla(venta) + " WHERE CAJA = ?",
                 {Ajustes::Actual().caja.NombreCaja})
        .toInt();
}

// The subqueries select from the one-row RDB$DATABASE, so exactly one row comes back and *f is
// never empty.
std::array<int, 3> ContarFilasVentas(bd::Transaccion &t) {
    const QString &caja = Ajustes::Actual().caja.NombreCaja;
    auto f = t.primera("SELECT (SELECT COUNT(*) FROM TMPVENTA WHERE CAJA = ?), "
                       "(SELECT COUNT(*) FROM TMPVENT2 WHERE CAJA = ?), "
                       "(SELECT COUNT(*) FROM TMPVENT3 WHERE CAJA = ?) FROM RDB$DATABASE",
                       {caja, caja, caja});
    return {(*f)[0].toInt(), (*f)[1].toInt(), (*f)[2].toInt()};
}

// Reads every column so LineasVenta::DeFila builds the line exactly as LineasVenta::Leer would.
std::optional<LineaVenta> Fila(bd::Transaccion &t, int venta, const QString &codigo) {
    auto f = t.primera("SELECT * FROM " + Tabla(venta) + " WHERE CODIDBASICO = ? AND CAJA = ?",
                       {codigo, Ajustes::Actual().caja.NombreCaja});
    if (!f)
        return std::nullopt;
    return LineasVenta::DeFila(*f);
}

// Runs and commits in its own transaction and empties only this cash box's rows of the window.
void BorrarFilas(int venta) {
    MainDataModule->Guardar([&](bd::Transaccion &t) {
        t.ejecutar("DELETE FROM " + Tabla(venta) + " WHERE CAJA = ?",
                   {Ajustes::Actual().caja.NombreCaja});
    });
}

// Positive quantities take a short path: add in the engine, or insert when nothing was updated.
// Zero or negative quantities read the current row, let Fusionar decide and write the chosen
// action. After commit the figures restart from this line when the sale had no rows before, and
// otherwise grow by it.
Fusion RegistrarLinea(int venta, const Linea &l, CifrasVenta &cifras, LineaVenta *fila) {
    const SentenciasVenta &sql = sentencias(venta);
    const QString &caja = Ajustes::Actual().caja.NombreCaja;
    bool habia = false;
    LineaVenta escrita;
    Fusion hecho = MainDataModule->Guardar([&](bd::Transaccion &t) {
        if (l.cantidad > 0) {
            // Units added never delete nor refuse (see Fusionar): update, or insert when the
            // product had no row.
            bd::Sentencia s(t, sql.sumar);
            s.ejecutar({l.cantidad, l.subtotal, l.total, l.codigo, caja}, false);
            const bd::Fila &g = s.fila();
            // A null code in the returned row means the UPDATE matched no row for this product and
            // cash box.
            if (!g[0].isNull()) {
                habia = true;
                // RETURNING puts TOTAL before DESCUENTO, so g[5] is the total and g[6] the
                // discount, unlike in the fila statement.
                const double suma = g[3].toDouble();
                escrita = {.codigo = g[0].toString().trimmed(),
                           .descripcion = g[1].toString(),
                           .precio = g[2].toDouble(),
                           .cantidad = Redondeo::Cantidad(suma),
                           .subtotal = g[4].toDouble(),
                           .descuento = g[6].toDouble(),
                           .total = g[5].toDouble()};
                // Whole units and most weights sum to thousandths already.
                if (std::bit_cast<quint64>(escrita.cantidad) != std::bit_cast<quint64>(suma))
                    t.escribir(sql.cantidad, {escrita.cantidad, l.codigo, caja});
                return Fusion::Actualizar;
            }
            const ResultadoFusion r = Fusionar(std::nullopt, l);
            escrita = r.fila;
            // Cut to 50 characters to fit the block's VARCHAR(50) parameter.
            escrita.descripcion = r.fila.descripcion.left(50);
            bd::Sentencia a(t, sql.agregar);
            a.unica({escrita.codigo, escrita.descripcion, escrita.precio, escrita.cantidad,
                     escrita.subtotal, escrita.total, caja});
            // HABIA is computed before the INSERT, so it reflects only rows that existed before
            // this line.
            habia = a.fila()[0].toInt() == 1;
            return r.accion;
        }
        // The LEFT JOIN from RDB$DATABASE always yields one row, so dereferencing is sound.
        // Parameters follow placeholder order: the EXISTS cash box, the code, the join's cash box.
        const bd::Fila g = *t.unica(sql.fila, {caja, l.codigo, caja});
        std::optional<LineaVenta> actual;
        if (!g[0].isNull()) {
            LineaVenta a;
            a.codigo = g[0].toString().trimmed();
            a.descripcion = g[1].toString();
            a.precio = g[2].toDouble();
            a.cantidad = g[3].toDouble();
            a.subtotal = g[4].toDouble();
            a.descuento = g[5].toDouble();
            a.total = g[6].toDouble();
            actual = std::move(a);
        }
        // 1 when this product has a row or any row of this cash box exists.
        habia = g[7].toInt() == 1;
        ResultadoFusion r = Fusionar(actual, l);
        const LineaVenta &f = r.fila;
        escrita = f;
        // Only an insert writes the description; updates and deletes keep the stored one
        // untouched.
        if (r.accion == Fusion::Insertar)
            escrita.descripcion = f.descripcion.left(50);
        switch (r.accion) {
        case Fusion::Insertar:
            t.escribir(sql.insertar, {f.codigo, escrita.descripcion, f.precio, f.cantidad,
                                      f.subtotal, f.descuento, f.total, caja});
            break;
        case Fusion::Actualizar:
            t.escribir(sql.actualizar,
                       {f.cantidad, f.subtotal, f.total, f.descuento, f.codigo, caja});
            break;
        case Fusion::Borrar:
            t.escribir(sql.borrar, {f.codigo, caja});
            break;
        case Fusion::Rechazar:
            break;
        }
        return r.accion;
    });
    // A refusal leaves both fila and cifras as they were.
    if (hecho == Fusion::Rechazar)
        return hecho;
    if (fila)
        *fila = escrita;
    // Example: the previous sale left a total of 5000 and the table is now empty; a line totalling
    // 1200 sets the total to 1200 rather than 6200.
    if (!habia) {
        cifras.subtotal = l.subtotal;
        cifras.total = l.total;
    } else {
        cifras.subtotal += l.subtotal;
        cifras.total += l.total;
    }
    return hecho;
}

// The LEFT JOIN keeps lines whose product is gone. PRODUCTO, the product's own key, tells that
// case from a null IMPUESTO: only a missing product leaves impuesto empty for ReglasVenta.
void CalculaAfectoexento(int venta, CifrasVenta &cifras) {
    QVector<FilaImpuesto> filas;
    MainDataModule->Leer([&](bd::Transaccion &t) {
        for (const auto &f : t.consultar(
                 "SELECT v.TOTAL, p.CODIDBASICO AS PRODUCTO, p.IMPUESTO FROM " + Tabla(venta) +
                     " v LEFT JOIN MAESPRDT p ON p.CODIDBASICO = v.CODIDBASICO "
                     "WHERE v.CAJA = ?",
                 {Ajustes::Actual().caja.NombreCaja})) {
            FilaImpuesto fi{f["TOTAL"].toDouble(), std::nullopt};
            if (!f["PRODUCTO"].isNull())
                fi.impuesto = f["IMPUESTO"].toInt();
            filas.append(fi);
        }
    });
    AfectoExento r = ReglasVenta::CalculaAfectoexento(filas);
    cifras.afecto = r.afecto;
    cifras.exento = r.exento;
}

// True also when nothing needs writing: no export folder configured, folder missing, or no alert
// message for these figures. A product missing from MAESPRDT leaves barcode and description empty.
// Each record is tab-separated, UTF-8, CRLF-ended.
bool ArchivoCritico(const QString &codigo, int stock, int minimo) {
    const QString dir = Ajustes::Actual().equipo.DirExportacion;
    if (dir.isEmpty() || !QDir(dir).exists())
        return true;
    auto mensaje = MensajeAlerta(stock, minimo);
    if (!mensaje)
        return true;
    QString barra, descripcion;
    MainDataModule->Leer([&](bd::Transaccion &t) {
        if (auto f = t.primera("SELECT CODBARRA, DESCRIPCION FROM MAESPRDT WHERE CODIDBASICO = ?",
                               {codigo})) {
            barra = (*f)["CODBARRA"].toString();
            descripcion = (*f)["DESCRIPCION"].toString();
        }
    });
    QFile f(Rutas::En(dir, "AlertaStockCritico.txt"));
    // Checked before opening, because opening in append mode creates the file; the header is
    // written only into a new file.
    bool nuevo = !f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray datos;
    if (nuevo)
        datos += QByteArray(CabeceraAlerta) + "\r\n";
    QStringList cols{Reloj::Hoy().toString("dd/MM/yyyy"),
                     codigo,
                     barra,
                     descripcion,
                     QString::number(stock),
                     QString::number(minimo),
                     *mensaje};
    datos += cols.join('\t').toUtf8() + "\r\n";
    // False on a short write or a failed flush as well as on a failed open.
    return f.write(datos) == datos.size() && f.flush();
}

QString ArchivoCatalogo() {
    const QString carpeta = Ajustes::Actual().equipo.DirAuxiliar;
    if (carpeta.isEmpty() || !QDir(carpeta).exists())
        return {};
    // The case-insensitive match finds any casing on case-sensitive file systems; the returned
    // path keeps the stored name.
    for (const QString &nombre : QDir(carpeta).entryList(QDir::Files))
        if (nombre.compare("MaesPrdt.db", Qt::CaseInsensitive) == 0)
            return Rutas::En(carpeta, nombre);
    return {};
}

// Pool rows carrying the marker description whose code has no MAESPRDT row are free; the lowest is
// taken. The code also becomes CODIDAMPLIADO. Any leftover MAESTOCK row is deleted before a fresh
// one with limits 6 and 12 and zero stock is inserted. Writing the description into the pool row
// stops the code from counting as free again.
std::optional<QString> ImportarProducto(const paradox::Registro &r) {
    const QString disponible = "*** DISPONIBLE ***";
    return MainDataModule->Guardar([&](bd::Transaccion &t) -> std::optional<QString> {
        QVariant c = t.escalar(
            "SELECT MIN(n.CODIDBASICO) FROM NUEVOPRD n WHERE n.DESCRIPCION = ? AND NOT EXISTS "
            "(SELECT 1 FROM MAESPRDT p WHERE p.CODIDBASICO = n.CODIDBASICO)",
            {disponible});
        if (c.isNull())
            return std::nullopt;
        const QString codigo = c.toString().trimmed();
        // Null source values stay null instead of becoming an empty string or zero.
        auto texto = [&](const char *campo) {
            QVariant v = r.value(campo);
            return v.isNull() ? QVariant() : QVariant(v.toString());
        };
        auto entero = [&](const char *campo) {
            QVariant v = r.value(campo);
            return v.isNull() ? QVariant() : QVariant(Redondeo::Pesos(v.toDouble()));
        };
        // Cut to 50 characters, and written the same to all three tables.
        const QString descripcion = r.value("Descripcion").toString().left(50);
        t.ejecutar(
            "INSERT INTO MAESPRDT (CODBARRA, CODIDBASICO, CODIDAMPLIADO, DESCRIPCION, "
            "MEDIDA, IMPUESTO, COSTO, MARGEN, PRECIOVENTA, TIPOACTIVO, NROREGISTRO, "
            "COSTONETO, PRECIONETO, ESTADO, FAMILIA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "NEXT VALUE FOR GEN_MAESPRDT_NROREGISTRO, ?, ?, ?, ?)",
            {texto("CodBarra"), codigo, codigo, descripcion, texto("Medida"),
             r.value("Impuesto").isNull() ? QVariant() : QVariant(r.value("Impuesto").toInt()),
             entero("Costo"), entero("Margen"), entero("PrecioVenta"), texto("TipoActivo"),
             entero("CostoNeto"), entero("PrecioNeto"), texto("Estado"), texto("Familia")});
        t.ejecutar("DELETE FROM MAESTOCK WHERE CODIDBASICO = ?", {codigo});
        t.ejecutar("INSERT INTO MAESTOCK (CODIDBASICO, DESCRIPCION, MINNEGOCIO, MAXNEGOCIO, "
                   "MINSALA, MAXSALA, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) "
                   "VALUES (?, ?, 6, 12, 6, 12, 0, 0, 0)",
                   {codigo, descripcion});
        t.ejecutar("UPDATE NUEVOPRD SET DESCRIPCION = ? WHERE CODIDBASICO = ?",
                   {descripcion, codigo});
        return codigo;
    });
}

} // namespace DatosVenta
