-- Cash-box and debt procedures. The sale, credit, purchase, transfer and report
-- procedures come with their own features.

SET TERM ^ ;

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
    INSERT INTO MAESTCJ (ID, FECHA, TOTALCAJA, CAJA)
      VALUES (:CAJA, :MOMENTO, :MOVIMIENTO, :CAJA);
  END
  INSERT INTO TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, RESPONSABLE,
                       CAUSA, USUARIO, INICAJA, FINCAJA, CAJA)
    VALUES (CAST(:DIA AS TIMESTAMP), :MOMENTO, :CODOPERACION, :NROOPERACION, :TOTAL,
            :RESPONSABLE, :CAUSA, :USUARIO, :INI, :FIN, :CAJA);
END^

-- One cash movement outside a sale (cash adjustment, debt payment) at the
-- caller's day and time. SALDO is the amount as the journal shows it: money
-- out (code -1) is a positive amount that takes the balance down.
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
  DIA = COALESCE(FECHA, CAST(HORA AS DATE), CURRENT_DATE);
  EXECUTE PROCEDURE ASIENTOCAJA (:CAJA, :DIA, COALESCE(:HORA, CAST(:DIA AS TIMESTAMP)),
                                 :CODOPERACION, 0, :SALDO,
                                 IIF(:CODOPERACION = -1, -:SALDO, :SALDO),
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

SET TERM ; ^

COMMIT;
