-- The shop's identity: one row, made once by the seed when the database is made or first
-- upgraded, and written into every backup's list, so that a restore tells another shop's
-- backup from this shop's own.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'IDENTIDADNEGOCIO')) THEN
    EXECUTE STATEMENT 'CREATE TABLE IDENTIDADNEGOCIO (ID INTEGER NOT NULL, IDENTIDAD CHAR(36) NOT NULL, CREADA TIMESTAMP NOT NULL, CONSTRAINT PK_IDENTIDADNEGOCIO PRIMARY KEY (ID))';
END^

SET TERM ; ^
