-- Money out is written one way in the cash journal: under a code that pays money out (-1, 3,
-- 6, 25) a row shows the amount paid out, which the balance goes down by. Cash returns and
-- containers coming back were written as the balance's move (a negative amount): such a row
-- is told by its balance before and after and turned; one without them by its sign, unless
-- it is a rounding line, whose sign is its own. A row already turned is left as it is.

UPDATE TRXCAJA J SET J.TOTAL = -J.TOTAL
WHERE J.CODOPERACION IN (-1, 3, 6, 25) AND J.TOTAL <> 0
  AND ((J.INICAJA IS NOT NULL AND J.FINCAJA IS NOT NULL
        AND ABS(J.FINCAJA - J.INICAJA - J.TOTAL) < 0.001)
    OR ((J.INICAJA IS NULL OR J.FINCAJA IS NULL) AND J.CODOPERACION <> -1 AND J.TOTAL < 0
        AND TRIM(COALESCE(J.CAUSA, '')) <> 'REDONDEO'));
