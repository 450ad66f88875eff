/*
 * DescribirEsquema reads a database's system tables in one read-only transaction. It turns each
 * row into a line that starts with its kind and continues with its values, all joined by " | ".
 * Engine-made names are masked or blanked, and null is kept apart from empty. Sorting all lines at
 * the end makes the result independent of query order, so two databases compare as two equal
 * lists. CargarEsquemaInicial runs the initial schema scripts on a connection in a fixed order and
 * stops at the first file it cannot open.
 */
#include "tests/core/DescripcionEsquema.h"

#include "core/Esquema.h"

#include <QFile>

namespace {

// Column and parameter types as the engine stores them, without the domain's own name.
const char *const tipo =
    "F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || '/' || "
    "COALESCE(F.RDB$FIELD_LENGTH, 0) || '/' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || '/' || "
    "COALESCE(F.RDB$FIELD_PRECISION, 0) || '/' || COALESCE(F.RDB$FIELD_SCALE, 0) || '/' || "
    "COALESCE(F.RDB$CHARACTER_SET_ID, -1) || '/' || COALESCE(F.RDB$COLLATION_ID, -1) || '/' || "
    "COALESCE(F.RDB$DIMENSIONS, 0)";

// Engine-generated names become "<motor>" so they do not differ between two builds of the same
// schema. For example, "RDB$PRIMARY3" becomes "<motor>", while "IDX_PRECIO" stays as it is.
QString propio(const QString &nombre) {
    return nombre.startsWith("RDB$") || nombre.startsWith("INTEG_") ? QStringLiteral("<motor>")
                                                                    : nombre;
}

// A null becomes "<nulo>" so it cannot be mistaken for an empty value. Trimming removes the blank
// padding of fixed-width system columns.
QString texto(const QVariant &v) {
    return v.isNull() ? QStringLiteral("<nulo>") : v.toString().trimmed();
}

} // namespace

QStringList DescribirEsquema(bd::Conexion &c) {
    bd::Transaccion t(c, {.soloLectura = true});
    QStringList r;
    // Each row becomes the prefix followed by every column through texto. The column count comes
    // from the row, so one helper serves every query.
    auto filas = [&](const QString &prefijo, const QString &sql) {
        for (const bd::Fila &f : t.consultar(sql)) {
            QStringList partes{prefijo};
            for (int i = 0; i < f.columnas(); ++i)
                partes << texto(f[i]);
            r << partes.join(" | ");
        }
    };
    filas("base", "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
    // User relations only. The type and view source separate tables from views.
    filas("tabla", "SELECT RDB$RELATION_NAME, COALESCE(RDB$RELATION_TYPE, 0), RDB$VIEW_SOURCE "
                   "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    // The type string is substituted for %1. Nullability and default fall back from the column to
    // its domain, and a domain name is kept only when it does not start with RDB$.
    filas("columna",
          QStringLiteral(
              "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, %1, "
              "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
              "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), F.RDB$COMPUTED_SOURCE, "
              "COALESCE(RF.RDB$COLLATION_ID, -1), "
              "IIF(RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '', RF.RDB$FIELD_SOURCE) "
              "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
              "RF.RDB$FIELD_SOURCE JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
              "RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0")
              .arg(tipo));
    // Indexes by their table, columns and kind; the engine's own names left out.
    for (const bd::Fila &f : t.consultar(
             "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, COALESCE(I.RDB$UNIQUE_FLAG, 0), "
             "COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$INDEX_INACTIVE, 0), "
             "I.RDB$EXPRESSION_SOURCE, I.RDB$FOREIGN_KEY, RC.RDB$CONSTRAINT_TYPE, "
             "RC.RDB$CONSTRAINT_NAME FROM RDB$INDICES I "
             "LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
             "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0")) {
        // Segments are read in position order, so an index on (A,B) and one on (B,A) describe
        // differently.
        QStringList columnas;
        for (const bd::Fila &s : t.consultar("SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                             "WHERE RDB$INDEX_NAME = ? ORDER BY RDB$FIELD_POSITION",
                                             {f[0]}))
            columnas << texto(s[0]);
        // Index, foreign-key and constraint names go through propio. A constraint name that is
        // null from the left join becomes empty rather than "<nulo>".
        r << QStringList{"indice",
                         propio(texto(f[0])),
                         texto(f[1]),
                         columnas.join(","),
                         texto(f[2]),
                         texto(f[3]),
                         texto(f[4]),
                         texto(f[5]),
                         propio(texto(f[6])),
                         texto(f[7]),
                         f[8].isNull() ? "" : propio(texto(f[8]))}
                 .join(" | ");
    }
    // Constraint names that start with INTEG_ are blanked. For NOT NULL constraints, the names
    // linked in RDB$CHECK_CONSTRAINTS are listed; other kinds get an empty text.
    filas("restriccion",
          "SELECT RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_TYPE, "
          "IIF(RC.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_', '', RC.RDB$CONSTRAINT_NAME), "
          "COALESCE((SELECT LIST(TRIM(CC.RDB$TRIGGER_NAME)) FROM RDB$CHECK_CONSTRAINTS CC "
          "WHERE CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME AND RC.RDB$CONSTRAINT_TYPE = "
          "'NOT NULL'), '') FROM RDB$RELATION_CONSTRAINTS RC "
          "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RC.RDB$RELATION_NAME "
          "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0");
    // A missing initial value counts as 0 and a missing increment as 1, so a null and an explicit
    // default describe the same.
    filas("generador", "SELECT RDB$GENERATOR_NAME, COALESCE(RDB$INITIAL_VALUE, 0), "
                       "COALESCE(RDB$GENERATOR_INCREMENT, 1) FROM RDB$GENERATORS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    filas("disparador",
          "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
          "COALESCE(RDB$TRIGGER_SEQUENCE, 0), COALESCE(RDB$TRIGGER_INACTIVE, 0), "
          "RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    filas("excepcion", "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    filas("procedimiento",
          "SELECT RDB$PROCEDURE_NAME, COALESCE(RDB$PROCEDURE_TYPE, 0), RDB$PACKAGE_NAME, "
          "RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    filas(
        "parametro",
        QStringLiteral("SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
                       "P.RDB$PARAMETER_NAME, %1, COALESCE(P.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                       "COALESCE(P.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), "
                       "COALESCE(P.RDB$PARAMETER_MECHANISM, 0), P.RDB$PACKAGE_NAME "
                       "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                       "P.RDB$FIELD_SOURCE WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0")
            .arg(tipo));
    filas("funcion", "SELECT RDB$FUNCTION_NAME, RDB$PACKAGE_NAME, RDB$FUNCTION_SOURCE "
                     "FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    filas("paquete", "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, "
                     "RDB$PACKAGE_BODY_SOURCE FROM RDB$PACKAGES "
                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    // Only domains named by the schema are kept. Those that start with RDB$ are made by the engine
    // for plain columns.
    filas("dominio", "SELECT RDB$FIELD_NAME, RDB$VALIDATION_SOURCE, RDB$DEFAULT_SOURCE FROM "
                     "RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                     "RDB$FIELD_NAME NOT STARTING WITH 'RDB$'");
    // The sort keeps the description independent of the order the system tables return rows in.
    r.sort();
    return r;
}

// The scripts run in the order listed, with 04_venta.sql before the seed file 03_semilla.sql. A
// file that cannot be opened throws "Falta" with its path, and the scripts that already ran stay
// applied.
void CargarEsquemaInicial(bd::Conexion &c) {
    for (const char *archivo :
         {"01_tablas.sql", "02_procedimientos.sql", "04_venta.sql", "03_semilla.sql"}) {
        QFile f(QStringLiteral(MORVANTA_ESQUEMA_INICIAL "/") + archivo);
        if (!f.open(QIODevice::ReadOnly))
            throw bd::Error(QStringLiteral("Falta %1").arg(f.fileName()));
        Esquema::CorrerScript(c, QString::fromUtf8(f.readAll()));
    }
}
