-- Bank 41 of the demo title's Banrisul rows takes electronic payment files, as the modality form's
-- paying-bank exit demands of a paying bank.
UPDATE KAVRO_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'remessa_pagfor_041', RETORNO_PAGAMENTO_ELETRONICO = 'retorno_pagfor_041'
 WHERE CODIGO_BANCO = 41;
