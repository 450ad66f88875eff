-- A product's last purchase is read newest first: a descending index on its code, time and
-- document (the later document of two at one time) lets the lookup stop at the first line
-- instead of sorting every line of the product.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PRODCOMP_ULTIMA')) THEN
    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_PRODCOMP_ULTIMA ON PRODCOMP (CODIDBASICO, HORA, NRODOCUMENTO)';
END^

SET TERM ; ^

-- Rows on which saves take turns: a product save locks its row before it checks that no
-- other product holds the barcode or extended code (filled by the seed).
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BLOQUEOS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE BLOQUEOS (NOMBRE VARCHAR(30) NOT NULL, CONSTRAINT PK_BLOQUEOS PRIMARY KEY (NOMBRE))';
END^

SET TERM ; ^
