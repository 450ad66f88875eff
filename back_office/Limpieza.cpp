/*
 * Deletes history rows dated up to a cut-off day and repairs product data. Transacciones, Deudas
 * and Compras run their deletes inside a transaction the caller supplies and return one Conteo per
 * table. Each of their dated deletes goes through paso, which binds the instant after the cut-off
 * day and then calls the test hook entrePasos. Productos and RevisaDatosProductos open their own
 * transactions through MainDataModule, with one commit per product. The hooks entrePasos and
 * abrirArchivo are file-scope state that tests replace through fijarEntrePasos and
 * fijarAbrirArchivo.
 */
#include "back_office/Limpieza.h"

#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Reloj.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace Limpieza {

namespace {

// Empty by default, so paso skips it outside tests.
std::function<void(const QString &)> entrePasos;
// The default opener hands the log file to the desktop's associated program.
std::function<void(const QString &)> abrirArchivo = [](const QString &f) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(f));
};

// Marks a NUEVOPRD pool code as free. Productos, LiberarCodigos and RevisaDatosProductos compare
// against or write this exact text.
const char *const Disponible = "*** DISPONIBLE ***";

// Exclusive upper bound, the midnight that starts the next day: for cut-off day D it binds D+1 at
// 00:00, so a row at 23:59 on D is deleted and one at 00:00 on D+1 stays.
QDateTime finDelCorte(const QDate &corte) {
    return QDateTime(corte.addDays(1), QTime(0, 0));
}

// Each statement given here takes exactly one parameter, the bound from finDelCorte; whatever
// t.ejecutar returns is recorded as that table's row count.
void paso(Conteos &c, bd::Transaccion &t, const QString &tabla, const QString &sql,
          const QDate &corte) {
    c.push_back({tabla, t.ejecutar(sql, {finDelCorte(corte)})});
    if (entrePasos)
        entrePasos(tabla);
}

} // namespace

Conteos Transacciones(bd::Transaccion &t, const QDate &corte) {
    Conteos c;
    paso(c, t, "TRXCAJA", "delete from TRXCAJA where FECHA < ?", corte);
    paso(c, t, "TRXSTOCK", "delete from TRXSTOCK where FECHA < ?", corte);
    // Lines go with the headers removed: a sale another till commits meanwhile keeps its own.
    paso(c, t, "TRXSOPER",
         "delete from TRXSOPER l where exists (select 1 from TOTOPERC c "
         "where c.NROOPERACION = l.NROOPERACION and c.FECHA < ?)",
         corte);
    // The headers go only after their lines, because the TRXSOPER delete above finds its lines
    // through these headers.
    paso(c, t, "TOTOPERC", "delete from TOTOPERC where FECHA < ?", corte);
    // Lines left without a header (an older clean-up, a header removed by hand) go too when
    // they are numbered below every header kept: all of them when no header is left. A sale
    // committed meanwhile has its header, so its lines stay.
    const int sueltas = t.ejecutar(
        "delete from TRXSOPER l where not exists (select 1 from TOTOPERC c "
        "where c.NROOPERACION = l.NROOPERACION) and (not exists (select 1 from TOTOPERC) "
        "or l.NROOPERACION < (select min(NROOPERACION) from TOTOPERC))");
    // The orphan lines are added into the existing TRXSOPER entry, so callers see one count per
    // table.
    for (Conteo &x : c)
        if (x.tabla == QLatin1String("TRXSOPER"))
            x.filas += sueltas;
    return c;
}

Conteos Deudas(bd::Transaccion &t, const QDate &corte) {
    Conteos c;
    paso(c, t, "OPDEUDA", "delete from OPDEUDA where FECHA < ?", corte);
    paso(c, t, "TRXDDBOL", "delete from TRXDDBOL where FECHA < ?", corte);
    return c;
}

Conteos Compras(bd::Transaccion &t, const QDate &corte) {
    Conteos c;
    // Lines first, found through COMPRAS.FECHA by matching NRODOC to NRODOCUMENTO; deleting
    // COMPRAS first would leave nothing to find them by.
    paso(c, t, "PRODCOMP",
         "delete from PRODCOMP l where exists (select 1 from COMPRAS c "
         "where c.NRODOC = l.NRODOCUMENTO and c.FECHA < ?)",
         corte);
    paso(c, t, "COMPRAS", "delete from COMPRAS where FECHA < ?", corte);
    return c;
}

// The candidates are read once, then each product is decided in its own Guardar. A bd::Error from
// one product is swallowed, and eliminados counts only the transactions that returned true.
int Productos(const QDate &corte, const std::function<void(const QString &)> &aviso) {
    const QVector<bd::Fila> candidatos = MainDataModule->Leer([](bd::Transaccion &t) {
        return t.consultar("select CODIDBASICO, DESCRIPCION from MAESPRDT2");
    });
    int eliminados = 0;
    for (const bd::Fila &f : candidatos) {
        const QString c = f[0].toString(), d = f[1].toString();
        aviso("Verificando Producto " + c + " " + d);
        try {
            const bool fuera = MainDataModule->Guardar([&](bd::Transaccion &t) {
                // A stock move dated after the cut-off day keeps the product.
                if (t.primera("select first 1 1 from TRXSTOCK where CODIDBASICO = ? and FECHA >= ?",
                              {c, finDelCorte(corte)}))
                    return false;
                // Goods still on hand keep their product.
                if (t.primera("select 1 from MAESTOCK where CODIDBASICO = ? and "
                              "(coalesce(ACTUALNEGOCIO, 0) <> 0 or coalesce(ACTUALSALA, 0) <> 0 "
                              "or coalesce(ACTUALBOD, 0) <> 0)",
                              {c}))
                    return false;
                // Product, stock row and pool code change in one transaction, so the code is
                // marked free only if both deletes commit.
                aviso("Eliminando Producto " + c + " " + d);
                t.ejecutar("delete from MAESPRDT where CODIDBASICO = ?", {c});
                t.ejecutar("delete from MAESTOCK where CODIDBASICO = ?", {c});
                t.ejecutar("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?",
                           {Disponible, c});
                return true;
            });
            eliminados += fuera ? 1 : 0;
        } catch (const bd::Error &) {
            // This product only: the pass goes on with the next.
        }
    }
    return eliminados;
}

// A bulk pass: any pool row whose code has no MAESPRDT row is rewritten to Disponible, whatever
// its description was.
void LiberarCodigos(bd::Transaccion &t) {
    t.ejecutar("update NUEVOPRD n set DESCRIPCION = ? where not exists "
               "(select 1 from MAESPRDT p where p.CODIDBASICO = n.CODIDBASICO)",
               {Disponible});
}

// The counts are discarded; only reading each table through matters.
void Recolectar(bd::Transaccion &t) {
    for (const char *tabla : {"TRXCAJA", "TRXSTOCK", "TRXSOPER", "TOTOPERC", "OPDEUDA", "TRXDDBOL",
                              "PRODCOMP", "COMPRAS", "MAESPRDT", "MAESTOCK"})
        t.escalar(QStringLiteral("select count(*) from %1").arg(tabla));
}

// Appends to the log and writes the title block only when the file did not exist yet. A failed
// open throws before any repair.
int RevisaDatosProductos() {
    QFile log(Rutas::LogProductos());
    const bool nuevo = !log.exists();
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        throw bd::Error(QStringLiteral("No se pudo abrir el archivo %1.").arg(log.fileName()));
    log.write(nuevo ? "REVISION DATOS DE PRODUCTO\r\n--------------------------\r\n\r\n\r\n"
                    : "\r\n");
    // entradas counts logged lines. Each line is flushed at once, so the file keeps what was
    // repaired even if a later step throws.
    int entradas = 0;
    auto anotar = [&](const QString &c, const QString &d) {
        const QDateTime ahora = Reloj::Ahora();
        log.write((ahora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + "  Revisar Producto " +
                   c + ", " + d + "\r\n")
                      .toUtf8());
        log.flush();
        ++entradas;
    };
    // First pass: each product without a stock row gets one with every limit and quantity at zero,
    // in its own commit, and is then logged.
    const QVector<bd::Fila> sinStock = MainDataModule->Leer([](bd::Transaccion &t) {
        return t.consultar("select p.CODIDBASICO, p.DESCRIPCION from MAESPRDT p where not exists "
                           "(select 1 from MAESTOCK s where s.CODIDBASICO = p.CODIDBASICO) "
                           "order by p.NROREGISTRO");
    });
    for (const bd::Fila &f : sinStock) {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("insert into MAESTOCK (CODIDBASICO, DESCRIPCION, MINNEGOCIO, MAXNEGOCIO, "
                       "MINSALA, MAXSALA, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) "
                       "values (?, ?, 0, 0, 0, 0, 0, 0, 0)",
                       {f[0], f[1]});
        });
        anotar(f[0].toString(), f[1].toString());
    }
    // Second pass over every stock row. Column 2 counts pool rows still marked free for the code,
    // and column 3 counts products with the code. A row that needs neither repair is skipped.
    const QVector<bd::Fila> stock = MainDataModule->Leer([](bd::Transaccion &t) {
        return t.consultar(
            "select s.CODIDBASICO, s.DESCRIPCION, "
            "(select count(*) from NUEVOPRD n where n.CODIDBASICO = s.CODIDBASICO and "
            "n.DESCRIPCION = ?), "
            "(select count(*) from MAESPRDT p where p.CODIDBASICO = s.CODIDBASICO) "
            "from MAESTOCK s",
            {Disponible});
    });
    for (const bd::Fila &f : stock) {
        const bool libre = f[2].toInt() > 0, sinProducto = f[3].toInt() == 0;
        if (!libre && !sinProducto)
            continue;
        const QString c = f[0].toString(), d = f[1].toString();
        // The pool row and the product it now names commit together.
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            // A pool code marked free while a stock row uses it takes the stock row's description.
            if (libre)
                t.ejecutar("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ? and "
                           "DESCRIPCION = ?",
                           {d, c, Disponible});
            // A stock row without a product gets a placeholder product: the code goes as is into
            // CODIDBASICO and trimmed into CODBARRA and CODIDAMPLIADO, with zero prices and costs
            // and family 'comodin'.
            if (sinProducto)
                t.ejecutar("insert into MAESPRDT (CODBARRA, CODIDBASICO, CODIDAMPLIADO, "
                           "DESCRIPCION, MEDIDA, IMPUESTO, COSTO, MARGEN, PRECIOVENTA, "
                           "COSTONETO, PRECIONETO, TIPOACTIVO, ESTADO, FAMILIA) values "
                           "(?, ?, ?, ?, 'Unidad', 0, 0, 0, 0, 0, 0, 'Mercaderia', 'ACTIVO', "
                           "'comodin')",
                           {c.trimmed(), c, c.trimmed(), d});
        });
        // Only a recreated product is logged; a pool update alone adds nothing to entradas.
        if (sinProducto)
            anotar(c, d);
    }
    log.close();
    // The file is opened for the operator only when this run logged entries; otherwise the run
    // only appended the title block or a line break.
    if (entradas > 0)
        abrirArchivo(log.fileName());
    return entradas;
}

void fijarAbrirArchivo(std::function<void(const QString &)> abrir) {
    abrirArchivo = std::move(abrir);
}

void fijarEntrePasos(std::function<void(const QString &)> f) {
    entrePasos = std::move(f);
}

} // namespace Limpieza
