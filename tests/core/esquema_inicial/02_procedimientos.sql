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

-- One cash-journal movement, and the box balance set to the balance after it.
-- FECHA is day/month/year text (read here part by part, since Firebird would
-- take slashes as month first); HORA is a time of day, alone or after a date.
CREATE OR ALTER PROCEDURE AJUSTECAJA (
  FECHA        VARCHAR(30),
  HORA         VARCHAR(30),
  CODOPERACION INTEGER,
  SALDO        DOUBLE PRECISION,
  RESPONSABLE  VARCHAR(10),
  CAUSA        VARCHAR(10),
  USUARIO      VARCHAR(15),
  INICAJA      DOUBLE PRECISION,
  FINCAJA      DOUBLE PRECISION,
  CAJA         INTEGER)
AS
DECLARE VARIABLE TEXTO VARCHAR(30);
DECLARE VARIABLE P1 INTEGER;
DECLARE VARIABLE P2 INTEGER;
DECLARE VARIABLE D INTEGER;
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE A INTEGER;
DECLARE VARIABLE DIA DATE;
DECLARE VARIABLE HORADIA TIME;
DECLARE VARIABLE MOMENTO TIMESTAMP;
BEGIN
  TEXTO = TRIM(FECHA);
  P1 = POSITION(' ' IN TEXTO);
  IF (P1 > 0) THEN
    TEXTO = SUBSTRING(TEXTO FROM 1 FOR P1 - 1);
  P1 = POSITION('/' IN TEXTO);
  IF (P1 > 0) THEN
  BEGIN
    P2 = POSITION('/', TEXTO, P1 + 1);
    D = CAST(SUBSTRING(TEXTO FROM 1 FOR P1 - 1) AS INTEGER);
    M = CAST(SUBSTRING(TEXTO FROM P1 + 1 FOR P2 - P1 - 1) AS INTEGER);
    A = CAST(SUBSTRING(TEXTO FROM P2 + 1) AS INTEGER);
    -- Dates may be typed with a two-digit year.
    IF (A < 100) THEN
      A = A + 2000;
    DIA = CAST(A || '-' || M || '-' || D AS DATE);
  END
  ELSE
    DIA = CAST(TEXTO AS DATE);

  TEXTO = TRIM(COALESCE(HORA, ''));
  P1 = POSITION(' ' IN TEXTO);
  IF (P1 > 0) THEN
    TEXTO = TRIM(SUBSTRING(TEXTO FROM P1 + 1));
  IF (TEXTO = '') THEN
    HORADIA = TIME '00:00:00';
  ELSE
    HORADIA = CAST(TEXTO AS TIME);
  MOMENTO = DIA + HORADIA;

  INSERT INTO TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL,
                       RESPONSABLE, CAUSA, USUARIO, INICAJA, FINCAJA, CAJA)
    VALUES (CAST(:DIA AS TIMESTAMP), :MOMENTO, :CODOPERACION, 0, :SALDO,
            :RESPONSABLE, :CAUSA, :USUARIO, :INICAJA, :FINCAJA, :CAJA);

  UPDATE OR INSERT INTO MAESTCJ (ID, FECHA, TOTALCAJA, CAJA)
    VALUES (:CAJA, :MOMENTO, :FINCAJA, :CAJA)
    MATCHING (ID);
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

SET TERM ; ^

COMMIT;
