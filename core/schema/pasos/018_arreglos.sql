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
