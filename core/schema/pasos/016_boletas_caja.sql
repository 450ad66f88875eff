-- The receipt counters screen shows one cash box's receipts: an index on the box keeps that
-- from reading a year of every box's receipts.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_BOLETAS_CAJA')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_BOLETAS_CAJA ON BOLETAS (CAJA)';
END^

SET TERM ; ^
