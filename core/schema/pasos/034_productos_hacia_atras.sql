-- The margins grid opens on a product and reads the products before it as the user moves up,
-- nearest first: a descending index walks them in that order instead of sorting every
-- product before it.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_MAESPRDT_CODIGO_DESC')) THEN
    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_MAESPRDT_CODIGO_DESC ON MAESPRDT (CODIDBASICO)';
END^

SET TERM ; ^
