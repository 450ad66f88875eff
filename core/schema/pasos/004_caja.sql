-- The cash journal's own order: the rows of one sale share a timestamp, so each row also
-- takes a number from a generator (the trigger that sets it is re-created with the routines).
-- The period filter of the cash report reads IDX_TRXCAJA_CAJA (CAJA, FECHA).

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'TRXCAJA' AND RDB$FIELD_NAME = 'SECUENCIA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE TRXCAJA ADD SECUENCIA BIGINT';
END^

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_TRXCAJA')) THEN
    EXECUTE STATEMENT 'CREATE SEQUENCE GEN_TRXCAJA';
END^

SET TERM ; ^
