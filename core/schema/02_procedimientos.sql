-- Cash-box and debt procedures. The sale, credit, purchase, transfer and report
-- procedures come with their own features.

CREATE OR ALTER EXCEPTION E_COMPRA 'No se pudo registrar la compra';
CREATE OR ALTER EXCEPTION E_DATO 'Valor no válido';
COMMIT;

SET TERM ^ ;

-- A figure as a refusal shows it, in no locale's format: whole numbers without decimals,
-- others with up to three, very large ones as a mantissa and a power of ten ("2.5e18").
CREATE OR ALTER FUNCTION TEXTOVALOR (VALOR DOUBLE PRECISION)
RETURNS VARCHAR(40)
AS
DECLARE VARIABLE T VARCHAR(40);
DECLARE VARIABLE M DOUBLE PRECISION;
DECLARE VARIABLE E INTEGER;
BEGIN
  IF (VALOR IS NULL) THEN
    RETURN 'vacío';
  -- NaN, which equals nothing, and the infinities: the engine's own words.
  IF (VALOR IS DISTINCT FROM VALOR OR VALOR > 1.7e308 OR VALOR < -1.7e308) THEN
    RETURN CAST(VALOR AS VARCHAR(40));
  M = VALOR;
  E = 0;
  IF (NOT (VALOR > -1e15 AND VALOR < 1e15)) THEN
  BEGIN
    E = FLOOR(LOG10(ABS(VALOR)));
    M = VALOR / POWER(10, E);
    IF (ABS(M) >= 10) THEN
    BEGIN
      M = M / 10;
      E = E + 1;
    END
  END
  IF (M = ROUND(M, 0)) THEN
    T = CAST(CAST(M AS BIGINT) AS VARCHAR(40));
  ELSE
  BEGIN
    T = CAST(CAST(ROUND(M, 3) AS NUMERIC(18, 3)) AS VARCHAR(40));
    WHILE (T LIKE '%0') DO
      T = LEFT(T, CHAR_LENGTH(T) - 1);
    IF (T LIKE '%.') THEN
      T = LEFT(T, CHAR_LENGTH(T) - 1);
  END
  RETURN IIF(E = 0, T, T || 'e' || E);
END^

-- The guard of a value a procedure is given, within what the program's number reader takes:
-- under 1e9 for pesos, under 1e6 for quantities (CANTIDAD 1); negative only with NEGATIVO 1,
-- 0 only with CERO 1. NaN fails every comparison and is refused; a null passes (the callers
-- read it as 0 or leave the column empty).
CREATE OR ALTER PROCEDURE EXIGIRVALOR (
  VALOR    DOUBLE PRECISION,
  CANTIDAD SMALLINT,
  NEGATIVO SMALLINT,
  CERO     SMALLINT,
  CAMPO    VARCHAR(40))
AS
DECLARE VARIABLE TOPE DOUBLE PRECISION;
BEGIN
  IF (VALOR IS NULL) THEN
    EXIT;
  TOPE = IIF(CANTIDAD = 1, 1e6, 1e9);
  IF (NOT (VALOR > -TOPE AND VALOR < TOPE AND (NEGATIVO = 1 OR VALOR >= 0)
           AND (CERO = 1 OR VALOR > 0 OR VALOR < 0))) THEN
    EXCEPTION E_DATO 'Valor no válido en ' || CAMPO || ': ' || TEXTOVALOR(:VALOR) || '.';
END^

-- A cash box that a procedure is given must be registered.
CREATE OR ALTER PROCEDURE EXIGIRCAJA (CAJA INTEGER)
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM CAJAS C WHERE C.CAJA_ID = :CAJA)) THEN
    EXCEPTION E_DATO 'La caja ' || COALESCE(:CAJA, 'vacía') || ' no está registrada.';
END^

-- The customer's credit of one kind (LIBRETA 0 receipt, 1 passbook) that a sale moves from
-- INI to FIN, read under the lock of the customer's totals row that the caller has just
-- updated: the customer must have that kind of credit and have it open, and a sale (TIPO 0)
-- may start only below the maximum and end at most 2000 pesos above it. A return (TIPO 7)
-- lowers the debt: its limit is not checked.
CREATE OR ALTER PROCEDURE EXIGIRCUPO (
  RUT     VARCHAR(11),
  LIBRETA SMALLINT,
  TIPO    INTEGER,
  INI     DOUBLE PRECISION,
  FIN     DOUBLE PRECISION)
AS
DECLARE VARIABLE CLASE SMALLINT;
DECLARE VARIABLE ESTADO SMALLINT;
DECLARE VARIABLE MAXIMO DOUBLE PRECISION;
DECLARE VARIABLE NOMBRE VARCHAR(20);
BEGIN
  SELECT FIRST 1 COALESCE(D.TIPOCREDITO, 3), COALESCE(D.ESTADOCREDITO, 3),
         COALESCE(IIF(:LIBRETA = 1, D.DEUDAMAXLIBRETA, D.DEUDAMAXBOLETA), 0)
    FROM MAESDEUR D WHERE D.RUT = :RUT
    INTO :CLASE, :ESTADO, :MAXIMO;
  NOMBRE = TRIM(IIF(LIBRETA = 1, 'libreta', 'boleta'));
  IF (CLASE IS DISTINCT FROM 2 AND CLASE IS DISTINCT FROM LIBRETA) THEN
    EXCEPTION E_DATO 'El cliente ' || :RUT || ' no está habilitado para crédito ' || :NOMBRE
      || '.';
  IF (ESTADO IS DISTINCT FROM 2 AND ESTADO IS DISTINCT FROM LIBRETA) THEN
    EXCEPTION E_DATO 'El cliente ' || :RUT || ' tiene cerrado el crédito ' || :NOMBRE || '.';
  IF (TIPO = 0 AND NOT (MAXIMO > COALESCE(INI, 0) AND COALESCE(FIN, 0) <= MAXIMO + 2000)) THEN
    EXCEPTION E_DATO 'El crédito ' || :NOMBRE || ' del cliente ' || :RUT || ' pasaría de '
      || TEXTOVALOR(:INI) || ' a ' || TEXTOVALOR(:FIN) || ', sobre su máximo de '
      || TEXTOVALOR(:MAXIMO) || '.';
END^

-- Binds a computer to a cash box and returns the box name. Two computers that
-- register at once each get their own number from the generator. When the same
-- computer registers twice at once the unique NOMBREPC makes the second insert
-- fail, and that call answers with the box the first one created.
CREATE OR ALTER PROCEDURE REGISTRACAJA (NOMBREPC VARCHAR(64))
RETURNS (NCAJA VARCHAR(20))
AS
DECLARE VARIABLE NUEVO INTEGER;
BEGIN
  NCAJA = NULL;
  SELECT FIRST 1 C.NOMBRE FROM CAJAS C WHERE C.NOMBREPC = :NOMBREPC
    INTO :NCAJA;
  IF (ROW_COUNT > 0) THEN
    EXIT;

  NUEVO = NEXT VALUE FOR GEN_CAJAS;
  BEGIN
    INSERT INTO CAJAS (CAJA_ID, NOMBRE, NOMBREPC)
      VALUES (:NUEVO, 'CAJA' || :NUEVO, :NOMBREPC);
    NCAJA = 'CAJA' || NUEVO;
    WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE NO_DUP DO
    BEGIN
      SELECT FIRST 1 C.NOMBRE FROM CAJAS C WHERE C.NOMBREPC = :NOMBREPC
        INTO :NCAJA;
      -- Not visible (the caller reads a snapshot): let the caller see the error.
      IF (ROW_COUNT = 0) THEN
        EXCEPTION;
    END
  END
END^

-- Current balance of a cash box, kept in its MAESTCJ row; 0 before its first movement.
CREATE OR ALTER PROCEDURE OBTENERSALDOCAJA (CAJA INTEGER)
RETURNS (SALDO DOUBLE PRECISION)
AS
BEGIN
  SALDO = 0;
  SELECT COALESCE(M.TOTALCAJA, 0) FROM MAESTCJ M WHERE M.ID = :CAJA
    INTO :SALDO;
END^

-- Rows of one sale share a timestamp: within one moment the journal's order is this number.
CREATE OR ALTER TRIGGER TRXCAJA_SECUENCIA FOR TRXCAJA
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.SECUENCIA = NEXT VALUE FOR GEN_TRXCAJA;
END^

-- The journal's moment (day plus time) in one column, so one index serves its order.
CREATE OR ALTER TRIGGER TRXCAJA_MOMENTO FOR TRXCAJA
ACTIVE BEFORE INSERT OR UPDATE POSITION 1
AS
BEGIN
  NEW.MOMENTO = CAST(NEW.FECHA AS DATE) + CAST(NEW.HORA AS TIME);
END^

-- One cash-journal row with the box balance moved by MOVIMIENTO, which the row
-- shows as TOTAL. The balance row is updated first, so two tills writing to one
-- box queue on its lock, and the row takes its balance before and after from
-- that one statement.
CREATE OR ALTER PROCEDURE ASIENTOCAJA (
  CAJA         INTEGER,
  DIA          DATE,
  MOMENTO      TIMESTAMP,
  CODOPERACION INTEGER,
  NROOPERACION INTEGER,
  TOTAL        DOUBLE PRECISION,
  MOVIMIENTO   DOUBLE PRECISION,
  CAUSA        VARCHAR(10),
  USUARIO      VARCHAR(15),
  RESPONSABLE  VARCHAR(10))
AS
DECLARE VARIABLE INI DOUBLE PRECISION;
DECLARE VARIABLE FIN DOUBLE PRECISION;
BEGIN
  -- Every cash row goes through here: no row for a box that does not exist, and no amount
  -- that would make its balance NaN or beyond what the program reads.
  EXECUTE PROCEDURE EXIGIRCAJA (:CAJA);
  EXECUTE PROCEDURE EXIGIRVALOR (:TOTAL, 0, 1, 1, 'el monto');
  EXECUTE PROCEDURE EXIGIRVALOR (:MOVIMIENTO, 0, 1, 1, 'el monto');
  IF (CODOPERACION IS NULL OR CODOPERACION NOT IN (-1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 15, 16, 17,
                                                   25)) THEN
    EXCEPTION E_DATO 'Valor no válido en el código de caja: '
      || COALESCE(:CODOPERACION, 'vacío') || '.';
  -- The journal's own codes move the drawer one way: money in (10), debt payments (15, 16) and
  -- income (17) never lower the balance, money out (-1) never raises it. The sale room's
  -- operation types carry their payment lines, rounding included, either way.
  IF ((CODOPERACION IN (10, 15, 16, 17) AND COALESCE(MOVIMIENTO, 0) < 0)
      OR (CODOPERACION = -1 AND COALESCE(MOVIMIENTO, 0) > 0)) THEN
    EXCEPTION E_DATO 'Valor no válido en el monto del código de caja ' || :CODOPERACION || ': '
      || TEXTOVALOR(:MOVIMIENTO) || '.';
  MOVIMIENTO = COALESCE(MOVIMIENTO, 0);
  INI = NULL;
  UPDATE MAESTCJ M SET M.TOTALCAJA = COALESCE(M.TOTALCAJA, 0) + :MOVIMIENTO,
                       M.FECHA = :MOMENTO
    WHERE M.ID = :CAJA
    RETURNING COALESCE(OLD.TOTALCAJA, 0), NEW.TOTALCAJA INTO :INI, :FIN;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    INI = 0;
    FIN = MOVIMIENTO;
    -- The box's first movement. Another till writing its own first one at the same moment
    -- makes the row first: then this one moves that row like any later movement.
    BEGIN
      INSERT INTO MAESTCJ (ID, FECHA, TOTALCAJA, CAJA)
        VALUES (:CAJA, :MOMENTO, :MOVIMIENTO, :CAJA);
      WHEN GDSCODE UNIQUE_KEY_VIOLATION DO
        UPDATE MAESTCJ M SET M.TOTALCAJA = COALESCE(M.TOTALCAJA, 0) + :MOVIMIENTO,
                             M.FECHA = :MOMENTO
          WHERE M.ID = :CAJA
          RETURNING COALESCE(OLD.TOTALCAJA, 0), NEW.TOTALCAJA INTO :INI, :FIN;
    END
  END
  INSERT INTO TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, RESPONSABLE,
                       CAUSA, USUARIO, INICAJA, FINCAJA, CAJA)
    VALUES (CAST(:DIA AS TIMESTAMP), :MOMENTO, :CODOPERACION, :NROOPERACION, :TOTAL,
            :RESPONSABLE, :CAUSA, :USUARIO, :INI, :FIN, :CAJA);
END^

-- One cash movement outside a sale (cash adjustment, debt payment) at the
-- caller's day and time. SALDO is the amount as the journal shows it: under a
-- code that pays money out (-1, 3, 6, 25) it takes the balance down.
-- Eight inputs, not ten: the balances before and after (INICAJA, FINCAJA) are not
-- taken from the caller but computed by ASIENTOCAJA under the box's row lock, so a
-- balance another till changed after the screen read it is never written back.
CREATE OR ALTER PROCEDURE AJUSTECAJA (
  FECHA        DATE,
  HORA         TIMESTAMP,
  CODOPERACION INTEGER,
  SALDO        DOUBLE PRECISION,
  RESPONSABLE  VARCHAR(10),
  CAUSA        VARCHAR(10),
  USUARIO      VARCHAR(15),
  CAJA         INTEGER)
AS
DECLARE VARIABLE DIA DATE;
BEGIN
  -- Cash in (10) and out (-1) and debt payments (15, 16) are positive amounts; the other
  -- codes of the journal are the sale room's operation types.
  IF (CODOPERACION IS NULL OR CODOPERACION NOT IN (-1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 15, 16, 17,
                                                   25)) THEN
    EXCEPTION E_DATO 'Valor no válido en el código de caja: '
      || COALESCE(:CODOPERACION, 'vacío') || '.';
  EXECUTE PROCEDURE EXIGIRVALOR (:SALDO, 0, IIF(:CODOPERACION IN (-1, 10, 15, 16), 0, 1),
                                 IIF(:CODOPERACION IN (-1, 10, 15, 16), 0, 1), 'el monto');
  DIA = COALESCE(FECHA, CAST(HORA AS DATE), CURRENT_DATE);
  EXECUTE PROCEDURE ASIENTOCAJA (:CAJA, :DIA, COALESCE(:HORA, CAST(:DIA AS TIMESTAMP)),
                                 :CODOPERACION, 0, :SALDO,
                                 IIF(:CODOPERACION IN (-1, 3, 6, 25), -:SALDO, :SALDO),
                                 :CAUSA, :USUARIO, :RESPONSABLE);
END^

-- Every cash box, read as "select * from ObtenerInfoCaja".
CREATE OR ALTER PROCEDURE OBTENERINFOCAJA
RETURNS (CAJA INTEGER, NOMBRE VARCHAR(20), NOMBREPC VARCHAR(64))
AS
BEGIN
  FOR SELECT C.CAJA_ID, C.NOMBRE, C.NOMBREPC FROM CAJAS C ORDER BY C.CAJA_ID
    INTO :CAJA, :NOMBRE, :NOMBREPC
  DO
    SUSPEND;
END^

-- Moves a quantity of one product from the warehouse to the sales floor: the floor rises;
-- the warehouse falls, or with BODEGA 'S' (transfers without a warehouse) the shop stock
-- rises instead. Relative updates, so a sale on another till at the same moment still
-- counts. Journalled as type 9 with the shop stock before and after; listed in this cash
-- box's TMPVENTA rows, the quantity added to what this visit moved already. A product sold by
-- the unit moves whole units (ties to even); one sold by weight or volume keeps three decimals.
CREATE OR ALTER EXCEPTION E_STOCK 'No se pudo mover el stock'^

CREATE OR ALTER PROCEDURE SALIDASALAVENTAS (
  CODIDBASICO CHAR(4),
  CANTIDAD    DOUBLE PRECISION,
  BODEGA      CHAR(1),
  CAJA        INTEGER)
AS
DECLARE VARIABLE NOMBRECAJA VARCHAR(20);
DECLARE VARIABLE DESCRIPCION VARCHAR(50);
DECLARE VARIABLE PRECIO DOUBLE PRECISION;
DECLARE VARIABLE CANT DOUBLE PRECISION;
DECLARE VARIABLE INI DOUBLE PRECISION;
DECLARE VARIABLE FIN DOUBLE PRECISION;
DECLARE VARIABLE MEDIDA VARCHAR(20);
DECLARE VARIABLE ENTERO DOUBLE PRECISION;
BEGIN
  NOMBRECAJA = NULL;
  SELECT FIRST 1 C.NOMBRE FROM CAJAS C WHERE C.CAJA_ID = :CAJA INTO :NOMBRECAJA;
  IF (NOMBRECAJA IS NULL) THEN
    EXCEPTION E_DATO 'La caja ' || COALESCE(:CAJA, 'vacía') || ' no está registrada.';
  IF (BODEGA IS NULL OR BODEGA NOT IN ('S', 'N')) THEN
    EXCEPTION E_DATO 'Valor no válido en BODEGA: ' || TRIM(COALESCE(:BODEGA, 'vacío')) || '.';
  -- Only goods going to the floor: the warehouse is never filled back this way.
  EXECUTE PROCEDURE EXIGIRVALOR (COALESCE(:CANTIDAD, 0), 1, 0, 0, 'la cantidad');
  SELECT P.DESCRIPCION, COALESCE(P.PRECIOVENTA, 0), TRIM(COALESCE(P.MEDIDA, '')) FROM MAESPRDT P
    WHERE P.CODIDBASICO = :CODIDBASICO
    INTO :DESCRIPCION, :PRECIO, :MEDIDA;
  IF (ROW_COUNT = 0) THEN
    EXCEPTION E_STOCK 'Producto no registrado: ' || COALESCE(:CODIDBASICO, '');
  CANT = ROUND(CANTIDAD, 3);
  IF (MEDIDA NOT IN ('Kilo', 'Litro')) THEN
  BEGIN
    ENTERO = FLOOR(CANTIDAD);
    IF (CANTIDAD - ENTERO > 0.5 OR (CANTIDAD - ENTERO = 0.5 AND MOD(CAST(ENTERO AS BIGINT), 2) = 1)) THEN
      ENTERO = ENTERO + 1;
    CANT = ENTERO;
  END
  IF (CANT = 0) THEN
    EXCEPTION E_DATO 'Valor no válido en la cantidad: ' || TEXTOVALOR(:CANTIDAD) || '.';

  UPDATE MAESTOCK S
    SET S.ACTUALSALA = ROUND(COALESCE(S.ACTUALSALA, 0) + :CANT, 3),
        S.ACTUALBOD = IIF(:BODEGA = 'S', S.ACTUALBOD, ROUND(COALESCE(S.ACTUALBOD, 0) - :CANT, 3)),
        S.ACTUALNEGOCIO = IIF(:BODEGA = 'S', ROUND(COALESCE(S.ACTUALNEGOCIO, 0) + :CANT, 3),
                              S.ACTUALNEGOCIO)
    WHERE S.CODIDBASICO = :CODIDBASICO
    RETURNING COALESCE(OLD.ACTUALNEGOCIO, 0), COALESCE(NEW.ACTUALNEGOCIO, 0) INTO :INI, :FIN;
  IF (ROW_COUNT = 0) THEN
    EXCEPTION E_STOCK 'Producto sin stock: ' || :CODIDBASICO;

  INSERT INTO TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
    VALUES (CAST(CURRENT_DATE AS TIMESTAMP), CURRENT_TIMESTAMP, 9, :CODIDBASICO, :CANT, :INI,
            :FIN);

  UPDATE OR INSERT INTO TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL,
                                  DESCUENTO, TOTAL, CAJA)
    VALUES (:CODIDBASICO, :DESCRIPCION, :PRECIO,
            ROUND(COALESCE((SELECT T.CANTIDAD FROM TMPVENTA T
                            WHERE T.CODIDBASICO = :CODIDBASICO AND T.CAJA = :NOMBRECAJA), 0)
                  + :CANT, 3),
            0, 0, 0, :NOMBRECAJA)
    MATCHING (CODIDBASICO, CAJA);
END^

-- Recomputes the passbook debt from the customer's passbook lines. Receipt debt
-- is paid down in TOTDEUDA alone (payments and the unpaid rest of a passbook go
-- there, not to TRXDDBOL), so DEUDABOLETA is left as it is. A negative sum
-- counts as no debt, as on the payment screen. An empty RUT refreshes every
-- customer that has a totals row.
CREATE OR ALTER PROCEDURE RECALCULADEUDA (RUT VARCHAR(11))
AS
DECLARE VARIABLE LIBRETA DOUBLE PRECISION;
BEGIN
  IF (COALESCE(TRIM(RUT), '') = '') THEN
  BEGIN
    UPDATE TOTDEUDA T
      SET T.DEUDALIBRETA = MAXVALUE(0, COALESCE(
        (SELECT SUM(L.SUBTOTAL) FROM TRXDDLIB L WHERE L.RUT = T.RUT), 0));
    EXIT;
  END

  SELECT MAXVALUE(0, COALESCE(SUM(L.SUBTOTAL), 0)) FROM TRXDDLIB L
    WHERE L.RUT = :RUT
    INTO :LIBRETA;

  UPDATE TOTDEUDA T SET T.DEUDALIBRETA = :LIBRETA WHERE T.RUT = :RUT;
  -- A customer without a totals row gets one; an unknown RUT gets none.
  IF (ROW_COUNT = 0) THEN
    INSERT INTO TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB)
      SELECT D.RUT, 0, :LIBRETA, 0 FROM MAESDEUR D WHERE D.RUT = :RUT;
END^

-- A new customer number for every customer save (a new customer or a modified one).
CREATE OR ALTER PROCEDURE IDDEUDOR
RETURNS (ID INTEGER)
AS
BEGIN
  ID = NEXT VALUE FOR GEN_IDDEUDOR;
END^

-- Files this cash box's purchase being entered: its one COMPRASTEMP header and its
-- PRODCOMPTEMP lines become a new COMPRAS row and its PRODCOMP lines under a number from
-- the generator, so two tills filing at once get different numbers. The work rows stay;
-- costs, prices and stock are ARCHIVACOMPRA's, in the same transaction.
CREATE OR ALTER PROCEDURE REGISTRACOMPRA (CAJA VARCHAR(20))
RETURNS (NUMERODOCUMENTO INTEGER)
AS
DECLARE VARIABLE CABECERAS INTEGER;
DECLARE VARIABLE LINEAS INTEGER;
DECLARE VARIABLE MALAS INTEGER;
DECLARE VARIABLE GCODIGO CHAR(4);
DECLARE VARIABLE GTIPODOC INTEGER;
DECLARE VARIABLE GIVA INTEGER;
DECLARE VARIABLE GESCOMPRA INTEGER;
DECLARE VARIABLE GNROFACTURA DOUBLE PRECISION;
DECLARE VARIABLE GDESCUENTO DOUBLE PRECISION;
DECLARE VARIABLE GTOTAL DOUBLE PRECISION;
DECLARE VARIABLE GCANTIDAD DOUBLE PRECISION;
DECLARE VARIABLE GASALA DOUBLE PRECISION;
DECLARE VARIABLE GCOSTO DOUBLE PRECISION;
DECLARE VARIABLE GMARGEN DOUBLE PRECISION;
DECLARE VARIABLE GPRECIO DOUBLE PRECISION;
DECLARE VARIABLE GCOSTONETO DOUBLE PRECISION;
DECLARE VARIABLE GPRECIONETO DOUBLE PRECISION;
DECLARE VARIABLE GPVENTAAUX DOUBLE PRECISION;
BEGIN
  -- Input checks: a registered box (a purchase names it by CAJAS.NOMBRE), the header's kinds
  -- and figures and every line's figures (a quantity above 0, nothing negative), before
  -- anything is filed.
  IF (NOT EXISTS (SELECT 1 FROM CAJAS C WHERE C.NOMBRE = :CAJA)) THEN
    EXCEPTION E_DATO 'La caja ' || COALESCE(:CAJA, 'vacía') || ' no está registrada.';
  FOR SELECT C.TIPODOC, C.IVA, C.ESCOMPRA, C.NROFACTURA, C.DESCUENTO, C.TOTAL FROM COMPRASTEMP C
      WHERE C.CAJA = :CAJA
      INTO :GTIPODOC, :GIVA, :GESCOMPRA, :GNROFACTURA, :GDESCUENTO, :GTOTAL
  DO
  BEGIN
    IF (GTIPODOC NOT IN (0, 1, 2) OR GIVA NOT IN (0, 1) OR GESCOMPRA NOT IN (0, 1)) THEN
      EXCEPTION E_DATO 'Valor no válido en el documento: tipo ' || COALESCE(:GTIPODOC, '')
        || ', impuesto ' || COALESCE(:GIVA, '') || ', compra ' || COALESCE(:GESCOMPRA, '') || '.';
    IF (GDESCUENTO >= 100) THEN
      EXCEPTION E_DATO 'Valor no válido en el descuento: ' || TEXTOVALOR(:GDESCUENTO) || '.';
    EXECUTE PROCEDURE EXIGIRVALOR (:GDESCUENTO, 0, 0, 1, 'el descuento');
    EXECUTE PROCEDURE EXIGIRVALOR (:GNROFACTURA, 0, 0, 1, 'el número de factura');
    EXECUTE PROCEDURE EXIGIRVALOR (:GTOTAL, 0, 1, 1, 'el total');
  END
  -- One pass counts the lines and the wrong ones (the same bounds as EXIGIRVALOR's).
  SELECT COUNT(*), COUNT(IIF(NOT (COALESCE(P.CANTIDAD, 0) > 0 AND P.CANTIDAD < 1e6
            AND COALESCE(P.ASALA, 0) >= 0 AND COALESCE(P.ASALA, 0) < 1e6
            AND COALESCE(P.COSTOBRUTOUNITARIO, 0) >= 0 AND COALESCE(P.COSTOBRUTOUNITARIO, 0) < 1e9
            AND COALESCE(P.DESCUENTO, 0) >= 0 AND COALESCE(P.DESCUENTO, 0) < 1e9
            AND COALESCE(P.MARGEN, 0) >= 0 AND COALESCE(P.MARGEN, 0) < 1e9
            AND COALESCE(P.PRECIOVENTA, 0) >= 0 AND COALESCE(P.PRECIOVENTA, 0) < 1e9
            AND COALESCE(P.COSTONETO, 0) >= 0 AND COALESCE(P.COSTONETO, 0) < 1e9
            AND COALESCE(P.PRECIONETO, 0) >= 0 AND COALESCE(P.PRECIONETO, 0) < 1e9
            AND COALESCE(P.PVENTAAUX, 0) >= 0 AND COALESCE(P.PVENTAAUX, 0) < 1e9), 1, NULL))
    FROM PRODCOMPTEMP P WHERE P.CAJA = :CAJA
    INTO :LINEAS, :MALAS;
  -- Only then every line is guarded in turn: the first wrong one is named.
  IF (MALAS > 0) THEN
  FOR SELECT P.CODIDBASICO, COALESCE(P.CANTIDAD, 0), P.ASALA, P.COSTOBRUTOUNITARIO,
        P.DESCUENTO, P.MARGEN, P.PRECIOVENTA, P.COSTONETO, P.PRECIONETO, P.PVENTAAUX
      FROM PRODCOMPTEMP P
      WHERE P.CAJA = :CAJA
      INTO :GCODIGO, :GCANTIDAD, :GASALA, :GCOSTO, :GDESCUENTO, :GMARGEN, :GPRECIO, :GCOSTONETO,
           :GPRECIONETO, :GPVENTAAUX
  DO
  BEGIN
    EXECUTE PROCEDURE EXIGIRVALOR (:GCANTIDAD, 1, 0, 0, 'la cantidad de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GASALA, 1, 0, 1, 'la cantidad a sala de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GCOSTO, 0, 0, 1, 'el costo de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GDESCUENTO, 0, 0, 1, 'el descuento de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GMARGEN, 0, 0, 1, 'el margen de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GPRECIO, 0, 0, 1, 'el precio de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GCOSTONETO, 0, 0, 1, 'el costo neto de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GPRECIONETO, 0, 0, 1, 'el precio neto de ' || :GCODIGO);
    EXECUTE PROCEDURE EXIGIRVALOR (:GPVENTAAUX, 0, 0, 1, 'el precio auxiliar de ' || :GCODIGO);
  END

  SELECT COUNT(*) FROM COMPRASTEMP C WHERE C.CAJA = :CAJA INTO :CABECERAS;
  IF (CABECERAS <> 1) THEN
    EXCEPTION E_COMPRA 'La compra en ingreso debe tener un encabezado';
  IF (LINEAS = 0) THEN
    EXCEPTION E_COMPRA 'Compra sin productos';

  NUMERODOCUMENTO = NEXT VALUE FOR GEN_COMPRAS;
  INSERT INTO COMPRAS (NRODOC, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, DESCUENTO, TOTAL,
                       NROFACTURA, ESCOMPRA, IMPUESTO)
    SELECT :NUMERODOCUMENTO, C.FECHA, C.HORA, C.TIPODOC, C.IVA, C.RUTPROVEEDOR, C.DESCUENTO,
           C.TOTAL, C.NROFACTURA, C.ESCOMPRA, C.IMPUESTO
      FROM COMPRASTEMP C WHERE C.CAJA = :CAJA;
  INSERT INTO PRODCOMP (NRODOCUMENTO, CODIDBASICO, FECHA, HORA, COSTOBRUTOUNITARIO, CANTIDAD,
                        DESCUENTO, MARGEN, PRECIOVENTA, ASALA, COSTONETO, PRECIONETO, PVENTAAUX)
    SELECT :NUMERODOCUMENTO, P.CODIDBASICO, P.FECHA, P.HORA, P.COSTOBRUTOUNITARIO, P.CANTIDAD,
           P.DESCUENTO, P.MARGEN, P.PRECIOVENTA, P.ASALA, P.COSTONETO, P.PRECIONETO, P.PVENTAAUX
      FROM PRODCOMPTEMP P WHERE P.CAJA = :CAJA;
END^

-- A figure to whole units, ties to the even neighbour (the program's rounding of units).
CREATE OR ALTER FUNCTION ENTEROPAR (VALOR DOUBLE PRECISION)
RETURNS DOUBLE PRECISION
AS
DECLARE VARIABLE PISO DOUBLE PRECISION;
BEGIN
  PISO = FLOOR(VALOR);
  IF (VALOR - PISO > 0.5 OR (VALOR - PISO = 0.5 AND MOD(CAST(PISO AS BIGINT), 2) <> 0)) THEN
    RETURN PISO + 1;
  RETURN PISO;
END^

-- Files this cash box's document (REGISTRACOMPRA, which guards the header and every line)
-- and applies each line in code order: the stock row moves under its lock (the update takes
-- it; a second purchase of the product waits there), and only then the product's costs are
-- read and averaged over the stock the line starts from, its margin and prices replaced,
-- TRXSTOCK journalled (8 purchase, 12 return) and a DIFCOSTOS row dated HOY logged where the
-- net cost was averaged. RAPIDA 1 (the quick purchase) counts the stock of goods sold by the
-- unit in whole units first. A line whose product or stock row is missing changes nothing:
-- OMITIDAS holds one letter per such line, in order, P (no product) or S (no stock row).
-- Stock figures keep three decimals, as every quantity of the system does: rounding them to two
-- would drop the grams of weighed goods (0.355 kg received would be stored as 0.36).
CREATE OR ALTER PROCEDURE ARCHIVACOMPRA (CAJA VARCHAR(20), RAPIDA SMALLINT, HOY DATE)
RETURNS (NUMERODOCUMENTO INTEGER, OMITIDAS VARCHAR(8000))
AS
DECLARE VARIABLE COMPRA SMALLINT;
DECLARE VARIABLE SIGNO DOUBLE PRECISION;
DECLARE VARIABLE FECHA TIMESTAMP;
DECLARE VARIABLE HORA TIMESTAMP;
DECLARE VARIABLE CODIGO CHAR(4);
DECLARE VARIABLE PRODUCTO CHAR(4);
DECLARE VARIABLE ENTEROS SMALLINT;
DECLARE VARIABLE Q DOUBLE PRECISION;
DECLARE VARIABLE G DOUBLE PRECISION;
DECLARE VARIABLE A DOUBLE PRECISION;
DECLARE VARIABLE N DOUBLE PRECISION;
DECLARE VARIABLE MARGEN DOUBLE PRECISION;
DECLARE VARIABLE PRECIO DOUBLE PRECISION;
DECLARE VARIABLE PRECIONETO DOUBLE PRECISION;
DECLARE VARIABLE INI DOUBLE PRECISION;
DECLARE VARIABLE FIN DOUBLE PRECISION;
DECLARE VARIABLE C DOUBLE PRECISION;
DECLARE VARIABLE M DOUBLE PRECISION;
DECLARE VARIABLE CASO SMALLINT;
DECLARE VARIABLE FORMULA SMALLINT;
DECLARE VARIABLE GANANCIA DOUBLE PRECISION;
DECLARE VARIABLE PERDIDA DOUBLE PRECISION;
BEGIN
  IF (RAPIDA IS NULL OR RAPIDA NOT IN (0, 1)) THEN
    EXCEPTION E_DATO 'Valor no válido en RAPIDA: ' || COALESCE(:RAPIDA, 'vacío') || '.';
  IF (HOY IS NULL) THEN
    EXCEPTION E_DATO 'Valor no válido en HOY: vacío.';
  EXECUTE PROCEDURE REGISTRACOMPRA (:CAJA) RETURNING_VALUES :NUMERODOCUMENTO;
  SELECT FIRST 1 IIF(COALESCE(C.ESCOMPRA, 0) = 0, 1, 0), C.FECHA, C.HORA FROM COMPRASTEMP C
    WHERE C.CAJA = :CAJA
    INTO :COMPRA, :FECHA, :HORA;
  SIGNO = IIF(COMPRA = 1, 1, -1);
  OMITIDAS = '';
  FOR SELECT P.CODIDBASICO, M.CODIDBASICO,
        IIF(:RAPIDA = 1 AND TRIM(COALESCE(M.MEDIDA, '')) = 'Unidad', 1, 0),
        COALESCE(P.CANTIDAD, 0), COALESCE(P.COSTOBRUTOUNITARIO, 0), COALESCE(P.ASALA, 0),
        COALESCE(P.COSTONETO, 0), COALESCE(P.MARGEN, 0), COALESCE(P.PRECIOVENTA, 0),
        COALESCE(P.PRECIONETO, 0)
      FROM PRODCOMPTEMP P LEFT JOIN MAESPRDT M ON M.CODIDBASICO = P.CODIDBASICO
      WHERE P.CAJA = :CAJA
      ORDER BY P.CODIDBASICO
      INTO :CODIGO, :PRODUCTO, :ENTEROS, :Q, :G, :A, :N, :MARGEN, :PRECIO, :PRECIONETO
  DO
  BEGIN
    IF (PRODUCTO IS NULL) THEN
      OMITIDAS = OMITIDAS || 'P';
    ELSE
    BEGIN
      UPDATE MAESTOCK S
        SET S.ACTUALNEGOCIO = ROUND(IIF(:ENTEROS = 1, ENTEROPAR(COALESCE(S.ACTUALNEGOCIO, 0)),
                                        COALESCE(S.ACTUALNEGOCIO, 0)) + :SIGNO * :Q, 3),
            S.ACTUALSALA = ROUND(IIF(:ENTEROS = 1 AND :A <> 0,
                                     ENTEROPAR(COALESCE(S.ACTUALSALA, 0)),
                                     COALESCE(S.ACTUALSALA, 0)) + :SIGNO * :A, 3),
            S.ACTUALBOD = ROUND(COALESCE(S.ACTUALBOD, 0) + :SIGNO * (:Q - :A), 3)
        WHERE S.CODIDBASICO = :CODIGO
        RETURNING COALESCE(OLD.ACTUALNEGOCIO, 0), NEW.ACTUALNEGOCIO INTO :INI, :FIN;
      IF (ROW_COUNT = 0) THEN
        OMITIDAS = OMITIDAS || 'S';
      ELSE
      BEGIN
        IF (ENTEROS = 1) THEN
          INI = ENTEROPAR(INI);
        -- The averages over the stock the line starts from: no stock gives the line's cost;
        -- a purchase weighs (C x S + G x Q) / (S + Q); a return of all the stock keeps the
        -- cost, else (C x S - G x Q) / (S - Q), and the cost again where that goes below 0.
        -- A cost equal to the line's stays as it is. CASO: 0 the line's cost, 1 a purchase's
        -- average, 2 a return's, 3 the cost kept. The product's costs are read by the update
        -- that writes them, after the stock row's lock.
        CASO = IIF(INI <= 0 OR (COMPRA = 1 AND INI + Q = 0), 0,
                   IIF(COMPRA = 1, 1, IIF(INI <> Q, 2, 3)));
        FORMULA = IIF(CASO IN (1, 2), 1, 0);
        UPDATE MAESPRDT P
          SET P.COSTO = CASE :CASO
                WHEN 0 THEN :G
                WHEN 1 THEN IIF(COALESCE(P.COSTO, 0) = :G, COALESCE(P.COSTO, 0),
                                (COALESCE(P.COSTO, 0) * :INI + :G * :Q) / (:INI + :Q))
                WHEN 2 THEN IIF(COALESCE(P.COSTO, 0) = :G
                                OR (COALESCE(P.COSTO, 0) * :INI - :G * :Q) / (:INI - :Q) < 0,
                                COALESCE(P.COSTO, 0),
                                (COALESCE(P.COSTO, 0) * :INI - :G * :Q) / (:INI - :Q))
                ELSE COALESCE(P.COSTO, 0)
              END,
              P.COSTONETO = CASE :CASO
                WHEN 0 THEN :N
                WHEN 1 THEN IIF(COALESCE(P.COSTONETO, 0) = :N, COALESCE(P.COSTONETO, 0),
                                (COALESCE(P.COSTONETO, 0) * :INI + :N * :Q) / (:INI + :Q))
                WHEN 2 THEN IIF(COALESCE(P.COSTONETO, 0) = :N
                                OR (COALESCE(P.COSTONETO, 0) * :INI - :N * :Q) / (:INI - :Q) < 0,
                                COALESCE(P.COSTONETO, 0),
                                (COALESCE(P.COSTONETO, 0) * :INI - :N * :Q) / (:INI - :Q))
                ELSE COALESCE(P.COSTONETO, 0)
              END,
              P.MARGEN = :MARGEN, P.PRECIOVENTA = :PRECIO, P.PRECIONETO = :PRECIONETO
          WHERE P.CODIDBASICO = :CODIGO
          RETURNING COALESCE(OLD.COSTONETO, 0), NEW.COSTONETO INTO :C, :M;
        -- The net cost's difference, where the formula averaged it.
        IF (ROW_COUNT > 0 AND C <> N AND FORMULA = 1) THEN
        BEGIN
          GANANCIA = 0;
          PERDIDA = 0;
          IF (COMPRA = 1) THEN
          BEGIN
            IF (C < M) THEN
            BEGIN
              GANANCIA = (M - C) * INI;
              PERDIDA = (N - M) * Q;
            END
            ELSE IF (C > M) THEN
            BEGIN
              PERDIDA = (C - M) * INI;
              GANANCIA = (M - N) * Q;
            END
            ELSE IF (N > M) THEN
              PERDIDA = (N - M) * Q;
            ELSE
              GANANCIA = (M - N) * Q;
          END
          ELSE
          BEGIN
            IF (C < M) THEN
            BEGIN
              GANANCIA = (M - C) * (INI - Q);
              PERDIDA = (C - N) * Q;
            END
            ELSE IF (C > M) THEN
            BEGIN
              PERDIDA = (C - M) * (INI - Q);
              GANANCIA = (N - C) * Q;
            END
            ELSE IF (N > M) THEN
              GANANCIA = (N - C) * Q;
            ELSE
              PERDIDA = (M - N) * Q;
          END
          INSERT INTO DIFCOSTOS (FECHA, GANANCIA, PERDIDA, OPERACION)
            VALUES (CAST(:HOY AS TIMESTAMP), :GANANCIA, :PERDIDA, 0);
        END
        INSERT INTO TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI,
                              STOCKFIN)
          VALUES (:FECHA, :HORA, IIF(:COMPRA = 1, 8, 12), :CODIGO, :Q, :INI, :FIN);
      END
    END
  END
END^

-- Sales less customer returns per product over whole days (FECHAFIN's day included), for one
-- family or all (FAMILIA empty), into this connection's RANKING rows. A line counts as charged:
-- its SUBTOTAL less its DESCUENTO, never the product's price.
CREATE OR ALTER PROCEDURE GENERARANKING (FECHAINI TIMESTAMP, FECHAFIN TIMESTAMP,
  FAMILIA VARCHAR(25))
AS
BEGIN
  DELETE FROM RANKING;
  INSERT INTO RANKING (CODIGO, DESCRIPCION, FAMILIA, CANTIDAD, MONTO)
    SELECT L.CODIDBASICO, MAX(P.DESCRIPCION), MAX(P.FAMILIA),
      SUM(IIF(O.TIPOOPERACION IN (3, 25), -1, 1) * COALESCE(L.CANTIDAD, 0)),
      SUM(IIF(O.TIPOOPERACION IN (3, 25), -1, 1) *
          (COALESCE(L.SUBTOTAL, COALESCE(L.CANTIDAD, 0) * COALESCE(L.PRECIOVENTA, 0)) -
           COALESCE(L.DESCUENTO, 0)))
    FROM TOTOPERC O
    JOIN TRXSOPER L ON L.NROOPERACION = O.NROOPERACION
    JOIN MAESPRDT P ON P.CODIDBASICO = L.CODIDBASICO
    WHERE O.FECHA >= CAST(:FECHAINI AS DATE) AND O.FECHA < CAST(:FECHAFIN AS DATE) + 1
      AND O.TIPOOPERACION IN (0, 1, 27, 28, 3, 25)
      AND (COALESCE(:FAMILIA, '') = '' OR P.FAMILIA = :FAMILIA)
    GROUP BY L.CODIDBASICO;
END^

-- The cash part of each credit sale paid partly in cash (payment kind 3) with FECHA from DESDE
-- up to HASTA, spread over the operation's lines, whichever product each names: a line gets the
-- cash part times its amount over the operation's, rounded, and the last line what the others
-- leave; CREDITO is the rest of the line's amount. One row per line. Amounts and parts are
-- rounded to pesos with ties to the even neighbour, as the family sales round every line. The
-- lines are read twice in the order the engine keeps them: for the total, then for the parts.
CREATE OR ALTER PROCEDURE REPARTOCONTADO (DESDE TIMESTAMP, HASTA TIMESTAMP)
RETURNS (CODIGO CHAR(4), CONTADO DOUBLE PRECISION, CREDITO DOUBLE PRECISION)
AS
DECLARE VARIABLE OPERACION INTEGER;
DECLARE VARIABLE CAJA DOUBLE PRECISION;
DECLARE VARIABLE TOTAL DOUBLE PRECISION;
DECLARE VARIABLE REPARTIDO DOUBLE PRECISION;
DECLARE VARIABLE MONTO DOUBLE PRECISION;
DECLARE VARIABLE X DOUBLE PRECISION;
DECLARE VARIABLE LINEAS INTEGER;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE VUELTA SMALLINT;
DECLARE LINEA CURSOR FOR (
  SELECT CODIDBASICO,
    COALESCE(SUBTOTAL, COALESCE(CANTIDAD, 0) * COALESCE(PRECIOVENTA, 0)) -
    COALESCE(DESCUENTO, 0) MONTO
  FROM TRXSOPER WHERE NROOPERACION = :OPERACION);
BEGIN
  FOR SELECT NROOPERACION, COALESCE(NROOPERCREDITO, 0) FROM TOTOPERC
      WHERE FECHA >= :DESDE AND FECHA < :HASTA AND TIPOOPERACION = 1
        AND COALESCE(FORMAPAGO, 0) = 3
      INTO :OPERACION, :CAJA DO
  BEGIN
    TOTAL = 0;
    REPARTIDO = 0;
    VUELTA = 1;
    WHILE (VUELTA <= 2) DO
    BEGIN
      N = 0;
      OPEN LINEA;
      WHILE (1 = 1) DO
      BEGIN
        FETCH LINEA INTO :CODIGO, :X;
        IF (ROW_COUNT = 0) THEN
          LEAVE;
        N = N + 1;
        MONTO = IIF(X - FLOOR(X) = 0.5, 2 * ROUND(X / 2, 0), ROUND(X, 0));
        IF (VUELTA = 1) THEN
          TOTAL = TOTAL + MONTO;
        ELSE
        BEGIN
          IF (N = LINEAS) THEN
            CONTADO = CAJA - REPARTIDO;
          ELSE
          BEGIN
            X = IIF(TOTAL = 0, 0, CAJA * MONTO / TOTAL);
            CONTADO = IIF(X - FLOOR(X) = 0.5, 2 * ROUND(X / 2, 0), ROUND(X, 0));
            REPARTIDO = REPARTIDO + CONTADO;
          END
          CREDITO = MONTO - CONTADO;
          SUSPEND;
        END
      END
      CLOSE LINEA;
      LINEAS = N;
      VUELTA = VUELTA + 1;
    END
  END
END^

-- The lines of one operation into this connection's DETOPVTA rows.
CREATE OR ALTER PROCEDURE DETALLEOPERVTA (OPERACION INTEGER, CAJA INTEGER)
AS
BEGIN
  DELETE FROM DETOPVTA;
  INSERT INTO DETOPVTA (OPERACION, CAJA, CODIGO, DESCRIPCION, CANTIDAD, PRECIOVENTA, DESCUENTO,
                        SUBTOTAL)
    SELECT :OPERACION, :CAJA, L.CODIDBASICO, P.DESCRIPCION, COALESCE(L.CANTIDAD, 0),
      COALESCE(L.PRECIOVENTA, 0), COALESCE(L.DESCUENTO, 0),
      COALESCE(L.SUBTOTAL, COALESCE(L.CANTIDAD, 0) * COALESCE(L.PRECIOVENTA, 0)) -
      COALESCE(L.DESCUENTO, 0)
    FROM TRXSOPER L LEFT JOIN MAESPRDT P ON P.CODIDBASICO = L.CODIDBASICO
    WHERE L.NROOPERACION = :OPERACION;
END^

SET TERM ; ^

COMMIT;
