-- The stock analysis fills GESTIONSTOCK and its report reads it on the same connection: a
-- per-connection temporary table, so two tills analysing at once never mix figures. It holds
-- only the last analysis, so nothing is lost when it is re-created.
-- The warehouse-to-floor transfer procedure SALIDASALAVENTAS comes with the routines.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$RELATIONS
              WHERE RDB$RELATION_NAME = 'GESTIONSTOCK' AND COALESCE(RDB$RELATION_TYPE, 0) = 0)) THEN
    EXECUTE STATEMENT 'RECREATE GLOBAL TEMPORARY TABLE GESTIONSTOCK (
      CODIGO         VARCHAR(20),
      DESCRIPCION    VARCHAR(50),
      VENTA          DOUBLE PRECISION,
      DIASSTOCK      DOUBLE PRECISION,
      DIASSINSTOCK   DOUBLE PRECISION,
      VTAPROM        DOUBLE PRECISION,
      DIASINV        DOUBLE PRECISION,
      VTAPERDIDA     DOUBLE PRECISION,
      CAPITALIN      DOUBLE PRECISION,
      SALDO          DOUBLE PRECISION,
      STOCKMIN       DOUBLE PRECISION,
      STOCKMAX       DOUBLE PRECISION
    ) ON COMMIT PRESERVE ROWS';
END^

SET TERM ; ^
