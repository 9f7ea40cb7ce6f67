-- Payment receipts of payable titles: the receipt layout of the configuration, whether a write-off
-- type pays a title, the write-off type of a title payment and of an invoice payment.
ALTER TABLE KAVRO.CONFIG_KAVRO ADD IMPRIME_RECIBO_PAGAR VARCHAR2(20);
ALTER TABLE KAVRO_FIN.TIPO_BAIXA ADD PAGAR NUMBER(1) DEFAULT 0;
ALTER TABLE KAVRO_FIN.PAGAMENTO_TITULO ADD CODIGO_TIPO_BAIXA VARCHAR2(5);
ALTER TABLE KAVRO_FIN.PAGAMENTO_FATURA ADD CODIGO_TIPO_BAIXA VARCHAR2(5);
