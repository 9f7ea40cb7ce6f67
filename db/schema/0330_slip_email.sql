-- Slips sent by e-mail: the company's switch and the stored text (subject, message and, through its
-- notification process, the sender) of the slip e-mails.
ALTER TABLE KAVRO_FIN.PARAMETROS ADD ENVIAR_EMAIL_BOLETO NUMBER(1) DEFAULT 0;
ALTER TABLE KAVRO_FIN.PARAMETROS ADD ID_AUTO_TEXTO NUMBER(10);
