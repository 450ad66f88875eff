-- The word search lists products in description order: an index in that order lets the list
-- walk it and show its first rows without sorting every match first.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_MAESPRDT_DESCRIPCION')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_MAESPRDT_DESCRIPCION ON MAESPRDT (DESCRIPCION, CODIDBASICO)';
END^

SET TERM ; ^
