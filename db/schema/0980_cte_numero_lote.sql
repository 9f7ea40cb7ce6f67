-- The batch numbers of the CT-e sent to the fiscal-document service, one per batch (layouts other than
-- "4.00", KAVRO_NFE.PARAMETROS.VERSAO_CTE_MODAL).
CREATE SEQUENCE KAVRO_FIS.SQ_CTE_NUMERO_LOTE START WITH 1;
