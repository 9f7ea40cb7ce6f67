-- The batch numbers of the NF-e sent to the fiscal-document service, one per send.
CREATE SEQUENCE KAVRO_NFE.SQ_NUMERO_LOTE START WITH 1;
