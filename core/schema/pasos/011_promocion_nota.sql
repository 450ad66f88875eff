-- Promotion quantities are kept per sale window, so saving one sale of a cash box no
-- longer frees the units promoted in another. CARGANOTAVENTA (routines) loads a pending
-- sale note into the cash box's first sale.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'VENTAPROMO' AND RDB$FIELD_NAME = 'VENTA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENTAPROMO ADD VENTA SMALLINT';
END^

SET TERM ; ^
